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
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <vector>

namespace vettrel {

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

class RowStore;

class RowFilter {
public:
    RowFilter();  // the empty filter: every row passes
    // Throws EOleException for a text that cannot be read, names an unknown
    // field, or holds a value its field's kind cannot take.
    static RowFilter compile(const QString &text, const QList<FilterField> &fields);

    bool isEmpty() const;
    bool matches(const FilterRow &row) const;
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

} // namespace vettrel
