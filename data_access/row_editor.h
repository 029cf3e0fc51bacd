#pragma once
// The row being edited or inserted and its way back to the database: the
// values typed, the row as it was, where a new row goes, the writes (on a
// second session beside a half-read cursor where the engine allows it) and
// what the database hands back into the fetched rows.
#include "data_access/providers/session.h"
#include <QList>
#include <QVariant>
#include <memory>
#include <optional>

namespace vettrel {

class FetchedRows;
class RowWriter;

class RowEditor {
public:
    explicit RowEditor(FetchedRows &rows);
    ~RowEditor();

    // Starts editing the visible row `row` / a new row at visible index
    // `at` (-1: at the end).
    void beginEdit(int row);
    void beginInsert(int at);
    // Forgets the values typed.
    void end();
    // At a close: forgets the values, the table's identity and the session
    // that wrote beside the cursor.
    void clear();

    QVariant value(int field) const { return values_[field]; }
    void setValue(int field, const QVariant &value);
    // Whether a field of the new row was written.
    bool touched() const { return given_.contains(true); }
    // Where the new row goes among `visibleCount` rows.
    int insertPosition(int visibleCount) const;

    // What the catalog tells of the base table, looked up once per open.
    const std::optional<RowIdentity> &identity() const { return identity_; }
    void setIdentity(std::optional<RowIdentity> identity) { identity_ = std::move(identity); }
    // The writer to `sqlTable` on `session` (or beside it); refuses two
    // fields naming one column.
    RowWriter writer(Session &session, const QString &sqlTable, const QString &component);

    // Writes the changed fields of the visible row being edited (nothing
    // when none changed) and ends editing.
    void postEdit(RowWriter &writer, const Session &session, int row);
    // Writes the new row; returns the visible index it took.
    int postInsert(RowWriter &writer, const Session &session);
    void remove(RowWriter &writer, int row);

private:
    // Values as they go to the database: decimals rounded to their declared
    // scale where the engine keeps any digits given (SQLite).
    QList<QVariant> valuesToWrite(const Session &session) const;
    Session &writeSession(Session &session, const QString &component);

    FetchedRows &rows_;
    QList<QVariant> values_;
    QList<QVariant> original_;
    int insertAt_ = -1;
    QList<bool> given_; // the fields of the new row written, NULL included
    std::optional<RowIdentity> identity_;
    std::unique_ptr<Session> beside_; // writes beside a half-read SQLite cursor
};

} // namespace vettrel
