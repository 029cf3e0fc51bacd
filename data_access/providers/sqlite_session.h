#pragma once
// Sessions on SQLite files: the plain SQLite provider and the embedded
// SQL Server instances share them.
#include "data_access/providers/qt_session.h"

struct sqlite3;

class SqliteSession : public QtSession {
public:
    using QtSession::QtSession;
    // Declared types read from the statement: dates, times, booleans and
    // decimals (DECIMAL/NUMERIC/MONEY, exact when the column keeps text).
    QList<ColumnInfo> columns(const QSqlQuery &query) const override;
    // From pragma_table_list and pragma_table_info with the name bound:
    // the primary key, and rowid for a table that has one.
    RowIdentity rowIdentity(const QString &table) const override;
    bool inTransaction() const override;
};

// Opens a SQLite file with the options every provider uses: a busy timeout,
// read-only by SQLite's own flag when asked, URI names for attached catalogs.
QSqlDatabase openSqliteFile(const QString &path, bool readOnly, const QString &source);

// The raw handle of an open QSQLITE connection; nullptr when there is none.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Runs a script of several statements; throws with SQLite's text on failure.
void runSqliteScript(const QSqlDatabase &db, const QString &script, const QString &source);

// What a declared column type means (exposed for the tests).
ColumnInfo describeDeclaredType(const QString &declaredType, ColumnInfo base);
