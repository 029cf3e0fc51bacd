#pragma once
// A compiled clause of a filter and its test on one cell.
#include "data_access/filter/filter_cell.h"
#include "data_access/filter/filter_values.h"

#include <QByteArray>
#include <QList>
#include <QStringMatcher>
#include <string>

namespace vettrel {

namespace filter {

using filter_values::DecimalDigits;

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, NotNull };

// How a clause reads its cell; fixed when the filter is compiled.
enum class How { NullTest, Numeric, Text, Like, Date, Time, Boolean };

enum class LikeShape { Exact, Prefix, Suffix, Contains, Any };

struct Clause {
    int field = 0;
    Op op = Op::Eq;
    How how = How::Text;
    // Numeric: the literal as an exact integer when it is one, as a double,
    // and as an exact decimal over `text`'s storage.
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
    DecimalDigits decimal;
    // Text, Like (the pattern without its wildcards) and the decimal digits.
    QString text;
    LikeShape shape = LikeShape::Exact;
    QStringMatcher matcher;
    // Text and Like: `text` lower-cased, when it is all ASCII, for UTF-8 cells.
    bool ascii = false;
    QByteArray asciiFolded;
    // Text and Like: `text`'s first character case-folded, when it is not a
    // surrogate, to turn most texts down before decoding them.
    char32_t firstFolded = 0;
    // Text and Like: `text` case-folded unit by unit, when every unit and
    // its fold are in the BMP, to match prefixes on UTF-8 without decoding.
    bool bmpFolded = false;
    std::u16string folded;
    qint64 dateKey = 0;  // Date
    int timeMs = 0;      // Time
    bool boolean = false;
};

using Group = QList<Clause>;  // clauses joined by AND

inline bool decide(Op op, int c)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    default: return false;
    }
}

template <typename T>
int threeWay(T a, T b) { return a < b ? -1 : b < a ? 1 : 0; }

inline unsigned char foldAscii(char ch)
{
    const unsigned char u = static_cast<unsigned char>(ch);
    return unsigned(u - 'A') < 26u ? u | 0x20 : u;
}

// The compiled clause's text read once more for the tests on UTF-8 bytes
// (its ASCII fold, its first character and its units folded); the decimal
// view bound to the clause's own text. Run once the clause is in its place.
void prepareClause(Clause &c);

bool matchClause(const Clause &c, const FilterCell &cell);
// A Text or Like clause on a text cell over UTF-8 bytes (FilterUtf8Decoder::cell()).
bool matchUtf8(const Clause &c, const FilterCell &cell);

// "True"/"False" in any case, or a number: zero is false.
bool readBoolean(QStringView text, bool &out);

} // namespace filter

} // namespace vettrel
