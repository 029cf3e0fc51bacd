#pragma once
// Dates, times and exact decimals read from text, for every reader of
// values: the row cursors (bytes as the engine wrote them) and the filter
// (UTF-16 as the user typed it). Each reader is a template over the
// character type and inline, so a cursor's per-cell loop reads without a
// call, a QVariant or a copy; what a reader does not take goes the slow way
// (Qt's own parse) in its caller.
#include <QChar>
#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>
#include <cstdint>

namespace vettrel {

namespace value_text {

constexpr std::int64_t kEpochJulianDay = 2440588;
constexpr std::int64_t kMsecsPerDay = 86400000;

inline bool isDigit(char c) { return unsigned(std::uint8_t(c)) - '0' < 10; }
inline bool isDigit(char16_t c) { return unsigned(c) - u'0' < 10; }
inline bool isDigit(QChar c) { return isDigit(c.unicode()); }
inline int digitOf(char c) { return int(std::uint8_t(c)) - '0'; }
inline int digitOf(char16_t c) { return int(c) - u'0'; }
inline int digitOf(QChar c) { return digitOf(c.unicode()); }
// Bytes are blank in ASCII only: a multi-byte blank is for the slow way.
inline bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isBlank(char16_t c) { return QChar::isSpace(c); }
inline bool isBlank(QChar c) { return c.isSpace(); }
inline bool is(char c, char ascii) { return c == ascii; }
inline bool is(char16_t c, char ascii) { return c == char16_t(ascii); }
inline bool is(QChar c, char ascii) { return c.unicode() == char16_t(ascii); }

// A position in a text and its end; the readers below advance it past
// what they read, and leave it anywhere when they refuse.
template <class C>
struct Cursor {
    const C *p;
    const C *end;

    bool atEnd() const { return p == end; }
    bool peek(char c) const { return p != end && is(*p, c); }
    bool skip(char c)
    {
        if (!peek(c))
            return false;
        ++p;
        return true;
    }
    void skipBlanks()
    {
        while (p != end && isBlank(*p))
            ++p;
    }
    // minDigits to maxDigits digits; false on fewer, or on more than maxDigits.
    bool number(int minDigits, int maxDigits, int &value)
    {
        value = 0;
        int n = 0;
        for (; p != end && isDigit(*p); ++p) {
            if (++n > maxDigits)
                return false;
            value = value * 10 + digitOf(*p);
        }
        return n >= minDigits;
    }
};

template <class C>
Cursor<C> cursor(const C *p, std::size_t size) { return {p, p + size}; }

inline bool isLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// A day of the Gregorian calendar, years 1 to 9999 (what four digits hold).
inline bool isValidDate(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
        && day <= kDays[month - 1] + (month == 2 && isLeap(year));
}

// Its Julian day number, as QDate::toJulianDay() gives it, in whole numbers.
inline std::int64_t julianDay(int year, int month, int day)
{
    const int a = month <= 2, y = year + 4800 - a, m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * std::int64_t(y) + y / 4 - y / 100 + y / 400 - 32045;
}

// "yyyy-MM-dd" exactly (four, two and two digits): the ISO form every
// engine writes. BC, infinity and years past 9999 are refused.
template <class C>
bool readIsoDate(Cursor<C> &c, std::int64_t &julian)
{
    int y, m, d;
    if (!c.number(4, 4, y) || !c.skip('-') || !c.number(2, 2, m) || !c.skip('-') || !c.number(2, 2, d)
        || !isValidDate(y, m, d))
        return false;
    julian = julianDay(y, m, d);
    return true;
}

// A time of day read by readClock: hh:mm[:ss[.fraction]].
struct Clock {
    int hour = 0, minute = 0, second = 0;
    int msec = 0;           // the fraction's first three digits
    int fractionDigits = 0; // digits after the point (0: none written)
    bool hasSeconds = false;
    bool subMillisecond = false; // a digit past the third is not zero

    std::int64_t msecsOfDay() const { return ((hour * 60 + minute) * 60 + second) * 1000 + msec; }
};

// ":mm[:ss[.digits]]" after `hours` already read; minutes and seconds are
// two digits, the fraction at least one. A time of day: below 24:00.
template <class C>
bool readClockRest(Cursor<C> &c, int hours, Clock &out)
{
    out = Clock();
    out.hour = hours;
    if (!c.skip(':') || !c.number(2, 2, out.minute))
        return false;
    if (c.skip(':')) {
        if (!c.number(2, 2, out.second))
            return false;
        out.hasSeconds = true;
        if (c.skip('.')) {
            for (; !c.atEnd() && isDigit(*c.p); ++c.p) {
                const int d = digitOf(*c.p);
                if (out.fractionDigits < 3)
                    out.msec = out.msec * 10 + d;
                else if (d != 0)
                    out.subMillisecond = true;
                ++out.fractionDigits;
            }
            if (out.fractionDigits == 0)
                return false;
            for (int i = out.fractionDigits; i < 3; ++i)
                out.msec *= 10;
        }
    }
    return out.hour < 24 && out.minute < 60 && out.second < 60;
}

// "hh:mm:ss" with a fraction of at most three digits or none: a time Qt's
// QTime holds exactly. Longer fractions are the caller's to keep as text.
template <class C>
bool readMillisecondClock(Cursor<C> &c, Clock &out)
{
    int h;
    return c.number(2, 2, h) && readClockRest(c, h, out) && out.hasSeconds && out.fractionDigits <= 3;
}

// A zone as PostgreSQL writes it: +hh, +hh:mm or +hh:mm:ss (or -); seconds east.
template <class C>
bool readZone(Cursor<C> &c, int &seconds)
{
    if (c.atEnd() || !(is(*c.p, '+') || is(*c.p, '-')))
        return false;
    const int sign = is(*c.p++, '-') ? -1 : 1;
    int h, m = 0, s = 0;
    if (!c.number(2, 2, h))
        return false;
    if (c.skip(':') && (!c.number(2, 2, m) || (c.skip(':') && !c.number(2, 2, s))))
        return false;
    seconds = sign * (h * 3600 + m * 60 + s);
    return true;
}

// [blanks][+|-]digits[.digits][blanks], ".5" and "5." too; no exponent.
// The digits as written: `whole` keeps its leading zeros, `fraction` its
// trailing ones.
template <class C>
struct DecimalSpan {
    bool negative = false;
    const C *whole = nullptr;
    std::size_t wholeSize = 0;
    const C *fraction = nullptr;
    std::size_t fractionSize = 0;
};

template <class C>
bool readDecimal(Cursor<C> &c, DecimalSpan<C> &out)
{
    out = DecimalSpan<C>();
    c.skipBlanks();
    if (!c.atEnd() && (is(*c.p, '-') || is(*c.p, '+')))
        out.negative = is(*c.p++, '-');
    out.whole = c.p;
    while (!c.atEnd() && isDigit(*c.p))
        ++c.p;
    out.wholeSize = std::size_t(c.p - out.whole);
    out.fraction = c.p;
    if (c.skip('.')) {
        out.fraction = c.p;
        while (!c.atEnd() && isDigit(*c.p))
            ++c.p;
        out.fractionSize = std::size_t(c.p - out.fraction);
    }
    c.skipBlanks();
    return (out.wholeSize > 0 || out.fractionSize > 0) && c.atEnd();
}

constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                   10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                   1000000000000000, 10000000000000000, 100000000000000000, 1000000000000000000};
// Any 18 digits fit an int64.
constexpr int kMaxMantissaDigits = 18;

// The span as mantissa × 10^-scale, brought to `wantScale` digits after the
// point (-1: as written) when that is exact; false past 18 significant
// digits, 18 fraction digits, or an inexact rescale.
template <class C>
bool mantissaOf(const DecimalSpan<C> &d, int wantScale, std::int64_t &mantissa, int &scale)
{
    if (d.fractionSize > std::size_t(kMaxMantissaDigits))
        return false;
    std::uint64_t m = 0;
    int significant = 0;
    const auto add = [&](const C *p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const int digit = digitOf(p[i]);
            if (significant > 0 || digit != 0)
                ++significant;
            m = m * 10 + unsigned(digit); // wraps past 19 digits, refused below
        }
    };
    add(d.whole, d.wholeSize);
    add(d.fraction, d.fractionSize);
    if (significant > kMaxMantissaDigits)
        return false;
    auto value = std::int64_t(m);
    int fraction = int(d.fractionSize);
    if (wantScale >= 0 && wantScale != fraction) {
        if (wantScale > fraction) {
            if (wantScale - fraction > kMaxMantissaDigits
                || __builtin_mul_overflow(value, kPow10[wantScale - fraction], &value))
                return false;
        } else {
            if (value % kPow10[fraction - wantScale] != 0)
                return false;
            value /= kPow10[fraction - wantScale];
        }
        fraction = wantScale;
    }
    mantissa = d.negative ? -value : value;
    scale = fraction;
    return true;
}

// A whole text as an exact decimal mantissa (see readDecimal, mantissaOf).
template <class C>
bool readDecimalMantissa(const C *p, std::size_t size, int wantScale, std::int64_t &mantissa, int &scale)
{
    Cursor<C> c = cursor(p, size);
    DecimalSpan<C> d;
    return readDecimal(c, d) && mantissaOf(d, wantScale, mantissa, scale);
}

// A double as the engines write it: digits with or without an exponent,
// Infinity, -Infinity, NaN (any case, "inf" too), nothing around it. With
// `finiteStaysFinite` a finite text past the largest double is the largest
// double: a driver that writes doubles with 15 digits rounds the largest
// one up, past the range.
inline bool readDouble(const char *p, std::size_t size, double &v, bool finiteStaysFinite = false)
{
    const auto [end, ec] = std::from_chars(p, p + size, v);
    if (end != p + size)
        return false;
    if (ec == std::errc())
        return true;
    if (ec != std::errc::result_out_of_range || !finiteStaysFinite)
        return false;
    const std::string_view text(p, size);
    const std::size_t e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < size && text[e + 1] == '-';
    const bool negative = size > 0 && p[0] == '-';
    v = tiny ? 0.0 : std::numeric_limits<double>::max();
    v = negative ? -v : v;
    return true;
}

} // namespace value_text

} // namespace vettrel
