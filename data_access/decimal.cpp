#include "data_access/decimal.h"
#include <cmath>

namespace {
constexpr __int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}
const __int128 Limit = pow10(Decimal::MaxDigits); // exclusive bound of the mantissa

// Brings both to the larger scale; false when that overflows.
bool align(const Decimal &a, const Decimal &b, __int128 &ma, __int128 &mb)
{
    const int s = std::max(a.scale(), b.scale());
    auto ra = a.rescaled(s), rb = b.rescaled(s);
    if (!ra || !rb)
        return false;
    ma = ra->mantissa();
    mb = rb->mantissa();
    return true;
}
}

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    __int128 m = 0;
    int digits = 0, scale = 0;
    bool any = false, point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > u'9')
            break;
        any = true;
        if (digits > 0 || c != u'0')
            ++digits;
        if (digits > MaxDigits)
            return std::nullopt;
        m = m * 10 + (c.unicode() - u'0');
        if (point)
            ++scale;
    }
    if (!any)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        bool ok = false;
        qsizetype j = i + 1;
        while (j < n && !text[j].isSpace())
            ++j;
        const int exp = text.mid(i + 1, j - i - 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        scale -= exp;
        i = j;
        if (scale < 0) {
            if (digits - scale > MaxDigits)
                return std::nullopt;
            m *= pow10(-scale);
            scale = 0;
        }
        if (scale > MaxDigits)
            return std::nullopt;
    }
    while (i < n && text[i].isSpace())
        ++i;
    if (i != n)
        return std::nullopt;
    return Decimal(negative ? -m : m, scale);
}

std::optional<Decimal> Decimal::rounded(int scale) const
{
    if (scale < 0 || scale >= scale_)
        return rescaled(scale);
    const __int128 f = pow10(scale_ - scale);
    __int128 m = mantissa_ / f;
    const __int128 rest = mantissa_ % f;
    if (2 * (rest < 0 ? -rest : rest) >= f)
        m += mantissa_ < 0 ? -1 : 1;
    if (m >= Limit || m <= -Limit)
        return std::nullopt;
    return Decimal(m, scale);
}

std::optional<Decimal> Decimal::rescaled(int scale) const
{
    if (scale < 0 || scale > MaxDigits)
        return std::nullopt;
    if (scale >= scale_) {
        const __int128 f = pow10(scale - scale_);
        const __int128 m = mantissa_ * f;
        if (m / f != mantissa_ || m >= Limit || m <= -Limit)
            return std::nullopt;
        return Decimal(m, scale);
    }
    const __int128 f = pow10(scale_ - scale);
    if (mantissa_ % f != 0)
        return std::nullopt;
    return Decimal(mantissa_ / f, scale);
}

QString Decimal::toString() const
{
    unsigned __int128 u = mantissa_ < 0 ? -static_cast<unsigned __int128>(mantissa_) : mantissa_;
    char buf[64];
    int p = sizeof buf;
    int written = 0;
    do {
        buf[--p] = char('0' + int(u % 10));
        u /= 10;
        if (++written == scale_)
            buf[--p] = '.';
    } while (u != 0 || written < scale_);
    if (buf[p] == '.')
        buf[--p] = '0';
    if (mantissa_ < 0)
        buf[--p] = '-';
    return QString::fromLatin1(buf + p, int(sizeof buf) - p);
}

double Decimal::toDouble() const
{
    // Through the text so that the result is the double nearest the value.
    return toString().toDouble();
}

bool operator==(const Decimal &a, const Decimal &b)
{
    __int128 ma, mb;
    return align(a, b, ma, mb) ? ma == mb : false;
}

bool operator<(const Decimal &a, const Decimal &b)
{
    __int128 ma, mb;
    return align(a, b, ma, mb) ? ma < mb : a.toDouble() < b.toDouble();
}

void Decimal::registerMetaType()
{
    static const bool done = [] {
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        return true;
    }();
    (void)done;
}
