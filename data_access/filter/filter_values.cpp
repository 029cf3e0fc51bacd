/*
 * Reads dates and decimal numbers from text and compares the decimals by their digits, so no
 * precision is lost to a double. A number with an exponent has to pass through plainDecimal before
 * readDecimal can take it, and compare relies on the zero-stripped form readDecimal produces.
 * DecimalDigits only points into the text it was read from, so that text must outlive it.
 */
#include "data_access/filter/filter_values.h"
#include "data_access/value_text.h"

namespace vettrel {

namespace filter_values {
namespace {

using value_text::Cursor;

// Z, or +hh[:mm] / -hh[:mm] / +hhmm, as database drivers write a zone.
bool skipZone(Cursor<QChar> &c)
{
    if (c.skip('Z'))
        return true;
    if (!c.peek('+') && !c.peek('-'))
        return true;
    ++c.p;
    int hours = 0, minutes = 0;
    if (!c.number(2, 2, hours))
        return false;
    c.skip(':');
    // Minutes may follow with or without the colon: +03, +03:30 and +0330 all pass.
    if (!c.atEnd() && value_text::isDigit(*c.p) && !c.number(2, 2, minutes))
        return false;
    // The offset is checked for range but not applied; the time stays as written.
    return hours <= 23 && minutes <= 59;
}

} // namespace

// The first separator picks the form: ':' a time, '-' year first, '.' day first, '/' month first.
// So 3.4.2024 is 3 April and 3/4/2024 is 4 March. ok is set only once the whole text has been
// read.
DateText readDate(QStringView s, bool allowZone)
{
    DateText r;
    Cursor<QChar> c = value_text::cursor(s.data(), std::size_t(s.size()));
    c.skipBlanks();
    int first = 0;
    const QChar *start = c.p;
    if (!c.number(1, 4, first) || c.atEnd())
        return r;
    const int firstDigits = int(c.p - start);
    const QChar sep = *c.p;
    int hours = -1;
    if (sep == u':') {
        if (firstDigits > 2)
            return r;
        hours = first;
    } else {
        int a = 0, b = 0, year = 0, month = 0, day = 0;
        ++c.p;
        if (sep == u'-') {
            if (firstDigits != 4 || !c.number(1, 2, a) || !c.skip('-') || !c.number(1, 2, b))
                return r;
            year = first, month = a, day = b;
        } else if (sep == u'.' || sep == u'/') {
            if (firstDigits > 2 || !c.number(1, 2, a) || !c.skip(char(sep.unicode())) || !c.number(4, 4, year))
                return r;
            if (sep == u'.')
                day = first, month = a;
            else
                month = first, day = a;
        } else {
            return r;
        }
        if (!value_text::isValidDate(year, month, day))
            return r;
        r.hasDate = true;
        r.date = QDate(year, month, day);
        const QChar *beforeGap = c.p;
        const bool tee = c.skip('T');
        if (!tee)
            c.skipBlanks();
        // A time needs a blank or a 'T' before it. After a 'T' it is required, while blanks may
        // simply trail the date.
        if (c.p > beforeGap && !c.atEnd() && value_text::isDigit(*c.p)) {
            // Failures from here on return a fresh DateText, since r may already carry a date.
            if (!c.number(1, 2, hours))
                return {};
        } else if (tee) {
            return {};
        }
    }
    if (hours >= 0) {
        value_text::Clock clock;
        if (!value_text::readClockRest(c, hours, clock))
            return {};
        r.time = QTime(clock.hour, clock.minute, clock.second, clock.msec);
        r.hasTime = true;
        if (allowZone && !skipZone(c))
            return {};
    }
    c.skipBlanks();
    if (!c.atEnd())
        return {};
    r.ok = true;
    return r;
}

bool readDecimal(QStringView s, DecimalDigits &out)
{
    Cursor<QChar> c = value_text::cursor(s.data(), std::size_t(s.size()));
    value_text::DecimalSpan<QChar> d;
    if (!value_text::readDecimal(c, d))
        return false;
    // "007.50" is cut to whole "7" and fraction "5"; "-0.00" leaves both empty and drops the
    // minus, so zero has a single form.
    QStringView whole(d.whole, qsizetype(d.wholeSize)), fraction(d.fraction, qsizetype(d.fractionSize));
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.sliced(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    out.negative = d.negative && !(whole.isEmpty() && fraction.isEmpty());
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
    // The exponent decides how many zeros are added below, so this also bounds the length of the
    // result.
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
    // point counts the digits before the decimal point. For 1.5e3 it goes from 1 to 4 and "15" is
    // padded to "1500."; for 1.5e-3 it becomes -2, two zeros go in front and the result is
    // ".0015".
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

int compare(const DecimalDigits &a, const DecimalDigits &b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    int magnitude = 0;
    // With no leading zeros, the longer whole part is the larger; at equal length, character order
    // is numeric order.
    if (a.whole.size() != b.whole.size()) {
        magnitude = a.whole.size() < b.whole.size() ? -1 : 1;
    } else {
        magnitude = a.whole.compare(b.whole);
        if (magnitude == 0) {
            const qsizetype n = qMin(a.fraction.size(), b.fraction.size());
            magnitude = a.fraction.first(n).compare(b.fraction.first(n));
            // The longer fraction ends in a nonzero digit, so it is the larger: .253 is above .25.
            if (magnitude == 0)
                magnitude = a.fraction.size() == b.fraction.size() ? 0 : a.fraction.size() < b.fraction.size() ? -1 : 1;
        }
        magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    }
    return a.negative ? -magnitude : magnitude;
}

} // namespace filter_values

} // namespace vettrel
