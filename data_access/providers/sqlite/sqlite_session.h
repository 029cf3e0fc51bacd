#pragma once
// Sessions on SQLite files: the plain SQLite provider and the embedded
// SQL Server instances share them.
#include "data_access/providers/qt_session.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vettrel {

class SqliteSession : public QtSession {
public:
    using QtSession::QtSession;
    // From pragma_table_list and pragma_table_info with the name bound:
    // the primary key, and rowid for a table that has one.
    RowIdentity rowIdentity(const QString &table) const override;
    bool inTransaction() const override;
    qint64 totalChanges() const override;
    // The statement's program tells how often it reads each table.
    void resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &statement) const override;
    // pragma_table_list and pragma_table_info, the names bound.
    QList<CatalogTable> catalogTables() const override;
    QList<CatalogColumn> catalogColumns(const CatalogTable &table) const override;
    // Dates, times and numbers written as text come back typed, in the text
    // form the engine is given them in (see sqliteTextValue).
    QVariant bindable(const QVariant &value) const override;
    // Statement by statement, as SQLite itself reads where each one ends;
    // empty statements and trailing comments are no statements.
    QString runLeadingStatements(const QString &nativeText) const override;
    // sqlite3_error_offset: the failing token's byte offset in the UTF-8 text.
    std::optional<qsizetype> failurePosition(const QSqlQuery &failed, const QString &sql, bool prepared) const override;
    // The rows straight from SQLite's statement (sqlite_row_cursor.cpp).
    std::unique_ptr<RowCursor> openCursor(const std::shared_ptr<QSqlQuery> &query) override;
    // A statement of another connection runs beside a half-read one in WAL
    // mode. A write on this connection would change what the half-read one
    // still reads (SQLite leaves undefined whether it sees a row added
    // meanwhile), so the rest is read first where no second connection
    // writes: outside WAL (its lock would keep that one waiting) and inside
    // the user's transaction (its writes belong on this connection).
    bool halfReadResultBlocks() const override { return inTransaction() || !writesBesideHalfReadResult(); }
    // In WAL mode: a half-read statement holds a read snapshot, and once
    // another connection has written, SQLite refuses every write on this
    // one until the statement ends; a second connection writes beside it.
    bool writesBesideHalfReadResult() const override;
    // SQLite stores the digits it is given, whatever the declared scale.
    bool keepsDecimalDigitsAsGiven() const override { return true; }
    // A read in a transaction holds SQLite's shared lock (or its WAL
    // snapshot, which a later write then refuses if another wrote since).
    std::optional<QString> rowLockClause() const override { return QString(); }

protected:
    // Types by the declared type, as SQL Server types its columns.
    void adjustColumn(ColumnDescription &column, const QSqlField &field, int index,
                      const QSqlQuery &query) const override;
};

// Opens a SQLite file with the options every provider uses: a busy timeout,
// read-only by SQLite's own flag when asked, URI names for attached catalogs.
QSqlDatabase openSqliteFile(const QString &path, bool readOnly, const QString &source);

// The raw handle of an open QSQLITE connection; nullptr when there is none.
sqlite3 *sqliteHandle(const QSqlDatabase &db);
// SQLite's statement behind a query that Qt's SQLite driver ran, or nullptr.
sqlite3_stmt *sqliteStatementOf(const QSqlQuery &query);

// Where the columns of `sql` come from as SQLite itself tells (database,
// table and column, sqlite3_column_*_name), for a driver that names an
// alias as the column (sqliteodbc): the file is opened read-only and the
// statement prepared, never run. Empty when it does not prepare.
QList<ColumnDescription> sqliteColumnOrigins(const QString &file, const QString &sql);

// Runs a script of several statements; throws with SQLite's text on failure.
void runSqliteScript(const QSqlDatabase &db, const QString &script, const QString &source);

// What a declared column type means; `column` keeps what it had for a type
// of no SQL Server meaning. An empty declaration (an expression) is text
// typed by its first value.
void describeDeclaredType(const QString &declaredType, ColumnDescription &column);

// A text cell of a column of `type` as the dataset holds it: a date, time or
// date-time, a number; a PreciseTime when the text is not the form bindable()
// writes back, and the text itself when it is no such value.
QVariant sqliteTextValue(TFieldType type, const QString &text);

// The fast path of the same for the text forms bindable() writes, straight
// from the engine's UTF-8: a date as its Julian day, a time as milliseconds
// of the day, a date-time as milliseconds since the epoch read as UTC (a
// wall-clock time without a zone, as SQL Server's DATETIME is). False for
// any other text, which sqliteTextValue() reads.
bool parseSqlDate(const char *utf8, int size, std::int64_t &julianDay);
bool parseSqlTime(const char *utf8, int size, std::int64_t &msecs);
bool parseSqlDateTime(const char *utf8, int size, std::int64_t &msecs);

} // namespace vettrel
