/*
 * Turns text into dates, times of day and exact decimals, and orders two such decimals without
 * rounding. The small readers share an index that they move past what they accept; a failed read
 * may leave it part way, so callers give up rather than try again. readDate and readDecimal both
 * insist on reaching the end of the text. A number with an exponent goes through plainDecimal
 * first, then readDecimal, and compare relies on the normal form that readDecimal produces.
 */
#include "data_access/filter/filter_values.h"

namespace vettrel {

namespace filter_values {
namespace {

// ASCII only, unlike QChar::isDigit, because the callers get a digit's value by subtracting u'0'.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads minDigits..maxDigits ASCII digits at i; stops at the first non-digit.
bool readNumber(QStringView s, qsizetype &i, int minDigits, int maxDigits, int &value)
{
    int n = 0;
    value = 0;
    while (i < s.size() && isDigit(s[i])) {
        // One digit too many is a failure, not a stopping point: with a maximum of 2, "123" is
        // refused instead of being read as 12 with a 3 left over.
        if (++n > maxDigits)
            return false;
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    return n >= minDigits;
}

bool skipChar(QStringView s, qsizetype &i, char16_t c)
{
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

void skipBlanks(QStringView s, qsizetype &i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
}

// hh:mm[:ss[.z...]], the hours already read.
bool readTimeRest(QStringView s, qsizetype &i, int hours, QTime &out)
{
    int minutes = 0, seconds = 0, ms = 0;
    if (!skipChar(s, i, u':') || !readNumber(s, i, 2, 2, minutes))
        return false;
    if (skipChar(s, i, u':')) {
        if (!readNumber(s, i, 2, 2, seconds))
            return false;
        if (skipChar(s, i, u'.')) {
            int digits = 0;
            while (i < s.size() && isDigit(s[i])) {
                // Digits past the third are consumed but dropped, so .1239 gives 123 ms, cut and
                // not rounded.
                if (digits < 3)
                    ms = ms * 10 + (s[i].unicode() - u'0');
                ++digits;
                ++i;
            }
            if (digits == 0)
                return false;
            // Scales a short fraction up to milliseconds: .5 leaves ms = 5 after one digit, and
            // two rounds make it 500.
            for (; digits < 3; ++digits)
                ms *= 10;
        }
    }
    if (!QTime::isValid(hours, minutes, seconds, ms))
        return false;
    out = QTime(hours, minutes, seconds, ms);
    return true;
}

// Succeeds without moving when no zone is there, since the zone is optional; an offset is
// range-checked and then discarded, so the time stays as written.
bool skipZone(QStringView s, qsizetype &i)
{
    if (skipChar(s, i, u'Z'))
        return true;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        ++i;
        int hours = 0, minutes = 0;
        if (!readNumber(s, i, 2, 2, hours))
            return false;
        skipChar(s, i, u':');
        if (i < s.size() && isDigit(s[i]) && !readNumber(s, i, 2, 2, minutes))
            return false;
        return hours <= 23 && minutes <= 59;
    }
    return true;
}

} // namespace

// The separator after the first number picks the format: ':' a bare time, '-' year first, '.' day
// first, '/' month first. Once a date or time has been stored, failures return a fresh DateText,
// so a caller never sees hasDate or hasTime set on a refused text.
DateText readDate(QStringView s, bool allowZone)
{
    DateText r;
    qsizetype i = 0;
    skipBlanks(s, i);
    int first = 0;
    const qsizetype start = i;
    if (!readNumber(s, i, 1, 4, first) || i >= s.size())
        return r;
    const int firstDigits = int(i - start);
    const QChar sep = s[i];
    // Stays -1 when the text has no time part; 0 cannot serve, being midnight's hour.
    int hours = -1;
    if (sep == u':') {
        if (firstDigits > 2)
            return r;
        hours = first;
    } else {
        int a = 0, b = 0, year = 0, month = 0, day = 0;
        ++i;
        if (sep == u'-') {
            if (firstDigits != 4 || !readNumber(s, i, 1, 2, a) || !skipChar(s, i, u'-') || !readNumber(s, i, 1, 2, b))
                return r;
            year = first, month = a, day = b;
        } else if (sep == u'.' || sep == u'/') {
            // The second separator must equal the first, so 1.2/2024 is refused.
            if (firstDigits > 2 || !readNumber(s, i, 1, 2, a) || !skipChar(s, i, sep.unicode())
                || !readNumber(s, i, 4, 4, year))
                return r;
            if (sep == u'.')
                day = first, month = a;
            else
                month = first, day = a;
        } else {
            return r;
        }
        if (!QDate::isValid(year, month, day))
            return r;
        r.hasDate = true;
        r.date = QDate(year, month, day);
        const qsizetype beforeGap = i;
        const bool tee = skipChar(s, i, u'T');
        if (!tee)
            skipBlanks(s, i);
        // Blanks with no digit after them may just be trailing and are left to the final check,
        // but a 'T' must be followed by a time.
        if (i > beforeGap && i < s.size() && isDigit(s[i])) {
            if (!readNumber(s, i, 1, 2, hours))
                return {};
        } else if (tee) {
            return {};
        }
    }
    if (hours >= 0) {
        if (!readTimeRest(s, i, hours, r.time))
            return {};
        r.hasTime = true;
        if (allowZone && !skipZone(s, i))
            return {};
    }
    skipBlanks(s, i);
    if (i != s.size())
        return {};
    r.ok = true;
    return r;
}

// The results are views into s, so its storage must outlive out, which is written only on success.
// " -007.50 " gives negative, whole "7", fraction "5".
bool readDecimal(QStringView s, DecimalDigits &out)
{
    qsizetype i = 0;
    skipBlanks(s, i);
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    const qsizetype wholeStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    QStringView whole = s.sliced(wholeStart, i - wholeStart);
    QStringView fraction;
    if (skipChar(s, i, u'.')) {
        const qsizetype fracStart = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        fraction = s.sliced(fracStart, i - fracStart);
    }
    // Refuses a lone sign or point, which would otherwise read as zero.
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    skipBlanks(s, i);
    if (i != s.size())
        return false;
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.sliced(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    // Drops the sign of zero, so that "-0.0" and "0" compare equal.
    out.negative = negative && !(whole.isEmpty() && fraction.isEmpty());
    out.whole = whole;
    out.fraction = fraction;
    return true;
}

bool plainDecimal(QStringView number, QString &out)
{
    qsizetype e = number.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e < 0) {
        out = number.toString();
        return true;
    }
    bool ok = false;
    const int exponent = number.sliced(e + 1).toInt(&ok);
    // Bounds the zeros added below, whose count grows with the exponent.
    if (!ok || exponent > 1000 || exponent < -1000)
        return false;
    QStringView mantissa = number.first(e);
    QString sign;
    if (!mantissa.isEmpty() && (mantissa.front() == u'-' || mantissa.front() == u'+')) {
        if (mantissa.front() == u'-')
            sign = QStringLiteral("-");
        mantissa = mantissa.sliced(1);
    }
    const qsizetype dot = mantissa.indexOf(u'.');
    QString digits = mantissa.toString();
    qsizetype point = dot < 0 ? digits.size() : dot;
    if (dot >= 0)
        digits.remove(dot, 1);
    // Shifting the point does the scaling. For -1.25e3 the digits are "125" and the point moves
    // from 1 to 4, so one zero is appended and the result is "-1250."; for 5e-3 it moves from 1 to
    // -2, so two zeros go in front and the result is ".005".
    point += exponent;
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    } else if (point > digits.size()) {
        digits.append(QString(point - digits.size(), u'0'));
    }
    out = sign + digits.first(point) + u'.' + digits.sliced(point);
    return true;
}

// Both sides must be in readDecimal's normal form: without leading zeros a longer whole part is
// the larger number, and equal lengths sort as text.
int compare(const DecimalDigits &a, const DecimalDigits &b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    int magnitude = 0;
    if (a.whole.size() != b.whole.size()) {
        magnitude = a.whole.size() < b.whole.size() ? -1 : 1;
    } else {
        magnitude = a.whole.compare(b.whole);
        if (magnitude == 0) {
            const qsizetype n = qMin(a.fraction.size(), b.fraction.size());
            magnitude = a.fraction.first(n).compare(b.fraction.first(n));
            // With the shared digits equal, the longer fraction is larger because its last digit
            // is not zero: .251 exceeds .25.
            if (magnitude == 0)
                magnitude = a.fraction.size() == b.fraction.size() ? 0 : a.fraction.size() < b.fraction.size() ? -1 : 1;
        }
        magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    }
    // Among negatives the larger magnitude is the smaller number: -5 against -3 has magnitude 1
    // and returns -1.
    return a.negative ? -magnitude : magnitude;
}

} // namespace filter_values

} // namespace vettrel
