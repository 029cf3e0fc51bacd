/*
 * Rows go from libpq's result to the store in readRow, which first makes sure a row is at hand:
 * the stream's next one, the page's next one, or the first of a newly fetched page. The first row
 * settles a way of reading per column, kept for all later rows and pages. readCell then tries the
 * quick parse and hands whatever it refuses to qtValue, which reads the same cell through the
 * query. This works only while result_, row_ and onQtRow_ describe the same row, so startPage and
 * nextStreamed set them together.
 */
#include "data_access/providers/postgresql/pg_row_cursor.h"
#include "data_access/providers/postgresql/pg_oids.h"
#include "data_access/providers/postgresql/pg_server_cursor.h"
#include "data_access/providers/postgresql/pg_session.h"
#include "data_access/providers/session.h"
#include "data_access/value_text.h"
#include <QDateTime>
#include <QSqlError>
#include <charconv>
#include <algorithm>

namespace vettrel {

namespace {

// The whole text must be one number that fits 64 bits: "12a", an empty text or an overflow gives
// false, and the cell is then read through Qt.
bool parseInt(const char *p, int size, std::int64_t &v)
{
    const auto [end, ec] = std::from_chars(p, p + size, v);
    return ec == std::errc() && end == p + size;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// bytea in the server's hex output ("\x0a1b"); the escape form is not parsed here.
bool parseHexBytes(const char *p, int size, QByteArray &out)
{
    // Two characters of prefix and two per byte make every valid size even; "\x" alone is a valid
    // empty value.
    if (size < 2 || p[0] != '\\' || p[1] != 'x' || size % 2 != 0)
        return false;
    out.resize((size - 2) / 2);
    char *o = out.data();
    for (int i = 2; i < size; i += 2) {
        // Each pair is one byte, high digit first: "0a" gives 0 << 4 | 10 = 10. On a bad digit
        // `out` is left partly written, so it counts only when the result is true.
        const int hi = hexDigit(p[i]), lo = hexDigit(p[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        *o++ = char(hi << 4 | lo);
    }
    return true;
}

} // namespace

PgRowCursor::PgRowCursor(Session &session, std::shared_ptr<QSqlQuery> page, std::shared_ptr<PgServerCursor> server)
    : session_(session), server_(std::move(server))
{
    startPage(std::move(page));
}

PgRowCursor::~PgRowCursor()
{
    if (server_)
        server_->close();
}

void PgRowCursor::startPage(std::shared_ptr<QSqlQuery> page)
{
    page_ = std::move(page);
    // The result belongs to the query, so page_ has to be kept for as long as result_ is read.
    result_ = page_ ? pgResultOf(*page_) : nullptr;
    // In a stream the first row is already in result_ but not yet fetched from the query;
    // readRow's call to nextStreamed delivers it, so it is not skipped.
    stream_ = result_ && PQresultStatus(result_) == PGRES_SINGLE_TUPLE;
    rows_ = result_ ? PQntuples(result_) : 0;
    row_ = 0;
    onQtRow_ = false;
}

// The stream's next row, waited for as the driver waits (pulse, Cancel).
RowCursor::Step PgRowCursor::nextStreamed()
{
    QSqlQuery &q = *page_;
    // next() is false both at the end and on a failure; only lastError tells them apart.
    if (!q.next()) {
        const QSqlError error = q.lastError();
        if (!error.isValid())
            return End;
        session_.noteFailure(q);
        return failed(driverText(error), error.nativeErrorCode());
    }
    // Each streamed row comes in a result of its own, so the pointer is taken anew and the row
    // number is 0 every time.
    result_ = pgResultOf(q);
    row_ = 0;
    rows_ = 1;
    onQtRow_ = true;
    return Row;
}

// How each column is read, by its type oid, the column's type in the store
// and the type Qt's driver gives its values.
void PgRowCursor::plan(const RowFill &fill)
{
    parse_.assign(std::size_t(fill.columnCount()), Parse::Qt);
    for (int c = 0; c < fill.columnCount(); ++c) {
        const int oid = int(PQftype(result_, c));
        const TFieldType type = fill.type(c);
        Parse &p = parse_[std::size_t(c)];
        // The order matters. Dates and times come before the exactText test because their parsers
        // refuse what they cannot hold, and the refused cell still gets its exact value in
        // qtValue. The number parsers after it could lose digits unnoticed, so exact columns must
        // not reach them.
        if (type == ftDateTime && oid == pgoid::Timestamp)
            p = Parse::Timestamp;
        else if (type == ftDateTime && oid == pgoid::TimestampTz)
            p = Parse::TimestampTz;
        else if (type == ftTime && oid == pgoid::Time)
            p = Parse::Time;
        else if (type == ftDate && oid == pgoid::Date)
            p = Parse::Date; // the forms it does not parse (BC, infinity) go the exact way
        else if (fill.exactText(c))
            p = Parse::Qt;
        else if ((type == ftInteger || type == ftLargeint) && (oid == pgoid::Int2 || oid == pgoid::Int4 || oid == pgoid::Int8))
            p = Parse::Int;
        else if (type == ftFloat && (oid == pgoid::Float4 || oid == pgoid::Float8 || oid == pgoid::Numeric))
            p = Parse::Double;
        else if (type == ftBCD && oid == pgoid::Numeric)
            p = Parse::Decimal;
        else if (type == ftBoolean && oid == pgoid::Bool)
            p = Parse::Bool;
        else if (type == ftBlob && oid == pgoid::Bytea)
            p = Parse::Bytes;
        else if (type == ftWideString && qtTypeOfOid(oid).id() == QMetaType::QString)
            p = Parse::Text; // Qt's value is the text itself
    }
}

RowCursor::Step PgRowCursor::readRow(RowFill &fill)
{
    if (stream_) {
        if (const Step step = nextStreamed(); step != Row)
            return step;
    }
    // A loop, since a fetched page can be empty: after a full page of 256 rows that were all there
    // was, the next FETCH brings none, and the check must run again to reach End.
    while (row_ >= rows_) {
        // A page shorter than asked for was the last one.
        if (!server_ || !server_->hasMore())
            return End;
        try {
            startPage(server_->fetch());
        } catch (const EOleException &e) {
            return failed(e.message(), e.nativeCode());
        }
    }
    // Planned here rather than in the constructor, as it needs the fill's column types as well as
    // the result's oids.
    if (parse_.empty())
        plan(fill);
    // Null is asked for first because PQgetvalue gives an empty string for it, which would pass
    // for an empty text.
    for (int c = 0; c < fill.columnCount(); ++c) {
        if (PQgetisnull(result_, row_, c))
            fill.store().appendNull(c);
        else
            readCell(fill, c, parse_[std::size_t(c)]);
    }
    // The row id is selected after the store's own columns, so its index is the column count.
    if (fill.readsRowId())
        fill.setRowId(qtValue(fill, fill.columnCount()));
    fill.endRow();
    ++row_;
    onQtRow_ = false;
    return Row;
}

// Each case either appends one value and returns, or breaks to the Qt reading at the end.
// Appending before a break would give the column two values for one row.
void PgRowCursor::readCell(RowFill &fill, int c, Parse parse)
{
    RowStore &store = fill.store();
    const char *p = PQgetvalue(result_, row_, c);
    const int size = PQgetlength(result_, row_, c);
    std::int64_t i;
    double d;
    switch (parse) {
    case Parse::Int:
        if (parseInt(p, size, i))
            return store.appendInt(c, i);
        break;
    case Parse::Double:
        if (value_text::readDouble(p, std::size_t(size), d)) // digits, or Infinity, -Infinity and NaN
            return store.appendDouble(c, d);
        break;
    case Parse::Decimal:
        if (fill.appendDecimalText(c, p, std::size_t(size)))
            return;
        break;
    case Parse::Bool:
        return store.appendInt(c, *p == 't' ? 1 : 0);
    case Parse::Text:
        return store.appendText(c, p, std::size_t(size));
    case Parse::Date: {
        // The forms it does not read (BC, infinity) go the exact way.
        value_text::Cursor<char> text = value_text::cursor(p, std::size_t(size));
        std::int64_t julian;
        if (value_text::readIsoDate(text, julian) && text.atEnd())
            return store.appendInt(c, julian);
        break;
    }
    case Parse::Time: {
        value_text::Cursor<char> text = value_text::cursor(p, std::size_t(size));
        value_text::Clock clock;
        if (value_text::readMillisecondClock(text, clock) && text.atEnd())
            return store.appendInt(c, clock.msecsOfDay());
        break;
    }
    case Parse::Timestamp: case Parse::TimestampTz: {
        // As Qt's driver reads them: a local time, and an instant shown in
        // local time. Microseconds go the exact way.
        value_text::Cursor<char> text = value_text::cursor(p, std::size_t(size));
        std::int64_t julian;
        value_text::Clock clock;
        if (!value_text::readIsoDate(text, julian) || !text.skip(' ')
            || !value_text::readMillisecondClock(text, clock))
            break;
        // Milliseconds since the epoch as the clock on the wall shows them: one day after it at
        // 00:00:01 is 86400000 + 1000 = 86401000.
        const std::int64_t wallClock =
            (julian - value_text::kEpochJulianDay) * value_text::kMsecsPerDay + clock.msecsOfDay();
        std::int64_t msecs;
        if (parse == Parse::Timestamp) {
            if (!text.atEnd())
                break;
            const std::optional<std::int64_t> epoch = localTime_.toEpoch(wallClock);
            if (!epoch)
                break; // near a change of offset: as Qt reads it
            msecs = *epoch;
        } else {
            int zone;
            if (!value_text::readZone(text, zone) || !text.atEnd())
                break;
            // The zone is in seconds, so an offset of 7200 takes 7200000 ms off the wall clock to
            // give the instant.
            msecs = wallClock - std::int64_t(zone) * 1000;
        }
        if (store.appendDateTime(c, msecs, Qt::LocalTime))
            return;
        break;
    }
    case Parse::Bytes:
        if (parseHexBytes(p, size, bytes_))
            return store.appendText(c, bytes_.constData(), std::size_t(bytes_.size()));
        break;
    case Parse::Qt:
        break;
    }
    fill.append(c, qtValue(fill, c));
}

QVariant PgRowCursor::qtValue(const RowFill &fill, int column)
{
    QSqlQuery &q = *page_;
    // The query is moved at most once per row, however many cells need it. A streamed row must not
    // be sought: row_ is 0 for each of them, while the query has moved on with next().
    if (!onQtRow_) {
        q.seek(row_);
        onQtRow_ = true;
    }
    // The bound is tested first because the row id lies past the fill's columns, where exactText
    // has no column to answer for.
    return column < fill.columnCount() && fill.exactText(column) ? session_.exactValue(q, column) : q.value(column);
}

} // namespace vettrel
