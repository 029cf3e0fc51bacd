/*
 * Carries one result column from an ODBC statement into the row store. bind() gives the driver an
 * array of equal-width cells, one per row of the rowset, and each fetch fills them together with a
 * length or NULL indicator. A value too long for its cell is reported by overflowed() and read
 * again by readWhole(), after which cell() serves that longer copy in place of the bound one.
 * append() writes a cell straight into the store when the column's type matches its kind, and
 * otherwise goes through variant(). The longest length readWhole() met sets the cell width at the
 * next bind().
 */
#include "data_access/providers/odbc/odbc_bound_column.h"
#include "data_access/decimal.h"
#include "data_access/providers/odbc/odbc_session.h"
#include "data_access/value_text.h"
#include <QDate>
#include <cstring>

namespace vettrel {

// The casts between SQLWCHAR and char16_t buffers below rest on this.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

namespace {

// A text cell's first buffer holds this many characters at most, so a
// rowset of long-text columns stays within a few MiB; longer cells are
// read again whole, and cells grow to the longest seen up to the cap.
constexpr qsizetype kFirstTextChars = 1024;
// An even number, so a Text cell cut to this width still ends on a whole UTF-16 unit.
constexpr SQLLEN kWidestCell = 8192;
// Digits, sign, point and exponent of the longest exact numeric a driver writes in a cell.
constexpr qsizetype kDecimalChars = 64;
// Sign, 17 digits, point and exponent of a double's text, and a NUL.
constexpr SQLLEN kDoubleChars = 32;
// As the session reads a time's text (OdbcSession::exactValue).
constexpr SQLLEN kTimeText = 64;

// The three number and time texts ask for characters, so the driver's own spelling arrives instead
// of a converted struct or double.
SQLSMALLINT cTypeOf(OdbcBoundColumn::Kind kind)
{
    using Kind = OdbcBoundColumn::Kind;
    switch (kind) {
    case Kind::Integer: return SQL_C_SBIGINT;
    case Kind::Unsigned: return SQL_C_UBIGINT;
    case Kind::Double: return SQL_C_DOUBLE;
    case Kind::Date: return SQL_C_TYPE_DATE;
    case Kind::DoubleText:
    case Kind::DecimalText:
    case Kind::TimeText: return SQL_C_CHAR;
    case Kind::Text: return SQL_C_WCHAR;
    case Kind::Utf8Text: return SQL_C_CHAR;
    case Kind::Binary: return SQL_C_BINARY;
    }
    return SQL_C_CHAR;
}

SQLLEN firstCellBytes(OdbcBoundColumn::Kind kind, qsizetype size)
{
    using Kind = OdbcBoundColumn::Kind;
    // A size of zero or less tells nothing about the length, so 255 is assumed. A Text column of
    // size 50 gets (50 + 1) * 2 = 102 bytes, one of size 4000 gets (1024 + 1) * 2 = 2050.
    const qsizetype given = size > 0 ? std::min(size, kFirstTextChars) : 255;
    switch (kind) {
    case Kind::Integer:
    case Kind::Unsigned: return sizeof(std::int64_t);
    case Kind::Double: return sizeof(double);
    case Kind::Date: return sizeof(SQL_DATE_STRUCT);
    case Kind::TimeText: return kTimeText;
    case Kind::DoubleText: return kDoubleChars;
    // The 8 extra bytes leave room for sign, point and NUL: size 18 gives 26 bytes, and 64 is the
    // limit.
    case Kind::DecimalText: return std::min<qsizetype>(std::max<qsizetype>(size, 0) + 8, kDecimalChars);
    case Kind::Text: return SQLLEN(given + 1) * SQLLEN(sizeof(SQLWCHAR));
    // A UTF-16 unit takes at most three bytes in UTF-8; the last byte is for the NUL.
    case Kind::Utf8Text: return SQLLEN(given * 3 + 1);
    case Kind::Binary: return given;
    }
    return 0;
}

bool isWholeNumberColumn(TFieldType t) { return t == ftInteger || t == ftLargeint || t == ftBoolean; }

} // namespace

// Chooses how a column is fetched from both its Qt type and its store type; nullopt means that no
// bound cell suits it. Decimals are bound only with highPrecision, and times only with exactText.
std::optional<OdbcBoundColumn::Kind> OdbcBoundColumn::kindFor(QMetaType qtType, TFieldType storeType, bool exactText,
                                                              bool highPrecision, bool utf8Text, bool doublesAsText)
{
    switch (qtType.id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char:
        return Kind::Integer;
    case QMetaType::ULongLong: return Kind::Unsigned;
    case QMetaType::Double: case QMetaType::Float:
        // Tested before doublesAsText: a decimal reported as a double must not pass through binary
        // floating point or a double's text.
        if (storeType == ftBCD)
            return highPrecision ? std::optional(Kind::DecimalText) : std::nullopt;
        return doublesAsText ? Kind::DoubleText : Kind::Double;
    case QMetaType::QDate: return Kind::Date;
    case QMetaType::QTime: case QMetaType::QDateTime:
        return exactText ? std::optional(Kind::TimeText) : std::nullopt;
    case QMetaType::QString: return utf8Text ? Kind::Utf8Text : Kind::Text;
    case QMetaType::QByteArray: return Kind::Binary;
    default: return std::nullopt;
    }
}

OdbcBoundColumn::OdbcBoundColumn(SQLHSTMT statement, SQLUSMALLINT number, Kind kind, QMetaType qtType,
                                 qsizetype columnSize)
    : statement_(statement), number_(number), kind_(kind), qtType_(qtType), cType_(cTypeOf(kind)),
      cellBytes_(firstCellBytes(kind, columnSize))
{
}

// ODBC counts a value's length without its NUL but needs room for it in the buffer, so every
// comparison of a length with a buffer size takes this off first.
SQLLEN OdbcBoundColumn::terminatorBytes() const
{
    switch (kind_) {
    case Kind::Text: return SQLLEN(sizeof(SQLWCHAR));
    case Kind::DoubleText: case Kind::DecimalText: case Kind::TimeText: case Kind::Utf8Text: return 1;
    default: return 0;
    }
}

// TimeText is text but not listed: its cells are never taken as overflowed or widened, and cell()
// finds their length from the NUL.
bool OdbcBoundColumn::isVariable() const
{
    return kind_ == Kind::Text || kind_ == Kind::Utf8Text || kind_ == Kind::Binary || kind_ == Kind::DecimalText
        || kind_ == Kind::DoubleText;
}

// True only after readWhole() has met a non-empty variable value since the last bind(), and while
// the cells are still below the cap.
bool OdbcBoundColumn::wantsWiderCells() const { return longestSeen_ > 0 && cellBytes_ < kWidestCell; }

bool OdbcBoundColumn::bind(SQLULEN rows)
{
    if (longestSeen_ > 0) {
        const SQLLEN unit = kind_ == Kind::Text ? SQLLEN(sizeof(SQLWCHAR)) : 1;
        // Rounds up to whole units: a longest Text of 3000 bytes gives (3000 + 2 + 1) / 2 * 2 =
        // 3002. Above the cap, cells still overflow and are read whole.
        cellBytes_ = std::min(kWidestCell, (longestSeen_ + terminatorBytes() + unit - 1) / unit * unit);
        longestSeen_ = 0;
    }
    // The driver keeps the addresses of both arrays after SQLBindCol, so they must not be resized
    // until the column is bound again.
    cells_.assign(std::size_t(cellBytes_) * rows, 0);
    indicators_.assign(rows, 0);
    // Matches no row, so cell() cannot serve a value kept from before this bind.
    wholeRow_ = SQLULEN(-1);
    return SQL_SUCCEEDED(SQLBindCol(statement_, number_, cType_, cells_.data(), cellBytes_, indicators_.data()));
}

bool OdbcBoundColumn::overflowed(SQLULEN row) const
{
    if (!isVariable())
        return false;
    const SQLLEN n = indicators_[row];
    // SQL_NULL_DATA is negative and so never counts as too long. A Text cell of 102 bytes holds
    // 100: an indicator of 100 fits, 102 does not.
    return n == SQL_NO_TOTAL || n > cellBytes_ - terminatorBytes();
}

// SQLGetData reads the row the cursor stands on. The row given here only picks the indicator and
// labels the result, so the cursor must already be on that row.
bool OdbcBoundColumn::readWhole(SQLULEN row)
{
    const bool variable = isVariable();
    const SQLLEN terminator = terminatorBytes();
    const SQLLEN known = indicators_[row];
    // With a known length one call is enough: 3000 bytes of Text ask for 3002. SQL_NULL_DATA and
    // SQL_NO_TOTAL are negative and take the last branch, which starts with at least 256 bytes.
    SQLLEN step = !variable ? cellBytes_
        : known >= 0 && known != SQL_NO_TOTAL ? known + terminator
                                              : std::max<SQLLEN>(cellBytes_, 256);
    std::size_t have = 0;
    bool null = false;
    for (;;) {
        whole_.resize(have + std::size_t(step));
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement_, number_, cType_, whole_.data() + have, step, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            null = true;
            break;
        }
        // SQL_SUCCESS_WITH_INFO may carry some other warning, so the indicator must also say that
        // data is left.
        const bool more = variable && rc == SQL_SUCCESS_WITH_INFO
            && (indicator == SQL_NO_TOTAL || indicator > step - terminator);
        if (!more) {
            have += std::size_t(indicator == SQL_NO_TOTAL ? step - terminator : std::min(indicator, step - terminator));
            break;
        }
        // The part that came, without its NUL; the rest comes on the next call.
        have += std::size_t(step - terminator);
        // The indicator counts what was left before this call. With a step of 256 and 1000 bytes
        // of Text left, 254 came, so the next step is 1000 - 254 + 2 = 748. With no total the step
        // doubles, which keeps the calls few.
        step = indicator == SQL_NO_TOTAL ? step * 2 : indicator - (step - terminator) + terminator;
    }
    if (variable)
        longestSeen_ = std::max(longestSeen_, SQLLEN(have));
    whole_.resize(have + std::size_t(terminator)); // a NUL after it, as in a cell
    if (terminator)
        std::memset(whole_.data() + have, 0, std::size_t(terminator));
    // An exact byte count even where the driver gave SQL_NO_TOTAL, so users of cell() can take it
    // as a length.
    wholeIndicator_ = null ? SQL_NULL_DATA : SQLLEN(have);
    wholeRow_ = row;
    return true;
}

// Reads the current row's value as UTF-16 whatever the kind, leaving the cells and the whole copy
// alone. NULL and a failed read both give nullopt.
std::optional<QString> OdbcBoundColumn::readAsText() const
{
    QString text;
    SQLWCHAR part[256];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement_, number_, SQL_C_WCHAR, part, sizeof part, &indicator);
        if (rc == SQL_NO_DATA)
            return text;
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA)
            return std::nullopt;
        const qsizetype room = qsizetype(std::size(part)) - 1; // less the NUL
        // A text of 600 characters comes in three parts: the indicators tell 600, 345 and 90 units
        // left, of which 255, 255 and 90 are taken.
        const qsizetype got = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > room
            ? room
            : indicator / qsizetype(sizeof(SQLWCHAR));
        text += QStringView(reinterpret_cast<const char16_t *>(part), got);
        if (rc == SQL_SUCCESS)
            return text;
    }
}

// The pointer leads into cells_ or whole_ and holds only until they are next filled. An overflowed
// row must go through readWhole() first, or its indicator is no length of what the cell holds.
OdbcBoundColumn::Cell OdbcBoundColumn::cell(SQLULEN row) const
{
    if (row == wholeRow_)
        return {whole_.data(), wholeIndicator_};
    const SQLLEN n = indicators_[row];
    const char *data = cells_.data() + std::size_t(cellBytes_) * row;
    if (n == SQL_NULL_DATA)
        return {data, SQL_NULL_DATA};
    // A time's text as the session reads it: up to the NUL in the buffer.
    if (kind_ == Kind::TimeText)
        return {data, SQLLEN(qstrnlen(data, std::size_t(cellBytes_)))};
    return {data, n};
}

void OdbcBoundColumn::appendText(RowStore &store, int column, const Cell &c)
{
    const QStringView text(reinterpret_cast<const char16_t *>(c.data), c.indicator / qsizetype(sizeof(SQLWCHAR)));
    const qsizetype need = toUtf8_.requiredSpace(text.size());
    // The buffer is kept between cells and only grows; its old content need not survive, as each
    // text is written from the start.
    if (need > utf8Size_) {
        utf8Size_ = std::max(need, qsizetype(4096));
        utf8_.reset(new char[std::size_t(utf8Size_)]);
    }
    const char *end = toUtf8_.appendToBuffer(utf8_.get(), text);
    store.appendText(column, utf8_.get(), std::size_t(end - utf8_.get()));
}

void OdbcBoundColumn::appendDecimal(RowFill &fill, int column, const Cell &c)
{
    // As RowFill reads Qt's text of an exact decimal, without a QString
    // for the usual lengths.
    if (fill.appendDecimalText(column, c.data, std::size_t(c.indicator)))
        return;
    RowStore &store = fill.store();
    std::optional<Decimal> d;
    if (c.indicator <= kDecimalChars) {
        char16_t wide[kDecimalChars];
        for (SQLLEN i = 0; i < c.indicator; ++i)
            wide[i] = char16_t(static_cast<unsigned char>(c.data[i]));
        // Latin digits and signs widen one byte to one unit, so the stack buffer serves up to 64
        // characters.
        d = Decimal::fromString(QStringView(wide, c.indicator));
    } else {
        d = Decimal::fromString(QString::fromLatin1(c.data, c.indicator));
    }
    if (!d) { // NaN: kept as the driver's text
        store.append(column, QString::fromUtf8(c.data, c.indicator));
        return;
    }
    // A negative scale leaves the value as it was written, and so does a rescaling that gives no
    // result.
    if (const int scale = fill.scale(column); scale >= 0 && d->scale() != scale)
        if (auto r = d->rescaled(scale))
            d = r;
    // Compared at 128 bits, because narrowing first would wrap a large mantissa into a wrong
    // number. What does not fit goes in as a Decimal in a QVariant.
    const __int128 m = d->mantissa();
    if (d->isCompact() && d->scale() <= Decimal::MaxDigits && m >= INT64_MIN && m <= INT64_MAX
        && store.appendDecimal(column, std::int64_t(m), d->scale()))
        return;
    store.append(column, QVariant::fromValue(*d));
}

// Returning false sends the cell through variant() in append(), so any text not read to its very
// end keeps its remaining digits or zone for that path.
bool OdbcBoundColumn::appendTime(RowStore &store, int column, const Cell &c)
{
    // "hh:mm:ss[.zzz]" and "yyyy-MM-dd hh:mm:ss[.zzz]" (a space or a T):
    // what Qt's ISO reading takes to the millisecond.
    const TFieldType type = store.columnType(column);
    value_text::Cursor<char> text = value_text::cursor(c.data, std::size_t(c.indicator));
    value_text::Clock clock;
    if (qtType_.id() == QMetaType::QTime) {
        if (type != ftTime || !value_text::readMillisecondClock(text, clock) || !text.atEnd())
            return false;
        store.appendInt(column, clock.msecsOfDay());
        return true;
    }
    std::int64_t julian;
    if (type != ftDateTime || !value_text::readIsoDate(text, julian) || !(text.skip(' ') || text.skip('T'))
        || !value_text::readMillisecondClock(text, clock) || !text.atEnd())
        return false;
    // 2020-01-15 10:00 is day 18276 since 1970, so the wall clock gives 18276 * 86400000 +
    // 36000000 = 1579082400000. Near a change of offset the converter gives none, and the value
    // takes the slower path.
    const std::optional<std::int64_t> epoch =
        localTime_.toEpoch((julian - value_text::kEpochJulianDay) * value_text::kMsecsPerDay + clock.msecsOfDay());
    return epoch && store.appendDateTime(column, *epoch, Qt::LocalTime);
}

// Each case either stores the value and returns, or breaks out before storing to reach the
// fallback at the end, so the column gets one value per row.
void OdbcBoundColumn::append(RowFill &fill, int column, SQLULEN row)
{
    RowStore &store = fill.store();
    const Cell c = cell(row);
    if (c.indicator == SQL_NULL_DATA) {
        store.appendNull(column);
        return;
    }
    const TFieldType type = store.columnType(column);
    switch (kind_) {
    case Kind::Integer: {
        std::int64_t v;
        // Copied out because the cells are plain bytes, with no promise of alignment for the type.
        std::memcpy(&v, c.data, sizeof v);
        if (!isWholeNumberColumn(type))
            break;
        store.appendInt(column, v);
        return;
    }
    case Kind::Unsigned: {
        std::uint64_t v;
        std::memcpy(&v, c.data, sizeof v);
        // A value above INT64_MAX would turn negative in the store's signed integer, so it goes on
        // as an unsigned QVariant.
        if (!isWholeNumberColumn(type) || v > std::uint64_t(INT64_MAX))
            break;
        store.appendInt(column, std::int64_t(v));
        return;
    }
    case Kind::Double:
        if (type != ftFloat)
            break;
        double v;
        std::memcpy(&v, c.data, sizeof v);
        store.appendDouble(column, v);
        return;
    case Kind::DoubleText: {
        double v;
        // Text that is no number fails here and reaches the store as a string by way of variant().
        if (type != ftFloat || !value_text::readDouble(c.data, std::size_t(c.indicator), v, true))
            break;
        store.appendDouble(column, v);
        return;
    }
    case Kind::DecimalText:
        appendDecimal(fill, column, c);
        return;
    case Kind::Date:
        if (type != ftDate)
            break;
        SQL_DATE_STRUCT date;
        std::memcpy(&date, c.data, sizeof date);
        store.appendInt(column, QDate(date.year, date.month, date.day).toJulianDay());
        return;
    case Kind::TimeText:
        if (appendTime(store, column, c))
            return;
        break;
    case Kind::Text:
        if (type != ftWideString)
            break;
        appendText(store, column, c);
        return;
    case Kind::Utf8Text:
        if (type != ftWideString)
            break;
        // Already UTF-8, so unlike Kind::Text it needs no conversion.
        store.appendText(column, c.data, std::size_t(c.indicator));
        return;
    case Kind::Binary:
        if (type != ftBlob)
            break;
        store.appendText(column, c.data, std::size_t(c.indicator));
        return;
    }
    fill.append(column, variant(row));
}

QVariant OdbcBoundColumn::variant(SQLULEN row) const
{
    const Cell c = cell(row);
    // A NULL keeps the column's Qt type, so it is a null int or null string rather than an untyped
    // QVariant.
    if (c.indicator == SQL_NULL_DATA)
        return QVariant(qtType_);
    switch (kind_) {
    case Kind::Integer: {
        std::int64_t v;
        std::memcpy(&v, c.data, sizeof v);
        // Int and UInt keep their own type; the smaller integers come out as qlonglong too.
        switch (qtType_.id()) {
        case QMetaType::Int: return int(v);
        case QMetaType::UInt: return uint(v);
        default: return qlonglong(v);
        }
    }
    case Kind::Unsigned: {
        std::uint64_t v;
        std::memcpy(&v, c.data, sizeof v);
        return qulonglong(v);
    }
    case Kind::Double: {
        double v;
        std::memcpy(&v, c.data, sizeof v);
        return v;
    }
    case Kind::DoubleText: {
        double v;
        if (value_text::readDouble(c.data, std::size_t(c.indicator), v, true))
            return v;
        return QString::fromUtf8(c.data, c.indicator); // a text in a REAL column
    }
    case Kind::DecimalText: return QString::fromUtf8(c.data, c.indicator);
    case Kind::Date: {
        SQL_DATE_STRUCT date;
        std::memcpy(&date, c.data, sizeof date);
        return QDate(date.year, date.month, date.day);
    }
    case Kind::TimeText: return odbcTimeValue(QString::fromLatin1(c.data, c.indicator), qtType_);
    case Kind::Text:
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(c.data), c.indicator / qsizetype(sizeof(SQLWCHAR)));
    case Kind::Utf8Text: return QString::fromUtf8(c.data, c.indicator);
    case Kind::Binary: return QByteArray(c.data, c.indicator);
    }
    return {};
}

} // namespace vettrel
