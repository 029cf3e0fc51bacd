#include "data_access/providers/row_fill.h"
#include <QLocale>
#include <cmath>

namespace vettrel {

namespace {
// The mantissa of `v` at `scale` when SQLite's own text of the number (15
// significant digits) would read back as exactly that: the integer
// m = v × 10^scale has at most 15 digits and m / 10^scale is v again. Any
// decimal of at most 15 digits survives the trip through a double, so the
// text is that decimal; everything else goes the text way.
bool scaledMantissa(double v, int scale, std::int64_t &mantissa)
{
    static constexpr double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
    if (scale < 0 || scale > 14)
        return false;
    const double m = std::nearbyint(v * pow10[scale]);
    if (!(std::fabs(m) < 1e15) || m / pow10[scale] != v)
        return false;
    mantissa = std::int64_t(m);
    return true;
}

// The blanks QChar::isSpace() finds in ASCII.
bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                   10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                   1000000000000000, 10000000000000000, 100000000000000000, 1000000000000000000};
constexpr int kMaxFastDigits = 18; // any 18 digits fit an int64

// [blanks][+|-]digits[.digits][blanks] as Decimal::fromString() reads it,
// then brought to `want` digits after the point (-1: as written) when that
// is exact; false for anything the fast path leaves to Decimal.
bool readDecimalBytes(const char *p, const char *end, int want, std::int64_t &mantissa, int &scale)
{
    const auto isDigit = [&p, end] { return p != end && unsigned(std::uint8_t(*p)) - '0' < 10; };
    while (p != end && isAsciiSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    // Unsigned, so that a text of too many digits wraps before it is refused.
    std::uint64_t m = 0;
    const char *const whole = p;
    while (p != end && *p == '0')
        ++p;
    const char *significantFrom = p;
    while (isDigit())
        m = m * 10 + unsigned(*p++ - '0');
    bool any = p != whole;
    int significant = int(p - significantFrom), fraction = 0;
    if (p != end && *p == '.') {
        const char *const point = ++p;
        if (significant == 0) // zeros after the point before the first digit that counts
            while (p != end && *p == '0')
                ++p;
        significantFrom = p;
        while (isDigit())
            m = m * 10 + unsigned(*p++ - '0');
        significant += int(p - significantFrom);
        fraction = int(p - point);
        any = any || fraction > 0;
    }
    while (p != end && isAsciiSpace(*p))
        ++p;
    if (!any || p != end || significant > kMaxFastDigits || fraction > kMaxFastDigits)
        return false;
    auto value = std::int64_t(m);
    if (want >= 0 && want != fraction) {
        if (want > fraction) {
            if (want - fraction > kMaxFastDigits || __builtin_mul_overflow(value, kPow10[want - fraction], &value))
                return false;
        } else {
            if (value % kPow10[fraction - want] != 0)
                return false;
            value /= kPow10[fraction - want];
        }
        fraction = want;
    }
    mantissa = negative ? -value : value;
    scale = fraction;
    return true;
}
} // namespace

std::optional<Decimal> decimalOf(const QVariant &v, int scale)
{
    std::optional<Decimal> d;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        d = Decimal::fromString(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
        break;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
        d = Decimal(v.toLongLong(), 0);
        break;
    default:
        if (v.typeId() == qMetaTypeId<Decimal>())
            d = v.value<Decimal>();
        else
            d = Decimal::fromString(v.toString());
    }
    if (d && scale >= 0 && d->scale() != scale)
        if (auto r = d->rescaled(scale))
            d = r;
    return d;
}

void RowFill::append(int column, const QVariant &value)
{
    if (store_.columnType(column) == ftBCD && !value.isNull()) {
        if (auto d = decimalOf(value, columns_[column].scale)) {
            store_.append(column, QVariant::fromValue(*d));
            return;
        }
    }
    store_.append(column, value);
}

bool RowFill::appendDecimalText(int column, const char *text, std::size_t size)
{
    std::int64_t m;
    int scale;
    return readDecimalBytes(text, text + size, columns_[column].scale, m, scale) && store_.appendDecimal(column, m, scale);
}

bool RowFill::appendExactDecimal(int column, double v)
{
    const int scale = columns_[column].scale;
    std::int64_t m;
    return scaledMantissa(v, scale, m) && store_.appendDecimal(column, m, scale);
}

} // namespace vettrel
