#pragma once
// Writes one edited, inserted or deleted row back to its base table with
// bound values: the row is found by its primary key (for an update also by
// the original values of the changed columns), or by all its original values
// when the table has none.
#include "data_access/providers/session.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class RowWriter {
public:
    // plainTable: the name for the catalog (primary key lookup); sqlTable: the
    // name as it goes into the statement; columns: base column names in field order.
    RowWriter(Session &session, const QString &plainTable, const QString &sqlTable, QStringList columns,
              const QString &componentName);

    // Both return the number of rows the database changed.
    int update(const QList<int> &changed, const QList<QVariant> &values, const QList<QVariant> &original);
    int remove(const QList<QVariant> &original);
    void insert(const QList<QVariant> &values);

private:
    QString where(const QList<QVariant> &original, QVariantList &binds, const QList<int> &alsoBy = {}) const;
    int run(const QString &sql, const QVariantList &binds);
    QString column(int i) const;

    Session &session_;
    QString sqlTable_;
    QStringList columns_;
    QList<int> key_;
    QString name_;
};

// The refusal of an update or delete that found no row.
[[noreturn]] void refuseLostRow(const QString &componentName);
