#pragma once
// Where each column of a result comes from: its base table and column, and
// the type the engine declares for it, as far as the driver tells.
#include "data_access/providers/session.h"
#include <QList>
#include <QSqlQuery>
#include <QString>

struct sqlite3_stmt;

// SQLite's statement behind a query that Qt's SQLite driver ran, or nullptr.
sqlite3_stmt *sqliteStatementOf(const QSqlQuery &query);

struct ColumnOrigin {
    QString schema;   // the table's schema (SQLite's database), empty when the driver does not tell
    QString table;    // one identifier, unquoted; empty for an expression
    QString column;
    QString declType; // SQLite's declared type ("DECIMAL(18,2)"), empty elsewhere
    // PostgreSQL names the table by number; resolvePostgreSqlOrigins() turns it into names.
    quint32 tableOid = 0;
    int tableColumn = 0;
};

// Read right after the query ran.
QList<ColumnOrigin> columnOrigins(const QSqlQuery &query, Engine engine);

// Fills in table and column names from the catalog; runs a query, so the
// session must not be in the middle of a streamed result.
void resolvePostgreSqlOrigins(const Session &session, QList<ColumnOrigin> &origins);
