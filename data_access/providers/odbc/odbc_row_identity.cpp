// The key and row identity of a table through the ODBC catalog functions:
// SQLPrimaryKeys, then SQLSpecialColumns(SQL_BEST_ROWID). The names are the
// functions' arguments, never part of a statement's text.
#include "data_access/providers/odbc/odbc_session.h"
#include "data_access/statement_trace.h"
#include <QMap>
#include <QSqlDriver>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace vettrel {

namespace {

// Without a valid database or a driver, odbcHandle gets an empty QVariant. The caller checks the
// handle for null before using it.
SQLHDBC connectionHandle(const QSqlDatabase &db)
{
    return odbcHandle(db.isValid() && db.driver() ? db.driver()->handle() : QVariant());
}

// A catalog function's result set on a statement of its own.
class CatalogStatement {
public:
    // A failed allocation leaves a null handle, which callers test through handle() and next()
    // treats as no rows.
    explicit CatalogStatement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_)))
            stmt_ = SQL_NULL_HSTMT;
    }
    ~CatalogStatement()
    {
        if (stmt_ != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
    // The destructor frees the handle, so a copy would free it twice.
    CatalogStatement(const CatalogStatement &) = delete;
    CatalogStatement &operator=(const CatalogStatement &) = delete;

    SQLHSTMT handle() const { return stmt_; }
    // The end of the rows and a failed fetch both give false; a caller cannot tell them apart.
    bool next() { return stmt_ != SQL_NULL_HSTMT && SQL_SUCCEEDED(SQLFetch(stmt_)); }
    // Gives a null string for NULL or a failed read. The size comes back in bytes and may exceed
    // the buffer: a name of 600 two-byte units reports 1200, and the result is cut to the 511 that
    // fit before the NUL.
    QString text(SQLUSMALLINT column)
    {
        SQLWCHAR buffer[512];
        SQLLEN size = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt_, column, SQL_C_WCHAR, buffer, sizeof buffer, &size)) || size == SQL_NULL_DATA)
            return {};
        const qsizetype chars = std::min<qsizetype>(size / qsizetype(sizeof(SQLWCHAR)), std::size(buffer) - 1);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), chars);
    }
    // NULL and a failed read both come back as 0.
    int integer(SQLUSMALLINT column)
    {
        SQLINTEGER v = 0;
        SQLLEN size = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt_, column, SQL_C_SLONG, &v, sizeof v, &size)) || size == SQL_NULL_DATA)
            return 0;
        return int(v);
    }

private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// A name part as a catalog function's argument: null for "not given".
struct Argument {
    // Keeps its own copy of the name, so the pointer from data() stays good for as long as the
    // Argument lives.
    explicit Argument(const QString &s) : text(s) {}
    SQLWCHAR *data() { return text.isEmpty() ? nullptr : reinterpret_cast<SQLWCHAR *>(text.data()); }
    SQLSMALLINT size() const { return text.isEmpty() ? 0 : SQLSMALLINT(text.size()); }
    QString text;
};

// A catalog call as the journal shows it: the function and its arguments.
QString callText(const char *function, const QStringList &arguments, const QString &lead = {})
{
    QStringList shown;
    // The lead is a constant's name and stays unquoted, unlike the arguments: an empty catalog,
    // dbo and o'brien are shown as NULL, 'dbo', 'o''brien'.
    if (!lead.isEmpty())
        shown << lead;
    for (const QString &a : arguments)
        shown << (a.isEmpty() ? QStringLiteral("NULL") : u'\'' + QString(a).replace(u'\'', QStringLiteral("''")) + u'\'');
    return QStringLiteral("%1(%2)").arg(QLatin1String(function), shown.join(QStringLiteral(", ")));
}

} // namespace

// Looks for a primary key first and asks for the best row identifier only when there is none. The
// result stays empty when neither lookup settles on something usable, or when the name has more
// than three parts.
RowIdentity odbcRowIdentity(const QSqlDatabase &db, const QString &table, const Session &journaled)
{
    SQLHDBC dbc = connectionHandle(db);
    QStringList parts = qualifiedNameParts(table);
    if (!dbc || parts.size() > 3)
        return {};
    // Parts are taken from the right: a.b.c gives name c, schema b and catalog a, while a lone c
    // leaves the other two as null arguments.
    Argument name(parts.takeLast());
    Argument schema(parts.isEmpty() ? QString() : parts.takeLast());
    Argument catalog(parts.isEmpty() ? QString() : parts.takeLast());

    RowIdentity out;
    const QStringList arguments{catalog.text, schema.text, name.text};
    {
        // No statement text: the driver's catalog function, named as called.
        StatementTrace trace(journaled, {}, callText("SQLPrimaryKeys", arguments), TraceKind::KeyLookup);
        // Freed at the end of this block, before the second lookup opens a statement of its own.
        CatalogStatement keys(dbc);
        // The map sorts by position in the key, whatever order the rows come in: (2, line), (1,
        // order) gives order, line. If SQLPrimaryKeys fails it stays empty and the second lookup
        // follows.
        QMap<int, QString> ordered;
        if (keys.handle() && SQL_SUCCEEDED(SQLPrimaryKeysW(keys.handle(), catalog.data(), catalog.size(), schema.data(),
                                                           schema.size(), name.data(), name.size())))
            while (keys.next())
                ordered.insert(keys.integer(5), keys.text(4)); // KEY_SEQ, COLUMN_NAME
        out.key = ordered.values();
        trace.end(out.key.size());
    }
    if (!out.key.isEmpty())
        return out;
    StatementTrace trace(journaled, {},
                         callText("SQLSpecialColumns", arguments, QStringLiteral("SQL_BEST_ROWID")),
                         TraceKind::KeyLookup);
    CatalogStatement best(dbc);
    // SQL_SCOPE_CURROW asks for the least lasting identifier, one that need only hold while the
    // cursor is on the row, and SQL_NULLABLE admits columns that can be NULL.
    if (!best.handle() || !SQL_SUCCEEDED(SQLSpecialColumnsW(best.handle(), SQL_BEST_ROWID, catalog.data(), catalog.size(),
                                                            schema.data(), schema.size(), name.data(), name.size(),
                                                            SQL_SCOPE_CURROW, SQL_NULLABLE))) {
        trace.fail(QStringLiteral("SQLSpecialColumns failed"));
        return out;
    }
    QStringList columns, pseudo;
    while (best.next())
        (best.integer(8) == SQL_PC_PSEUDO ? pseudo : columns) << best.text(2); // PSEUDO_COLUMN, COLUMN_NAME
    trace.end(columns.size() + pseudo.size());
    // A single pseudo-column alone becomes the row id, and ordinary columns alone become the key.
    // Several pseudo-columns, or a mix of both kinds, set neither.
    if (pseudo.size() == 1 && columns.isEmpty())
        out.rowId = pseudo.first();
    else if (pseudo.isEmpty())
        out.key = columns;
    return out;
}

} // namespace vettrel
