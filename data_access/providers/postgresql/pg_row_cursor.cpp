#include "data_access/providers/postgresql/pg_row_cursor.h"
#include "data_access/providers/postgresql/pg_oids.h"
#include "data_access/providers/postgresql/pg_server_cursor.h"
#include "data_access/providers/postgresql/pg_session.h"
#include "data_access/providers/session.h"
#include <QDateTime>
#include <charconv>
#include <algorithm>

namespace vettrel {

namespace {

bool parseInt(const char *p, int size, std::int64_t &v)
{
    const auto [end, ec] = std::from_chars(p, p + size, v);
    return ec == std::errc() && end == p + size;
}

// The server's doubles: digits, or Infinity, -Infinity and NaN.
bool parseDouble(const char *p, int size, double &v)
{
    const auto [end, ec] = std::from_chars(p, p + size, v);
    return ec == std::errc() && end == p + size;
}

// "-123.4500" as its mantissa and digits after the point, within 18 digits.
bool parseDecimal(const char *p, int size, std::int64_t &mantissa, int &scale)
{
    const char *end = p + size;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::int64_t m = 0;
    int digits = 0;
    scale = -1;
    for (; p < end; ++p) {
        if (*p == '.' && scale < 0) {
            scale = 0;
            continue;
        }
        if (*p < '0' || *p > '9' || ++digits > 18)
            return false;
        m = m * 10 + (*p - '0');
        if (scale >= 0)
            ++scale;
    }
    if (digits == 0)
        return false;
    scale = std::max(scale, 0);
    mantissa = negative ? -m : m;
    return true;
}

bool digitsAt(const char *p, int count, int &v)
{
    v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    return true;
}

// "2024-02-29" at the start of p; other forms (BC, infinity, years past
// 9999) are left to Qt.
bool parseDate(const char *p, int size, QDate &date)
{
    int y, m, d;
    if (size < 10 || p[4] != '-' || p[7] != '-' || !digitsAt(p, 4, y) || !digitsAt(p + 5, 2, m)
        || !digitsAt(p + 8, 2, d))
        return false;
    date = QDate(y, m, d);
    return date.isValid();
}

// "10:11:12" with up to three digits of a fraction, which a QTime holds
// exactly; returns the characters read, 0 when it is not such a time.
int parseClock(const char *p, int size, QTime &time)
{
    int h, m, s, ms = 0;
    if (size < 8 || p[2] != ':' || p[5] != ':' || !digitsAt(p, 2, h) || !digitsAt(p + 3, 2, m)
        || !digitsAt(p + 6, 2, s))
        return 0;
    int used = 8;
    if (used < size && p[used] == '.') {
        int digits = 0;
        for (++used; used < size && p[used] >= '0' && p[used] <= '9'; ++used)
            if (++digits > 3)
                return 0; // microseconds: the exact text is kept (Session::exactValue)
        int f;
        if (digits == 0 || !digitsAt(p + 9, digits, f))
            return 0;
        ms = digits == 1 ? f * 100 : digits == 2 ? f * 10 : f;
    }
    time = QTime(h, m, s, ms);
    return time.isValid() ? used : 0;
}

// A zone as the server writes it: +03, -11, +05:30, +00:00:30; seconds east.
bool parseZone(const char *p, int size, int &seconds)
{
    if (size < 3 || (p[0] != '+' && p[0] != '-'))
        return false;
    int h, m = 0, s = 0;
    if (!digitsAt(p + 1, 2, h))
        return false;
    if (size >= 6 && p[3] == ':' && !digitsAt(p + 4, 2, m))
        return false;
    if (size >= 9 && p[6] == ':' && !digitsAt(p + 7, 2, s))
        return false;
    if (size != 3 && size != 6 && size != 9)
        return false;
    seconds = (p[0] == '-' ? -1 : 1) * (h * 3600 + m * 60 + s);
    return true;
}

constexpr std::int64_t kEpochJulianDay = 2440588;
constexpr std::int64_t kMsecsPerDay = 86400000;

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
    if (size < 2 || p[0] != '\\' || p[1] != 'x' || size % 2 != 0)
        return false;
    out.resize((size - 2) / 2);
    char *o = out.data();
    for (int i = 2; i < size; i += 2) {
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
    result_ = page_ ? pgResultOf(*page_) : nullptr;
    rows_ = result_ ? PQntuples(result_) : 0;
    row_ = 0;
    onQtRow_ = false;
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
    if (parse_.empty())
        plan(fill);
    for (int c = 0; c < fill.columnCount(); ++c) {
        if (PQgetisnull(result_, row_, c))
            fill.store().appendNull(c);
        else
            readCell(fill, c, parse_[std::size_t(c)]);
    }
    if (fill.readsRowId())
        fill.setRowId(qtValue(fill, fill.columnCount()));
    fill.endRow();
    ++row_;
    onQtRow_ = false;
    return Row;
}

void PgRowCursor::readCell(RowFill &fill, int c, Parse parse)
{
    RowStore &store = fill.store();
    const char *p = PQgetvalue(result_, row_, c);
    const int size = PQgetlength(result_, row_, c);
    std::int64_t i;
    double d;
    int scale;
    switch (parse) {
    case Parse::Int:
        if (parseInt(p, size, i))
            return store.appendInt(c, i);
        break;
    case Parse::Double:
        if (parseDouble(p, size, d))
            return store.appendDouble(c, d);
        break;
    case Parse::Decimal:
        if (parseDecimal(p, size, i, scale) && (fill.scale(c) < 0 || fill.scale(c) == scale)
            && store.appendDecimal(c, i, scale))
            return;
        break;
    case Parse::Bool:
        return store.appendInt(c, *p == 't' ? 1 : 0);
    case Parse::Text:
        return store.appendText(c, p, std::size_t(size));
    case Parse::Date: {
        QDate date;
        if (size == 10 && parseDate(p, size, date))
            return store.appendInt(c, date.toJulianDay());
        break;
    }
    case Parse::Time: {
        QTime time;
        if (parseClock(p, size, time) == size)
            return store.appendInt(c, time.msecsSinceStartOfDay());
        break;
    }
    case Parse::Timestamp: case Parse::TimestampTz: {
        // As Qt's driver reads them: a local time, and an instant shown in local time.
        QDate date;
        QTime time;
        const int clock = size > 11 && p[10] == ' ' && parseDate(p, size, date) ? parseClock(p + 11, size - 11, time) : 0;
        if (clock == 0)
            break;
        const int rest = size - 11 - clock;
        std::int64_t msecs;
        if (parse == Parse::Timestamp) {
            if (rest != 0)
                break;
            const std::optional<std::int64_t> local = localMsecs(date, time);
            if (!local)
                break; // near a change of offset: as Qt reads it
            msecs = *local;
        } else {
            int zone;
            if (!parseZone(p + 11 + clock, rest, zone))
                break;
            msecs = (date.toJulianDay() - kEpochJulianDay) * kMsecsPerDay + time.msecsSinceStartOfDay()
                - std::int64_t(zone) * 1000;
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

std::optional<std::int64_t> PgRowCursor::localMsecs(const QDate &date, const QTime &time)
{
    const std::int64_t day = date.toJulianDay(), midnight = (day - kEpochJulianDay) * kMsecsPerDay;
    auto found = dayOffsets_.find(day);
    if (found == dayOffsets_.end()) {
        // Steady: one offset from before the day's first instant anywhere on
        // earth to after its last, so every wall-clock time of the day is one
        // instant, its value less the offset. Asked of localtime only: mktime
        // would change the guess it starts from, which decides Qt's reading
        // of a repeated hour.
        const auto offsetAt = [](std::int64_t msecs) {
            return std::int64_t(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).offsetFromUtc()) * 1000;
        };
        const std::int64_t before = offsetAt(midnight - 15 * 3600000), after = offsetAt(midnight + 39 * 3600000);
        found = dayOffsets_.emplace(day, before == after ? std::optional<std::int64_t>(before) : std::nullopt).first;
    }
    if (!found->second)
        return std::nullopt;
    return midnight + time.msecsSinceStartOfDay() - *found->second;
}

QVariant PgRowCursor::qtValue(const RowFill &fill, int column)
{
    QSqlQuery &q = *page_;
    if (!onQtRow_) {
        q.seek(row_);
        onQtRow_ = true;
    }
    return column < fill.columnCount() && fill.exactText(column) ? session_.exactValue(q, column) : q.value(column);
}

} // namespace vettrel
