#include "data_access/providers/row_fill.h"
#include "data_access/value_text.h"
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
    return value_text::readDecimalMantissa(text, size, columns_[column].scale, m, scale)
        && store_.appendDecimal(column, m, scale);
}

bool RowFill::appendExactDecimal(int column, double v)
{
    const int scale = columns_[column].scale;
    std::int64_t m;
    return scaledMantissa(v, scale, m) && store_.appendDecimal(column, m, scale);
}

} // namespace vettrel
