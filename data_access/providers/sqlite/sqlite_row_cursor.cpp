// SQLite's rows straight from its statement into the typed columns: no
// QVariant and no UTF-16 copy per cell on the common paths.
#include "data_access/providers/row_cursor.h"
#include "data_access/providers/sqlite/sqlite_session.h"
#include <sqlite3.h>
#include <cstdlib>

namespace vettrel {

namespace {
// Steps the sqlite3 statement under an already executed Qt query and sorts each cell by two
// things: the storage class SQLite reports for it and the type of its column. Matching pairs go
// straight into the RowStore; the rest pass through RowFill as a QVariant, so a column may hold
// values of mixed storage. SqliteSession hands out this cursor whenever the statement can be
// reached, and the session also tells from the journal mode whether writes can go beside a
// half-read result.
class SqliteRowCursor : public RowCursor {
public:
    // `statement` is the one behind `query`, just executed; Qt's exec may
    // have left it on its first row already.
    SqliteRowCursor(std::shared_ptr<QSqlQuery> query, sqlite3_stmt *statement)
        : query_(std::move(query)), statement_(statement), onRow_(sqlite3_stmt_busy(statement) != 0)
    {
    }
    Step readRow(RowFill &fill) override;

private:
    std::shared_ptr<QSqlQuery> query_; // owns the statement
    // Borrowed from query_, so it is valid only as long as that query lives and is not finalized
    // here.
    sqlite3_stmt *statement_;
    // True while the statement stands on a row not yet read; stepping then would lose the first
    // row.
    bool onRow_;
};

RowCursor::Step SqliteRowCursor::readRow(RowFill &fill)
{
    sqlite3_stmt *st = statement_;
    // Callers must stop at End: SQLite restarts a finished statement when it is stepped again.
    if (!onRow_) {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)));
            return error.isEmpty() ? End : failed(error, QString::number(rc));
        }
    }
    onRow_ = false;
    RowStore &store = fill.store();
    const int columns = fill.columnCount();
    for (int c = 0; c < columns; ++c) {
        const TFieldType type = store.columnType(c);
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL:
            store.appendNull(c);
            break;
        case SQLITE_INTEGER: {
            const std::int64_t v = sqlite3_column_int64(st, c);
            // A double holds whole numbers exactly below 2^53; 9007199254740993 would turn into
            // 9007199254740992, so larger ones go on as 64-bit integers.
            if (type == ftInteger || type == ftLargeint || type == ftBoolean)
                store.appendInt(c, v);
            else if (!(type == ftBCD && std::abs(v) < (std::int64_t(1) << 53) && fill.appendExactDecimal(c, double(v))))
                fill.append(c, QVariant(qlonglong(v)));
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, c);
            if (type == ftFloat)
                store.appendDouble(c, v);
            else if (type != ftBCD)
                fill.append(c, QVariant(v));
            else if (!fill.appendExactDecimal(c, v)) // as SQLite writes the number, the way Qt reads exact values
                fill.append(c, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
            break;
        }
        case SQLITE_BLOB: {
            const char *p = static_cast<const char *>(sqlite3_column_blob(st, c));
            const int size = sqlite3_column_bytes(st, c);
            if (type == ftBlob)
                store.appendText(c, p, std::size_t(size));
            else
                fill.append(c, QByteArray(p, size));
            break;
        }
        default: {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            // Asked after the text, so that it is the length of the UTF-8 form.
            const int size = sqlite3_column_bytes(st, c);
            std::int64_t v;
            // A parser that refuses leads to the last branch: 2024-05-01T10:00 fails on the T and
            // comes back as a PreciseTime with its text.
            if (type == ftWideString)
                store.appendText(c, p, std::size_t(size));
            else if (type == ftBCD && fill.appendDecimalText(c, p, std::size_t(size))) // DECIMAL_TEXT money
                ;
            else if ((type == ftDate && parseSqlDate(p, size, v)) || (type == ftTime && parseSqlTime(p, size, v)))
                store.appendInt(c, v);
            else if (!(type == ftDateTime && parseSqlDateTime(p, size, v) && store.appendDateTime(c, v, Qt::UTC)))
                fill.append(c, sqliteTextValue(type, QString::fromUtf8(p, size))); // other texts of dates and numbers
        }
        }
    }
    // The row id is selected behind the visible columns: with three of them, it is at index 3.
    if (fill.readsRowId())
        fill.setRowId(qlonglong(sqlite3_column_int64(st, columns)));
    fill.endRow();
    return Row;
}
} // namespace

std::unique_ptr<RowCursor> SqliteSession::openCursor(const std::shared_ptr<QSqlQuery> &query)
{
    if (sqlite3_stmt *st = sqliteStatementOf(*query))
        return std::make_unique<SqliteRowCursor>(query, st);
    return QtSession::openCursor(query);
}

bool SqliteSession::writesBesideHalfReadResult() const
{
    QSqlQuery q = newQuery(false, true);
    return q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next()
        && q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0;
}

} // namespace vettrel
