#pragma once
// One open database connection made by a provider from a connection string.
// The components hold sessions; the providers make them (open_session.h).
#include "data_access/enums.h"
#include "data_access/errors.h"
#include "data_access/tfieldtype.h"
#include "data_access/login_prompt.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vettrel {

enum class Engine { SQLite, PostgreSQL, Odbc };

class RowCursor;
class StatementTrace;

// One column of a result as the dataset types it: the only description of
// a result's columns, made by the session for its engine.
struct ColumnDescription {
    QString name;
    // Where the column comes from, as far as the engine tells: the base
    // table (one identifier, unquoted; empty for an expression) and the
    // column's name there; its schema (SQLite's database) below.
    QString baseTable;
    QString baseColumn;
    TFieldType type = ftWideString;
    int scale = -1;            // decimal places of an exact decimal (ftBCD or ftFloat); -1: any
    bool typeFromData = false; // no declared type: the first value's type is taken
    // The driver's value loses precision (microseconds): read cells with Session::exactValue.
    bool exactText = false;
    QString baseSchema = {};
    // An engine that names the table by number only (PostgreSQL) keeps the
    // number here until Session::resolveBaseTables names it.
    quint32 baseTableOid = 0;
    int baseColumnNumber = 0;
    // Set where the base table is named but the column cannot be written
    // there for certain (a UNION, a table read twice): why, for the refusal.
    QString readOnlyBecause = {};
    // Which of the statement's reads of the base table the column is read
    // by, where it reads the table more than once (PostgreSQL: the alias).
    QString baseRead = {};
};

// How the rows of one base table are told apart, as its catalog says.
struct RowIdentity {
    QStringList key; // the primary key's columns in key order (or the driver's best row id)
    // The engine's own identity of a row, read alongside the fields
    // (SQLite's rowid, PostgreSQL's ctid); empty when the table has none.
    QString rowId;
    // Whether the identity changes with every update (PostgreSQL's ctid):
    // the row is read back at its latest version.
    bool rowIdMoves = false;
    // The identity as SQL where it is no one column (a table with
    // inheritance children: tableoid with ctid, as ctid repeats across
    // them); empty: rowId quoted.
    QString rowIdSql;
    // Whether it is a view (whose INSTEAD OF triggers write for it).
    bool view = false;
    // Whether INSERT and UPDATE on it can hand the written row back (RETURNING).
    bool returning = false;
};

// One table or view as the engine's catalog lists it.
struct CatalogTable {
    QString schema; // the engine's namespace (SQLite's database, PostgreSQL's schema); may be empty
    QString name;
    bool view = false;
    // Why the engine refuses writes to it (a view it cannot write through,
    // no right to change it); empty when it takes them.
    QString refusal;
};

// One column of a catalog table, as declared.
struct CatalogColumn {
    QString name;
    QString type;
    bool nullable = true;
};

class Session {
public:
    virtual ~Session() = default;

    // The provider and the catalog, as the journal names them.
    virtual QString providerName() const { return {}; }
    virtual QString catalogName() const { return {}; }

    // Runs a driver call that may wait on the server (executing a statement,
    // fetching the next row of a result) so that the wait can be shown and
    // cancelled: while it waits the engine calls StatementTrace::pulse() and
    // interrupts the call when that asks it to stop.
    // `call` is query.exec() or query.next().
    enum class Wait { Execute, Fetch };

    // A query as it runs: for a server cursor (declareCursor), and for the
    // plan that tells how the query read its rows (resolveBaseTables).
    struct CursorRequest {
        QString sql;                    // native text, :name parameters
        QMap<QString, QVariant> values; // bindable values by name
        bool exactDecimals = false;
        QString component;
    };

    virtual bool runWaiting(QSqlQuery &, const std::function<bool()> &call, Wait) { return call(); }
    // Whether a worker is inside a driver call on this session: nothing else
    // may ask the driver anything meanwhile (isBroken included).
    bool isWaiting() const { return waiting_; }

    // The open Qt connection; its name is unique to this session.
    virtual QSqlDatabase database() const = 0;
    virtual Engine engine() const = 0;
    virtual bool isReadOnly() const = 0;
    // The mode asked for at connect; share-deny modes are kept here when the
    // engine has no such sharing (the embedded engine, PostgreSQL, ODBC).
    virtual TConnectMode mode() const { return isReadOnly() ? cmRead : cmUnknown; }

    // The connection string as the connection reports it after connecting:
    // without the password when Persist Security Info is False.
    virtual QString connectionString() const = 0;

    // A table name quoted as an identifier, a schema-qualified one part by part.
    virtual QString quoteTableName(const QString &name) const = 0;
    // A column name quoted as one identifier, dots and quotes inside included.
    virtual QString quoteColumnName(const QString &name) const = 0;

    // Makes a query on this session ready to run: precision policy (exact
    // decimals or doubles), forward-only for streamed reads.
    virtual QSqlQuery newQuery(bool exactDecimals, bool forwardOnly) const = 0;

    // Whether a forward-only query streams rows (true) or loads them all.
    virtual bool streamsForwardOnly() const = 0;

    // Closes the connection; further use fails. Idempotent.
    virtual void close() = 0;

    // Whether the connection is known to be lost (the server went away), as
    // the client library last saw it: asks the server nothing.
    virtual bool isBroken() const { return false; }
    // Told of every failed statement of this session, so that a failure that
    // lost the connection makes it read broken.
    virtual void noteFailure(const QSqlQuery &) const {}

    // The text the engine runs for a statement written in the SQL Server
    // dialect the program speaks; the embedded engine translates a few forms
    // (SELECT ... INTO, CATALOG..TABLE), the others run the text unchanged.
    // Run every text through it before QSqlQuery::exec/prepare.
    virtual QString nativeSql(const QString &text) const { return text; }

    // Where the engine says the failed statement `sql` went wrong, as a
    // 0-based index into it: `sql` is the text given to exec, or to prepare
    // when `prepared`. Nothing when the engine does not tell.
    virtual std::optional<qsizetype> failurePosition(const QSqlQuery &failed, const QString &sql, bool prepared) const
    {
        Q_UNUSED(failed);
        Q_UNUSED(sql);
        Q_UNUSED(prepared);
        return std::nullopt;
    }

    // The key and row identity of a table written as in a statement (quoted
    // or not, qualified or not). The name goes to the catalog as a bound
    // value, never as SQL; an unknown name or a failed lookup tells nothing.
    virtual RowIdentity rowIdentity(const QString &table) const
    {
        Q_UNUSED(table);
        return {};
    }

    // The tables and views the engine's own catalog lists, and their
    // columns; names go to the catalog as bound values. Through Qt's driver
    // (ODBC's SQLTables and SQLColumns) unless the engine is asked directly.
    virtual QList<CatalogTable> catalogTables() const;
    virtual QList<CatalogColumn> catalogColumns(const CatalogTable &table) const;
    // A catalog table's name as a statement would write it, for rowIdentity.
    QString catalogTableName(const CatalogTable &table) const;

    // Whether a transaction is open on the session, begun by a statement
    // the user ran; asks the client library, not the server.
    virtual bool inTransaction() const { return false; }
    // Told of every text a command or query ran (the native text, a batch
    // whole), whether it ran or failed: a session whose client library
    // cannot tell inTransaction (ODBC) follows the texts instead.
    virtual void noteTextRan(const QString &nativeText, bool ran)
    {
        Q_UNUSED(nativeText);
        Q_UNUSED(ran);
    }
    // Who is told when the user's transaction ended (COMMIT or ROLLBACK):
    // what the datasets read inside it may no longer be what is stored.
    void watchTransactionEnd(std::function<void()> watcher) { transactionEnded_ = std::move(watcher); }
    void tellTransactionEnded() const
    {
        if (transactionEnded_)
            transactionEnded_();
    }

    // Where the engine tells a new row's identity only afterwards: the
    // column to find the row this session inserted last by, and its value.
    struct InsertedRow {
        QString column;
        QVariant value;
    };
    virtual std::optional<InsertedRow> lastInsertedRow() const { return std::nullopt; }

    // The columns of an executed query typed as the engine declares them;
    // decimals are ftBCD when exactDecimals, else ftFloat.
    virtual QList<ColumnDescription> describeColumns(const QSqlQuery &query, bool exactDecimals) const = 0;

    // A cell at the engine's precision, of any column; readers of many rows
    // ask it only for the columns described with exactText.
    virtual QVariant exactValue(const QSqlQuery &query, int column) const { return query.value(column); }

    // A value as it is bound into a statement: exact decimals and precise
    // times as their text, so no digit is lost on the way.
    virtual QVariant bindable(const QVariant &value) const;

    // Runs every statement of a native batch but the last, in order, and
    // returns the last one for the caller to run (the one a dataset opens).
    // Engines that run a batch in one call return the text as it is.
    virtual QString runLeadingStatements(const QString &nativeText) const { return nativeText; }

    // Whether the engine reads $$...$$, $tag$...$tag$ and E'...' as strings.
    virtual bool hasDollarQuotes() const { return false; }

    // Names the base tables of described columns that the engine told by
    // number only, and marks read-only those the engine's plan of
    // `statement` (the one that made them) cannot place in one read of their
    // table; runs queries, so never while a result of this session is half
    // read. Where the engine tells no plan, every column with a table is
    // read-only.
    virtual void resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &statement) const;
    // Whether the engine tells column names apart by case (PostgreSQL's
    // quoted names), as a key's columns are matched to the result's.
    virtual bool namesCaseSensitive() const { return false; }
    // How many rows the session's statements have changed so far, those of
    // triggers included (SQLite counts a view's INSTEAD OF trigger's writes
    // only here); -1 where the engine does not tell.
    virtual qint64 totalChanges() const { return -1; }

    // Reads the rows of `query`, just executed, into a dataset: through Qt's
    // cursor unless the engine has a faster way to them.
    virtual std::unique_ptr<RowCursor> openCursor(const std::shared_ptr<QSqlQuery> &query);

    // Whether a result read whole at once (a client cursor) is best run
    // forward-only, as a stream.
    virtual bool readsWholeResultsForwardOnly() const { return true; }

    // A server cursor: the rows of a query read a page at a time on a
    // session of the engine's own, so that this one stays free for other
    // statements while they are half read. Returns the executed first page
    // for describeColumns and openCursor, with `trace` made to journal the
    // rows; nullptr where the engine has none or the text is no query a
    // cursor can hold (the caller then streams it on this session).
    virtual std::shared_ptr<QSqlQuery> declareCursor(const CursorRequest &request, StatementTrace &trace)
    {
        Q_UNUSED(request);
        Q_UNUSED(trace);
        return nullptr;
    }

    // Whether a result read half-way keeps the session from running another
    // statement: most engines drop it, so its rest is read first. SQLite
    // runs both side by side.
    virtual bool halfReadResultBlocks() const { return true; }
    // Whether a second session of the same database can write while this
    // one holds a half-read result whose snapshot would refuse writes here
    // (SQLite in WAL mode).
    virtual bool writesBesideHalfReadResult() const { return false; }
    // Whether the engine keeps every digit of a decimal it is given, so that
    // values are rounded to their column's scale before they go (SQLite);
    // the others round to the column themselves.
    virtual bool keepsDecimalDigitsAsGiven() const { return false; }
    // What keeps a row read inside a write's transaction from other writers
    // until the write: the clause after its SELECT (FOR UPDATE), an empty
    // one where the transaction itself does (SQLite), nullopt where nothing
    // known does, and the write compares the values read in its own WHERE.
    virtual std::optional<QString> rowLockClause() const { return std::nullopt; }

protected:
    std::atomic<bool> waiting_{false};

private:
    std::function<void()> transactionEnded_;
};

// Whether a text holds nothing but blanks, semicolons and comments, and
// the refusal of such a text.
bool holdsNoStatement(QStringView text);
EOleException noStatementFailure(const QString &source);

// The database's own description of a failed query.
QString driverText(const QSqlError &error);

} // namespace vettrel
