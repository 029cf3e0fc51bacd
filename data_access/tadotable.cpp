/*
 * Turns a table name into the SELECT that reads the whole table. The read and the base-table
 * answer both take the name from sqlName, so the two are spelled alike.
 */
#include "data_access/tadotable.h"
#include "data_access/default_connection_string.h"
#include "data_access/providers/session.h"

namespace vettrel {

TADOTable::TADOTable(QObject *parent) : TCustomADODataSet(parent)
{
    setConnectionString(defaultConnectionString());
    setCursorType(ctStatic);
    setParamCheck(false); // a table name has no parameters
}

void TADOTable::setTableName(const QString &name)
{
    if (name == tableName_)
        return;
    if (Active())
        refuseWhileOpen();
    // The statement text is built from the name, so one prepared for the old name must not be
    // reused.
    forgetPreparedStatement();
    tableName_ = name;
}

void TADOTable::setTableDirect(bool on)
{
    if (on == tableDirect_)
        return;
    if (Active())
        refuseWhileOpen();
    forgetPreparedStatement();
    tableDirect_ = on;
}

QString TADOTable::sqlName(const Session &session) const
{
    return tableDirect_ ? tableName_ : session.quoteTableName(tableName_);
}

QString TADOTable::openText(const Session &session) const
{
    const QString alongside = rowIdAlongside();
    // With TableDirect on and the name T, this gives SELECT * FROM T, or SELECT *, x FROM T when
    // alongside is x.
    return QStringLiteral("SELECT *") + (alongside.isEmpty() ? QString() : QStringLiteral(", ") + alongside)
        + QStringLiteral(" FROM ") + sqlName(session);
}

bool TADOTable::baseTable(const Session &session, const QList<ColumnDescription> &, QString &sql, QString &) const
{
    sql = sqlName(session);
    return true;
}

} // namespace vettrel
