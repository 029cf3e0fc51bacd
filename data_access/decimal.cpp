/*
 * Keeps a number in one of two forms: a 128-bit mantissa while its magnitude has at most 38
 * digits, and a digit string beyond that. Parsing and rescaling try the mantissa first and fall
 * back on digit strings, which fromMagnitude() strips of leading zeros, checks against the limits
 * and stores in whichever form fits. An empty digit string stands for zero, and a non-empty
 * digits_ marks the long form, so a value that fits the mantissa must not be left in digits_.
 */
#include "data_access/decimal.h"
#include <charconv>
#include <cmath>
#include <limits>

namespace vettrel {

namespace {
// n must not exceed 38: 10^38 still fits a signed 128-bit integer, 10^39 overflows it.
constexpr __int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}
constexpr __int128 Limit = pow10(Decimal::MaxDigits); // exclusive bound of a compact mantissa
// 131072 + 16383 = 147455, the longest run of digits that can satisfy both limits at once.
constexpr qint64 MaxSignificant = qint64(Decimal::MaxWholeDigits) + Decimal::MaxScale;

// Negates in unsigned arithmetic, where even the most negative __int128 has a defined result.
unsigned __int128 magnitudeOf(__int128 m) { return m < 0 ? -static_cast<unsigned __int128>(m) : m; }

// Writes the digits of u at the end of buf; returns where they begin.
int digitsInto(char (&buf)[40], unsigned __int128 u)
{
    // Filled from the back, since division yields the last digit first. The largest unsigned value
    // has 39 digits, so 40 places suffice; zero writes nothing and gives an empty run.
    int p = int(sizeof buf);
    for (; u != 0; u /= 10)
        buf[--p] = char('0' + int(u % 10));
    return p;
}

QByteArray digitsOf(unsigned __int128 u)
{
    char buf[40];
    const int p = digitsInto(buf, u);
    return QByteArray(buf + p, int(sizeof buf) - p);
}

// Adds one to a magnitude's last digit.
void increment(QByteArray &digits)
{
    // Carries leftwards through nines: "1299" becomes "1300". When the carry runs off the front,
    // "99" turns to "00" and then "100"; an empty string becomes "1".
    for (qsizetype k = digits.size() - 1; k >= 0; --k) {
        if (digits[k] != '9') {
            ++digits[k];
            return;
        }
        digits[k] = '0';
    }
    digits.prepend('1');
}
}

Decimal::Decimal(__int128 mantissa, int scale) : mantissa_(mantissa), scale_(scale)
{
    Q_ASSERT(scale >= 0 && scale <= MaxScale);
    if (mantissa >= Limit || mantissa <= -Limit) { // 39 digits
        negative_ = mantissa < 0;
        digits_ = digitsOf(magnitudeOf(mantissa));
        // isCompact() goes by digits_ alone; the mantissa is zeroed because mantissa() promises 0
        // for the long form.
        mantissa_ = 0;
    }
}

QByteArray Decimal::magnitude() const
{
    if (!isCompact())
        return digits_;
    return digitsOf(magnitudeOf(mantissa_));
}

std::optional<Decimal> Decimal::fromMagnitude(bool negative, QByteArray digits, qint64 scale)
{
    // Without leading zeros the size is the true digit count, which the limit checks and compare()
    // rely on.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.remove(0, lead);
    // A negative scale becomes trailing zeros: "12" at scale -3 turns into "12000" at scale 0. The
    // size is checked before appending, so a large exponent is refused without allocating its
    // zeros.
    if (scale < 0) {
        if (!digits.isEmpty()) {
            if (digits.size() - scale > MaxWholeDigits)
                return std::nullopt;
            digits.append(QByteArray(qsizetype(-scale), '0'));
        }
        scale = 0;
    }
    // Size less scale is the number of whole digits; it is negative for 0.05, held as "5" at scale
    // 2.
    if (scale > MaxScale || digits.size() - scale > MaxWholeDigits)
        return std::nullopt;
    Decimal d;
    d.scale_ = int(scale);
    // A value that fits must go back to the mantissa, where a negative zero also loses its sign.
    if (digits.size() <= MaxDigits) {
        __int128 m = 0;
        for (char c : std::as_const(digits))
            m = m * 10 + (c - '0');
        d.mantissa_ = negative ? -m : m;
    } else {
        d.negative_ = negative;
        d.digits_ = std::move(digits);
    }
    return d;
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
    // The significant digits go into the mantissa while they fit, and only
    // past that into a digit string: most values allocate nothing.
    __int128 m = 0;
    qsizetype count = 0;
    QByteArray digits;
    qint64 scale = 0;
    bool any = false, point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        any = true;
        if (point)
            ++scale;
        // Leading zeros are not significant but have already counted towards the scale: "0.05"
        // ends with m = 5, count = 1 and scale = 2.
        if (count == 0 && c == u'0')
            continue;
        if (++count > MaxSignificant)
            return std::nullopt;
        if (count <= MaxDigits) {
            m = m * 10 + (c - u'0');
            continue;
        }
        // On the 39th digit the 38 gathered in m are written out once, and later digits are
        // appended to them.
        if (count == MaxDigits + 1)
            digits = digitsOf(magnitudeOf(m));
        digits.append(char(c));
    }
    // Refuses text with no digit at all, such as "", "-" or ".".
    if (!any)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        while (j < n && !text[j].isSpace())
            ++j;
        bool ok = false;
        // An exponent without digits, as in "1e", fails here. "1.5e3" has scale 1 - 3 = -2, which
        // fromMagnitude() expands from "15" to "1500".
        const qint64 exp = text.sliced(i + 1, j - i - 1).toLongLong(&ok);
        // Bounded so that the scale cannot overflow; the limits refuse the rest.
        if (!ok || exp > 2 * MaxSignificant || exp < -2 * MaxSignificant)
            return std::nullopt;
        scale -= exp;
        i = j;
    }
    while (i < n && text[i].isSpace())
        ++i;
    if (i != n)
        return std::nullopt;
    if (count <= MaxDigits) {
        if (scale >= 0 && scale <= MaxScale)
            return Decimal(negative ? -m : m, int(scale));
        // The digits fit but the scale does not, for instance after an exponent, so
        // fromMagnitude() has to settle it.
        digits = digitsOf(magnitudeOf(m));
    }
    return fromMagnitude(negative, std::move(digits), scale);
}

std::optional<Decimal> Decimal::rescaled(int scale) const
{
    if (scale < 0 || scale > MaxScale)
        return std::nullopt;
    if (isCompact()) {
        if (scale >= scale_) {
            const int up = scale - scale_;
            __int128 m;
            // The bound on up comes first because pow10() would overflow past 38. A product too
            // large for the compact form falls through to the digit string below.
            if (up <= MaxDigits && !__builtin_mul_overflow(mantissa_, pow10(up), &m) && m < Limit && m > -Limit)
                return Decimal(m, scale);
        } else {
            const int down = scale_ - scale;
            // A non-zero mantissa has at most 38 digits, so dropping more than that must lose one
            // of them; only zero survives.
            if (down > MaxDigits)
                return mantissa_ == 0 ? std::optional(Decimal(0, scale)) : std::nullopt;
            const __int128 f = pow10(down);
            // 12.30 is 1230 at scale 2: to scale 1, 1230 % 10 is 0 and gives 123; to scale 0, 1230
            // % 100 is 30 and is refused.
            if (mantissa_ % f != 0)
                return std::nullopt;
            return Decimal(mantissa_ / f, scale);
        }
    }
    QByteArray m = magnitude();
    if (scale >= scale_) {
        m.append(QByteArray(scale - scale_, '0'));
        return fromMagnitude(negative(), std::move(m), scale);
    }
    // Only the long form gets here, as the compact one has returned above. The clamp keeps the
    // scan inside the string when more places go than there are digits.
    const qsizetype drop = std::min<qsizetype>(scale_ - scale, m.size());
    for (qsizetype k = m.size() - drop; k < m.size(); ++k)
        if (m[k] != '0')
            return std::nullopt;
    m.chop(drop);
    return fromMagnitude(negative(), std::move(m), scale);
}

std::optional<Decimal> Decimal::rounded(int scale) const
{
    if (scale < 0 || scale > MaxScale)
        return std::nullopt;
    if (scale >= scale_)
        return rescaled(scale);
    QByteArray m = magnitude();
    const qsizetype drop = scale_ - scale;
    // The first dropped digit decides: 12.345 to scale 2 drops '5', so "1234" becomes "1235". With
    // 0.05 to scale 0, two places go but only one digit exists, so the first dropped place is an
    // implied zero and the result is 0.
    const bool up = drop <= m.size() && m[m.size() - drop] >= '5';
    m.chop(std::min(drop, m.size()));
    if (up)
        increment(m);
    // Rounding up can add a whole digit, so the limits are checked again here.
    return fromMagnitude(negative(), std::move(m), scale);
}

namespace {
// "-12.30" from the digits of |value| × 10^scale.
QString formatted(bool negative, const char *digits, qsizetype size, int scale)
{
    QString out;
    out.reserve(size + scale + 3);
    // Zero has no digits and therefore gets no minus sign.
    if (negative && size > 0)
        out.append(u'-');
    // For "5" at scale 2, whole is -1: the text is "0", the point, one filler zero and then "5",
    // giving "0.05".
    const qsizetype whole = size - scale;
    out.append(whole > 0 ? QLatin1String(digits, whole) : QLatin1String("0"));
    if (scale > 0) {
        out.append(u'.');
        if (whole < 0)
            out.append(QString(-whole, u'0'));
        const qsizetype from = std::max<qsizetype>(whole, 0);
        out.append(QLatin1String(digits + from, size - from));
    }
    return out;
}
}

QString Decimal::toString() const
{
    if (!isCompact())
        return formatted(negative_, digits_.constData(), digits_.size(), scale_);
    // The compact form's digits on the stack: grids show many of them.
    char buf[40];
    const int p = digitsInto(buf, magnitudeOf(mantissa_));
    return formatted(mantissa_ < 0, buf + p, int(sizeof buf) - p, scale_);
}

double Decimal::toDouble() const
{
    const QByteArray m = magnitude();
    if (m.isEmpty())
        return 0;
    // The digits with an exponent, read by the correctly rounding parser.
    const QByteArray text = m + 'e' + QByteArray::number(-qint64(scale_));
    double v = 0;
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), v);
    (void)end;
    // from_chars leaves v unset by the number when it is out of range, so the place of the leading
    // digit tells too large (infinity) from too small (zero).
    if (ec == std::errc::result_out_of_range)
        v = m.size() - scale_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative() ? -v : v;
}

// -1, 0 or 1 as a is below, equal to or above b.
int compare(const Decimal &a, const Decimal &b)
{
    // At equal scales the mantissas order the values directly, with no digit strings to build.
    if (a.isCompact() && b.isCompact() && a.scale_ == b.scale_)
        return a.mantissa_ < b.mantissa_ ? -1 : a.mantissa_ > b.mantissa_ ? 1 : 0;
    const QByteArray ma = a.magnitude(), mb = b.magnitude();
    // Zero counts as unsigned, so it is not sorted below another zero.
    const bool na = a.negative() && !ma.isEmpty(), nb = b.negative() && !mb.isEmpty();
    if (na != nb)
        return na ? -1 : 1;
    int magnitude = 0;
    // Zero has no leading digit whose place could be compared, so it is settled first.
    if (ma.isEmpty() || mb.isEmpty()) {
        magnitude = ma.isEmpty() == mb.isEmpty() ? 0 : ma.isEmpty() ? -1 : 1;
    } else if (const qint64 ea = ma.size() - qint64(a.scale_), eb = mb.size() - qint64(b.scale_); ea != eb) {
        // 1.5 is "15" at scale 1, place 1; 12 is "12" at scale 0, place 2, so 1.5 is the smaller.
        magnitude = ea < eb ? -1 : 1; // the leading digit's place
    } else {
        // Same place: digit by digit, the shorter padded with zeros.
        const qsizetype n = std::max(ma.size(), mb.size());
        for (qsizetype k = 0; k < n && magnitude == 0; ++k) {
            // The padding makes 1.5 ("15") equal to 1.50 ("150").
            const char da = k < ma.size() ? ma[k] : '0', db = k < mb.size() ? mb[k] : '0';
            magnitude = da < db ? -1 : da > db ? 1 : 0;
        }
    }
    // Both signs agree by now; among negatives the larger magnitude is the lesser value.
    return na ? -magnitude : magnitude;
}

bool operator==(const Decimal &a, const Decimal &b) { return compare(a, b) == 0; }

bool operator<(const Decimal &a, const Decimal &b) { return compare(a, b) < 0; }

void Decimal::registerMetaType()
{
    // The static's initialiser runs once, so repeated calls do not register the converters again.
    static const bool done = [] {
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        return true;
    }();
    (void)done;
}

} // namespace vettrel
