#pragma once
// Writes one edited, inserted or deleted row back to its base table with
// bound values, changing exactly the one row the user sees. The row is found
// by the table's primary key (for an update also by the original values of
// the changed columns), or by the engine's row identity read alongside with
// all its original values, or by all its original values alone. Every update
// and delete runs in a transaction that is rolled back and refused unless it
// changed one row; the written row is read back, the way the dataset read
// it at open, so that the dataset shows what the database stored.
#include "data_access/providers/session.h"
#include "data_access/row_store.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vettrel {

class WriteGuard;

class RowWriter {
public:
    // sqlTable: the name as it goes into the statement; columns: base column
    // names in field order, empty for a field of no column of this table; identity: what the catalog tells of the table;
    // fields and described: the dataset's columns, as its row store holds
    // them and as the session described them at open.
    RowWriter(Session &session, const QString &sqlTable, QStringList columns, const RowIdentity &identity,
              const QString &componentName, QList<ColumnSpec> fields, QList<ColumnDescription> described);

    // The row as the database holds it after a write, in field order, and
    // its row identity; values is empty when the row could not be read back.
    struct Written {
        QList<QVariant> values;
        QVariant rowId;
    };

    // rowId: the row identity read alongside, or an invalid QVariant. Both
    // throw, changing nothing, unless exactly one row was found.
    Written update(const QList<int> &changed, const QList<QVariant> &values, const QList<QVariant> &original,
                   const QVariant &rowId);
    void remove(const QList<QVariant> &original, const QVariant &rowId);
    // given: the fields the user wrote (NULL included); the others take
    // their column's default.
    Written insert(const QList<QVariant> &values, const QList<bool> &given);

private:
    // The values a write must find still as they were read, and where
    // they are compared: in the statement's WHERE, as the engine compares
    // them, or here, on the row read first, the way the open read it, kept
    // from other writers (Session::rowLockClause) until the write.
    struct Check {
        QList<int> columns;
        bool compareInSql = false;
        QString locate; // the row by key or identity, when compared here
        QVariantList binds;
        const QList<QVariant> *original = nullptr;
        // A view whose INSTEAD OF trigger writes (SQLite counts no row of
        // it): the rows of the view the statement finds, counted first.
        QString viewRows;
        QVariantList viewBinds;
    };
    QList<int> stillToHold(const QList<int> &changed) const;
    // The fields of this table (a query's other fields have no column here).
    QList<int> ownFields() const;
    Check check(const QList<QVariant> &original, const QVariant &rowId, const QList<int> &changed) const;
    // The row by its key, else its row identity; and `compared` by value.
    QString where(const QList<QVariant> &original, const QVariant &rowId, QVariantList &binds,
                  const QList<int> &compared) const;
    // Whether the located row still holds the values read. An engine does
    // not compare every value equal to itself bound back as read: json has
    // no =, a real read as a double, SQLite's REAL read as its 15-digit text.
    bool stillAsRead(const Check &check);
    // The fields and the row identity after them, as a row is read back.
    QString readColumns() const;
    QString returning() const;
    // Runs one statement; the number of rows it changed (given `back` and
    // RETURNING: the rows it handed back, the last one into `back`).
    // A failure undoes `guard` before the statement goes.
    int run(const QString &sql, const QVariantList &binds, Written *back, WriteGuard *guard = nullptr);
    // Runs an update or delete that must change exactly one row.
    int runOnOneRow(const QString &sql, const QVariantList &binds, Written *back, const Check &check);
    // Refuses, with the engine's text, a write the engine would not begin.
    void requireBegun(const WriteGuard &guard) const;
    // Where the engine hands nothing back: selects the written row by its
    // key or row identity, a new row by the identity the session tells or
    // by every value given (when no other row holds them all).
    void readBack(const QList<QVariant> &values, const QVariant &rowId, bool inserting, Written &back);
    // The rows an executed query hands back, read by the session's cursor
    // into the fields' types, the last one into `back`: how many, or -1 with
    // the engine's text in `failure`.
    int readRows(const std::shared_ptr<QSqlQuery> &q, Written &back, QString &failure);
    QString column(int i) const;

    Session &session_;
    QString sqlTable_;
    QStringList columns_;
    QList<int> key_;
    QString rowIdColumn_;
    QString rowIdSql_; // the identity as it is read and compared
    bool view_ = false;
    bool rowIdMoves_ = false;
    bool returning_ = false;
    QString name_;
    QList<ColumnSpec> fields_;
    QList<ColumnDescription> described_;
};

} // namespace vettrel
