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
#include <vector>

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

    // Settles once per open which table and column each field is written
    // to: for a table read whole (`wholeTable` as SQL) every field to it;
    // else the base table the engine names for the field, through that
    // table's key among the fields. Refuses two fields naming one column
    // of a table read whole.
    void place(Session &session, const QString &wholeTable, const QString &component);
    // Why a field cannot be written; empty when it can.
    QString readOnlyReason(int field) const;
    // The first field that can be written, or -1.
    int firstWritable() const;

    // Writes the changed fields of the visible row being edited (nothing
    // when none changed) and ends editing; refuses fields that cannot be
    // written and changes to two tables at once.
    void postEdit(Session &session, int row, const QString &component);
    // Writes the new row; returns the visible index it took.
    int postInsert(Session &session, const QString &component);
    void remove(Session &session, int row, const QString &component);

private:
    // Values as they go to the database: decimals rounded to their declared
    // scale where the engine keeps any digits given (SQLite).
    QList<QVariant> valuesToWrite(const Session &session) const;
    Session &writeSession(Session &session, const QString &component);

    // One table the fields are written to.
    struct Table {
        QString sql;         // as it goes into statements
        QString name;        // as refusals name it
        RowIdentity identity;
        QStringList columns; // per field: its column here, empty for a field of no column of it
    };
    RowWriter writer(Session &session, const Table &table, const QString &component);
    // The one table an insert or delete goes to; refuses a query of none or several.
    const Table &singleTable(const QString &component, bool inserting) const;
    void placeQueryFields(Session &session);

    FetchedRows &rows_;
    QList<QVariant> values_;
    QList<QVariant> original_;
    int insertAt_ = -1;
    QList<bool> given_; // the fields of the new row written, NULL included
    std::optional<RowIdentity> identity_;
    bool placed_ = false;
    std::vector<Table> tables_;
    QList<int> fieldTable_;       // per field: its index in tables_, -1 when it cannot be written
    QStringList readOnlyReasons_; // per field
    std::unique_ptr<Session> beside_; // writes beside a half-read SQLite cursor
};

} // namespace vettrel
