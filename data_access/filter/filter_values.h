#pragma once
// Value readers shared by the filter's compiler and its per-row evaluation.
// They read views and allocate nothing, so rows that hold dates or exact
// decimals as text can be filtered without building a QVariant per cell.
#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

namespace vettrel {

namespace filter_values {

// A date, a date-time or a time of day read from text.
struct DateText {
    bool ok = false;
    bool hasDate = false;
    bool hasTime = false;
    QDate date;
    QTime time;
};

// Reads yyyy-mm-dd, dd.mm.yyyy or m/d/yyyy, each optionally followed by
// hh:mm[:ss[.z...]] (after blanks or a 'T'), or that time alone. With
// allowZone a trailing 'Z' or +hh[:mm] / -hh[:mm] is accepted and ignored,
// as database drivers write it; the filter's own literals take none.
DateText readDate(QStringView text, bool allowZone);

// An exact decimal number: digits without leading zeros before the point
// and without trailing zeros after it; zero has both empty and is positive.
struct DecimalDigits {
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

// Reads [blanks][+|-]digits[.digits][blanks] (".5" and "5." too); no exponent.
bool readDecimal(QStringView text, DecimalDigits &out);

// Writes a number in the filter's own grammar (exponent allowed) as plain
// decimal text that readDecimal accepts; false when the exponent is absurd.
bool plainDecimal(QStringView number, QString &out);

int compare(const DecimalDigits &a, const DecimalDigits &b);

} // namespace filter_values

} // namespace vettrel
