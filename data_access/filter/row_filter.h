#pragma once
// The recordset criteria language of the datasets' Filter property: parsed
// once into a tree, checked against the dataset's fields, then evaluated on
// the client over the rows. A filter text never reaches SQL.
//
// The language, as accepted here:
//   filter  := empty | group (OR group)*
//   group   := operand (AND operand)*
//   operand := clause | '(' filter ')'
//   clause  := field op value | field LIKE 'pattern' | field (= | <>) Null
//   field   := name | [name with spaces]        op := = <> < > <= >=
//   value   := 'text' ('' inside stands for ') | number | #date# | True | False
// Keywords and field names are case-insensitive. An OR group cannot be an
// operand of AND: "(a OR b) AND c" is refused, "(a AND b) OR c" is fine, so
// every filter is an OR of AND groups of clauses.
//
// Values: a value of another kind than its field is converted to the field's
// kind when the filter is compiled, and refused when it cannot be. Text is
// compared without regard to case (Unicode case folding, code point order,
// no locale collation). LIKE patterns take * or % at the start and/or the
// end only; a wildcard in the middle is refused. A NULL field matches only
// "= Null"; every other comparison with it is false. Dates are written
// #yyyy-mm-dd#, #dd.mm.yyyy# or #m/d/yyyy#, each optionally followed by a
// time hh:mm[:ss[.zzz]]; #hh:mm[:ss]# alone is a time of day. Date and time
// values compare as written, with no time zone conversion; a date-time field
// compared with a date alone compares with its midnight. Decimal text and
// scaled decimals compare exactly, not as doubles. LIKE applies to text
// fields (and fields of kind Other, read as text); a binary field compares
// with Null only; for a field of kind Other the value's own kind decides.
//
// Failures are EOleException with an English text naming the 1-based
// character position of the fault.
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <vector>

enum class FieldKind { Integer, Real, Decimal, Text, Date, DateTime, Time, Boolean, Blob, Other };

struct FilterField {
    QString name;
    FieldKind kind;
};

// One row as the filter reads it: a null QVariant is NULL. Decimal values
// may come as their exact text (QString) or as a double.
class FilterRow {
public:
    virtual ~FilterRow() = default;
    virtual QVariant value(int field) const = 0;
};

class FilterUtf8Decoder;

// One value handed to the typed path without a QVariant. The text view must
// stay valid until the next cell() call on the same row.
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

// The row store's fast path: cells straight from its own storage.
class TypedFilterRow {
public:
    virtual ~TypedFilterRow() = default;
    virtual FilterCell cell(int field) const = 0;
};

// For typed rows over UTF-8 storage: decodes into a buffer kept between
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

class RowStore;

class RowFilter {
public:
    RowFilter();  // the empty filter: every row passes
    // Throws EOleException for a text that cannot be read, names an unknown
    // field, or holds a value its field's kind cannot take.
    static RowFilter compile(const QString &text, const QList<FilterField> &fields);

    bool isEmpty() const;
    bool matches(const FilterRow &row) const;
    bool matchesTyped(const TypedFilterRow &row) const;
    // A row of a dataset's store, its cells read from the typed columns
    // themselves (edited and loosely typed cells through their QVariant).
    bool matches(const RowStore &store, int row) const;
    // Drops from `rows` (indexes into `store`) those that do not pass, in
    // order: over many rows, a clause at a time in a loop of its own.
    void keepMatching(const RowStore &store, std::vector<int> &rows) const;

    // Indexes of the fields the filter reads, each once, in field order.
    QList<int> fieldsUsed() const;

    struct Program;

private:
    QSharedPointer<const Program> program_;
};

// Converts a QVariant as a FilterRow returns it; `scratch` keeps alive a text
// made for a value that does not hold one.
FilterCell filterCellOf(const QVariant &value, QString &scratch);
