#pragma once
// One cell as the filter's clauses read it, without a QVariant: from a
// FilterRow's QVariant, or from a store's typed column, a text straight
// over its UTF-8 bytes.
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

namespace vettrel {

namespace filter {

class FilterUtf8Decoder;

// One value as a clause reads it, without a QVariant. The text view must
// stay valid until the next cell is read.
struct FilterCell {
    enum class Type : quint8 { Null, Integer, Real, Decimal, Text, Boolean, Date, DateTime, Time };
    Type type = Type::Null;
    qint8 scale = 0;  // Type::Decimal: the value is integer / 10^scale
    union {
        qint64 integer;
        double real;
        bool boolean;
        qint64 dateKey;  // see dateKeyOf()
        int timeMs;      // milliseconds since midnight
    };
    QStringView text;  // Type::Text: text, decimal text, or a date written as text
    // Type::Text kept as UTF-8 instead, decoded into `text` only when a test
    // cannot be answered on the bytes (see FilterUtf8Decoder::cell()).
    QByteArrayView utf8;
    FilterUtf8Decoder *decoder = nullptr;

    FilterCell() : integer(0) {}
    static FilterCell null() { return {}; }
    static FilterCell ofInteger(qint64 v) { FilterCell c; c.type = Type::Integer; c.integer = v; return c; }
    static FilterCell ofReal(double v) { FilterCell c; c.type = Type::Real; c.real = v; return c; }
    static FilterCell ofDecimal(qint64 mantissa, qint8 scale) { FilterCell c; c.type = Type::Decimal; c.integer = mantissa; c.scale = scale; return c; }
    static FilterCell ofBoolean(bool v) { FilterCell c; c.type = Type::Boolean; c.boolean = v; return c; }
    static FilterCell ofText(QStringView v) { FilterCell c; c.type = Type::Text; c.text = v; return c; }
    static FilterCell ofDate(QDate d) { FilterCell c; c.type = Type::Date; c.dateKey = dateKeyOf(d, QTime(0, 0)); return c; }
    static FilterCell ofDateTime(const QDateTime &dt) { FilterCell c; c.type = Type::DateTime; c.dateKey = dateKeyOf(dt.date(), dt.time()); return c; }
    static FilterCell ofTime(QTime t) { FilterCell c; c.type = Type::Time; c.timeMs = t.msecsSinceStartOfDay(); return c; }

    // Dates and date-times compare on one scale: milliseconds since the
    // start of the Julian day count, taken as written (no time zone).
    static qint64 dateKeyOf(QDate d, QTime t) { return d.toJulianDay() * 86400000 + (t.isValid() ? t.msecsSinceStartOfDay() : 0); }
};

// For text cells over UTF-8 storage: decodes into a buffer kept between
// calls, so a text cell costs no allocation once the buffer has grown. The
// view is valid until the next decode().
class FilterUtf8Decoder {
public:
    QStringView decode(QByteArrayView utf8);
    // A text cell over the bytes themselves: ASCII text against an ASCII
    // value or pattern is compared on the bytes, anything else is decoded
    // here first. The bytes must stay valid as the view above.
    FilterCell cell(QByteArrayView utf8);

private:
    QString buffer_;
};

// Converts a QVariant as a FilterRow returns it; `scratch` keeps alive a text
// made for a value that does not hold one.
FilterCell filterCellOf(const QVariant &value, QString &scratch);

} // namespace filter

} // namespace vettrel
