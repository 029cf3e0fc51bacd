#include "data_access/filter/row_filter.h"

#include "data_access/errors.h"
#include "data_access/filter/filter_values.h"
#include "data_access/decimal.h"
#include "data_access/name_chars.h"
#include "data_access/precise_time.h"
#include "data_access/row_store.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QStringDecoder>
#include <QStringMatcher>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace vettrel {

using filter_values::DecimalDigits;

namespace {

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

bool decideReal(Op op, double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    return decide(op, threeWay(a, b));
}

// A scaled decimal cell as exact decimal digits, written into `buf`.
bool decimalOf(const FilterCell &cell, char16_t (&buf)[64], DecimalDigits &out)
{
    if (cell.scale < 0 || cell.scale > 40)
        return false;
    quint64 magnitude = cell.integer < 0 ? 0 - quint64(cell.integer) : quint64(cell.integer);
    const qsizetype size = qsizetype(std::size(buf));
    qsizetype start = size;
    do {
        buf[--start] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (size - start < cell.scale)
        buf[--start] = u'0';
    const QStringView digits(buf + start, size - start);
    out.whole = digits.first(digits.size() - cell.scale);
    out.fraction = digits.last(cell.scale);
    while (!out.whole.isEmpty() && out.whole.front() == u'0')
        out.whole = out.whole.sliced(1);
    while (!out.fraction.isEmpty() && out.fraction.back() == u'0')
        out.fraction.chop(1);
    out.negative = cell.integer < 0;
    return true;
}

double realOf(const FilterCell &cell) { return double(cell.integer) / std::pow(10.0, cell.scale); }

// A cell shown as text, for text comparisons over a cell of another type.
QStringView textOf(const FilterCell &cell, QString &scratch)
{
    switch (cell.type) {
    case FilterCell::Type::Text: return cell.text;
    case FilterCell::Type::Integer: scratch = QString::number(cell.integer); break;
    case FilterCell::Type::Real: scratch = QString::number(cell.real, 'g', QLocale::FloatingPointShortest); break;
    case FilterCell::Type::Decimal: {
        char16_t buf[64];
        DecimalDigits d;
        if (!decimalOf(cell, buf, d)) {
            scratch = QString::number(realOf(cell), 'g', QLocale::FloatingPointShortest);
            break;
        }
        scratch = (d.negative ? QStringLiteral("-") : QString()) + (d.whole.isEmpty() ? QStringLiteral("0") : d.whole.toString());
        if (!d.fraction.isEmpty())
            scratch += u'.' + d.fraction.toString();
        break;
    }
    case FilterCell::Type::Boolean: scratch = cell.boolean ? QStringLiteral("True") : QStringLiteral("False"); break;
    case FilterCell::Type::Date:
        scratch = QDate::fromJulianDay(cell.dateKey / 86400000).toString(Qt::ISODate);
        break;
    case FilterCell::Type::DateTime:
        scratch = QDate::fromJulianDay(cell.dateKey / 86400000).toString(Qt::ISODate) + u' '
            + QTime::fromMSecsSinceStartOfDay(int(cell.dateKey % 86400000)).toString(Qt::ISODateWithMs);
        break;
    case FilterCell::Type::Time: scratch = QTime::fromMSecsSinceStartOfDay(cell.timeMs).toString(Qt::ISODateWithMs); break;
    case FilterCell::Type::Null: scratch.clear(); break;
    }
    return scratch;
}

bool likeMatches(const Clause &c, QStringView value)
{
    switch (c.shape) {
    case LikeShape::Exact: return value.compare(c.text, Qt::CaseInsensitive) == 0;
    case LikeShape::Prefix: return value.startsWith(c.text, Qt::CaseInsensitive);
    case LikeShape::Suffix: return value.endsWith(c.text, Qt::CaseInsensitive);
    case LikeShape::Contains: return c.matcher.indexIn(value) >= 0;
    case LikeShape::Any: return true;
    }
    return false;
}

bool matchNumeric(const Clause &c, const FilterCell &cell)
{
    switch (cell.type) {
    case FilterCell::Type::Integer:
        if (c.isInteger)
            return decide(c.op, threeWay(cell.integer, c.integer));
        return decideReal(c.op, double(cell.integer), c.real);
    case FilterCell::Type::Boolean:
        return decideReal(c.op, cell.boolean ? 1.0 : 0.0, c.real);
    case FilterCell::Type::Real:
        return decideReal(c.op, cell.real, c.real);
    case FilterCell::Type::Decimal: {
        char16_t buf[64];
        DecimalDigits d;
        if (decimalOf(cell, buf, d))
            return decide(c.op, filter_values::compare(d, c.decimal));
        return decideReal(c.op, realOf(cell), c.real);
    }
    case FilterCell::Type::Text: {
        DecimalDigits d;
        if (filter_values::readDecimal(cell.text, d))
            return decide(c.op, filter_values::compare(d, c.decimal));
        bool ok = false;
        const double v = cell.text.trimmed().toDouble(&ok);
        return ok && decideReal(c.op, v, c.real);
    }
    default:
        return false;
    }
}

bool matchDate(const Clause &c, const FilterCell &cell)
{
    if (cell.type == FilterCell::Type::Date || cell.type == FilterCell::Type::DateTime)
        return decide(c.op, threeWay(cell.dateKey, c.dateKey));
    if (cell.type == FilterCell::Type::Text) {
        const auto d = filter_values::readDate(cell.text, true);
        if (d.ok && d.hasDate)
            return decide(c.op, threeWay(FilterCell::dateKeyOf(d.date, d.time), c.dateKey));
    }
    return false;
}

bool matchTime(const Clause &c, const FilterCell &cell)
{
    int ms = 0;
    if (cell.type == FilterCell::Type::Time) {
        ms = cell.timeMs;
    } else if (cell.type == FilterCell::Type::DateTime) {
        ms = int(cell.dateKey % 86400000);
    } else if (cell.type == FilterCell::Type::Text) {
        const auto d = filter_values::readDate(cell.text, true);
        if (!d.ok || !d.hasTime)
            return false;
        ms = d.time.msecsSinceStartOfDay();
    } else {
        return false;
    }
    return decide(c.op, threeWay(ms, c.timeMs));
}

// "True"/"False" in any case, or a number: zero is false.
bool readBoolean(QStringView text, bool &out)
{
    text = text.trimmed();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return out = true, true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return out = false, true;
    DecimalDigits d;
    if (filter_values::readDecimal(text, d))
        return out = !(d.whole.isEmpty() && d.fraction.isEmpty()), true;
    return false;
}

bool matchBoolean(const Clause &c, const FilterCell &cell)
{
    bool v = false;
    switch (cell.type) {
    case FilterCell::Type::Boolean: v = cell.boolean; break;
    case FilterCell::Type::Integer: case FilterCell::Type::Decimal: v = cell.integer != 0; break;
    case FilterCell::Type::Real: v = cell.real != 0; break;
    case FilterCell::Type::Text:
        if (!readBoolean(cell.text, v))
            return false;
        break;
    default: return false;
    }
    return decide(c.op, threeWay(int(v), int(c.boolean)));
}

// ---------------------------------------------------------------------------
// Text tests on UTF-8 bytes. Exact only when both sides are ASCII: Unicode
// case folding maps a few other characters onto ASCII letters (the Kelvin
// sign onto k), and UTF-16 code units do not sort as UTF-8 bytes do.

bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    std::size_t n = std::size_t(bytes.size());
    std::uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        any |= w;
    }
    for (; n > 0; ++p, --n)
        any |= std::uint8_t(*p);
    return (any & 0x8080808080808080ull) == 0;
}

inline unsigned char foldAscii(char ch)
{
    const unsigned char u = static_cast<unsigned char>(ch);
    return unsigned(u - 'A') < 26u ? u | 0x20 : u;
}

// Case-insensitive three-way comparison of ASCII text with a folded ASCII value.
int compareAscii(const char *a, std::size_t an, const char *folded, std::size_t bn)
{
    const std::size_t n = std::min(an, bn);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = foldAscii(a[i]), y = static_cast<unsigned char>(folded[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return threeWay(an, bn);
}

bool equalsAscii(const char *a, const char *folded, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (foldAscii(a[i]) != static_cast<unsigned char>(folded[i]))
            return false;
    return true;
}

bool containsAscii(QByteArrayView text, const QByteArray &folded)
{
    const std::size_t m = std::size_t(folded.size()), n = std::size_t(text.size());
    if (m == 0)
        return true;
    if (m > n)
        return false;
    const char *t = text.data();
    const unsigned char first = static_cast<unsigned char>(folded[0]);
    for (std::size_t i = 0; i + m <= n; ++i)
        if (foldAscii(t[i]) == first && equalsAscii(t + i + 1, folded.constData() + 1, m - 1))
            return true;
    return false;
}

// The first character of well-formed UTF-8 text; 0 when the text is empty
// or does not start with a well-formed sequence.
char32_t firstCodePoint(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(text.data());
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    const std::uint8_t b = p[0];
    int more = 0;
    char32_t cp = 0;
    if (b < 0x80)
        return b;
    if (b >= 0xC2 && b <= 0xDF)
        more = 1, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        more = 2, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        more = 3, cp = b & 0x07;
    else
        return 0;
    if (n <= more)
        return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    const bool overlong = (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return cp;
}

// False when the text's first character cannot fold onto the value's: the
// case-insensitive comparison differs at the first character already.
bool firstMayMatch(const Clause &c, QByteArrayView text)
{
    if (c.firstFolded == 0)
        return true;
    const char32_t cp = firstCodePoint(text);
    return cp == 0 || QChar::toCaseFolded(cp) == c.firstFolded;
}

// Whether the UTF-8 text starts with the clause's text, case-folded
// character by character as QString compares without regard to case: 1 or
// 0, or -1 when a character before the answer is outside the BMP or the
// bytes are not UTF-8 there (the decoded text decides).
int foldedPrefix(const Clause &c, QByteArrayView text)
{
    if (!c.bmpFolded)
        return -1;
    const auto *p = reinterpret_cast<const std::uint8_t *>(text.data());
    const auto *const end = p + text.size();
    for (const char16_t want : c.folded) {
        if (p == end)
            return 0;
        char32_t cp = *p;
        if (cp < 0x80) {
            ++p;
            if (foldAscii(char(cp)) != want)
                return 0;
            continue;
        }
        if (cp >= 0xC2 && cp <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            cp = ((cp & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if (cp >= 0xE0 && cp <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            cp = ((cp & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                return -1;
            p += 3;
        } else {
            return -1;
        }
        if (QChar::toCaseFolded(cp) != want)
            return 0;
    }
    return 1;
}

// A Text or Like clause on a UTF-8 cell, decoding no more than the test
// reads. Each UTF-16 code unit takes at most 3 bytes (a surrogate pair 4
// for 2 units), so the first or last 4·L bytes hold the first or last L
// units whole, and a text of more than 3·L bytes has more than L units.
bool matchUtf8(const Clause &c, const FilterCell &cell)
{
    const QByteArrayView text = cell.utf8;
    const char *t = text.data();
    const std::size_t n = std::size_t(text.size()), m = std::size_t(c.asciiFolded.size());
    const std::size_t units = std::size_t(c.text.size());
    const char *f = c.asciiFolded.constData();
    const bool like = c.how == How::Like;
    const LikeShape shape = like ? c.shape : LikeShape::Exact;
    switch (shape) {
    case LikeShape::Any: return true;
    case LikeShape::Prefix: {
        if (c.ascii && isAscii(text.first(std::min(n, m))))
            return n >= m && equalsAscii(t, f, m);
        if (const int starts = foldedPrefix(c, text); starts >= 0)
            return starts == 1;
        if (!firstMayMatch(c, text))
            return false;
        return likeMatches(c, cell.decoder->decode(text.first(std::min(n, 4 * units))));
    }
    case LikeShape::Suffix: {
        if (c.ascii && isAscii(text.last(std::min(n, m))))
            return n >= m && equalsAscii(t + (n - m), f, m);
        QByteArrayView tail = text.last(std::min(n, 4 * units));
        while (!tail.isEmpty() && (std::uint8_t(tail.front()) & 0xC0) == 0x80 && tail.size() < text.size())
            tail = tail.sliced(1);  // start on a character, not inside one
        return likeMatches(c, cell.decoder->decode(tail));
    }
    case LikeShape::Contains:
        if (c.ascii && isAscii(text))
            return containsAscii(text, c.asciiFolded);
        return likeMatches(c, cell.decoder->decode(text));
    case LikeShape::Exact:
        break;
    }
    // Exact, or a comparison.
    if (c.ascii && isAscii(text)) {
        const int order = compareAscii(t, n, f, m);
        return like ? order == 0 : decide(c.op, order);
    }
    if ((like || c.op == Op::Eq || c.op == Op::Ne) && (n > 3 * units || !firstMayMatch(c, text)))
        return !like && c.op == Op::Ne;
    const QStringView value = cell.decoder->decode(text);
    return like ? likeMatches(c, value) : decide(c.op, value.compare(c.text, Qt::CaseInsensitive));
}

bool matchDecoded(const Clause &c, const FilterCell &cell);

bool matchClause(const Clause &c, const FilterCell &cell)
{
    if (cell.decoder) {
        if (c.how == How::Text || c.how == How::Like)
            return matchUtf8(c, cell);
        FilterCell decoded = cell;
        decoded.text = cell.decoder->decode(cell.utf8);
        decoded.decoder = nullptr;
        return matchDecoded(c, decoded);
    }
    return matchDecoded(c, cell);
}

bool matchDecoded(const Clause &c, const FilterCell &cell)
{
    if (c.how == How::NullTest)
        return (cell.type == FilterCell::Type::Null) == (c.op == Op::IsNull);
    if (cell.type == FilterCell::Type::Null)
        return false;
    switch (c.how) {
    case How::Numeric: return matchNumeric(c, cell);
    case How::Date: return matchDate(c, cell);
    case How::Time: return matchTime(c, cell);
    case How::Boolean: return matchBoolean(c, cell);
    case How::Text:
    case How::Like: {
        QString scratch;
        const QStringView value = textOf(cell, scratch);
        if (c.how == How::Like)
            return likeMatches(c, value);
        return decide(c.op, value.compare(c.text, Qt::CaseInsensitive));
    }
    case How::NullTest: break;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Reading the text.

enum class Tok { End, Name, Bracketed, String, Number, Date, LParen, RParen, Op, And, Or, Like, Null, True, False };

struct Token {
    Tok kind = Tok::End;
    qsizetype pos = 0;  // 0-based index of the first character
    qsizetype end = 0;  // one past the last character
    QString value;      // name, decoded string, number or date text, operator
    Op op = Op::Eq;
};

[[noreturn]] void fail(qsizetype pos, const QString &why)
{
    throw EOleException(QStringLiteral("Ошибка в фильтре в позиции %1: %2.").arg(pos + 1).arg(why));
}

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return QStringLiteral("целое число");
    case FieldKind::Real: return QStringLiteral("вещественное число");
    case FieldKind::Decimal: return QStringLiteral("десятичное число");
    case FieldKind::Text: return QStringLiteral("текст");
    case FieldKind::Date: return QStringLiteral("дату");
    case FieldKind::DateTime: return QStringLiteral("дату и время");
    case FieldKind::Time: return QStringLiteral("время суток");
    case FieldKind::Boolean: return QStringLiteral("True или False");
    case FieldKind::Blob: return QStringLiteral("двоичные данные");
    case FieldKind::Other: return QStringLiteral("значение");
    }
    return {};
}

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }

class Lexer {
public:
    explicit Lexer(const QString &text) : s_(text) {}

    Token next()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        Token t;
        t.pos = i_;
        if (i_ >= s_.size()) {
            t.end = i_;
            return t;
        }
        const QChar c = s_[i_];
        if (c == u'(' || c == u')') {
            t.kind = c == u'(' ? Tok::LParen : Tok::RParen;
            ++i_;
        } else if (c == u'\'') {
            readString(t);
        } else if (c == u'#') {
            readDelimited(t, u'#', Tok::Date, QStringLiteral("у даты нет закрывающего «#»"));
        } else if (c == u'[') {
            readDelimited(t, u']', Tok::Bracketed, QStringLiteral("у имени поля нет закрывающей «]»"));
        } else if (c == u'=' || c == u'<' || c == u'>') {
            readOperator(t);
        } else if (c.isDigit() && c.unicode() < 128) {
            readNumber(t);
        } else if ((c == u'-' || c == u'+' || c == u'.') && startsNumber(i_ + (c == u'.' ? 0 : 1))) {
            readNumber(t);
        } else if (isNameStart(c)) {
            readName(t);
        } else {
            fail(i_, QStringLiteral("неожиданный символ %1").arg(describe(i_)));
        }
        t.end = i_;
        return t;
    }

    const QString &text() const { return s_; }

private:
    // A character for a message: itself when it prints, its code otherwise.
    QString describe(qsizetype at) const
    {
        const QChar c = s_[at];
        if (c.isHighSurrogate() && at + 1 < s_.size() && s_[at + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, s_[at + 1]);
            if (QChar::isPrint(code))
                return u'«' + s_.mid(at, 2) + u'»';
            return QStringLiteral("U+%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper();
        }
        if (c.isPrint() && !c.isSurrogate())
            return u'«' + c + u'»';
        return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
    }

    bool startsNumber(qsizetype at) const
    {
        if (at >= s_.size())
            return false;
        if (s_[at] == u'.')
            ++at;
        return at < s_.size() && s_[at] >= u'0' && s_[at] <= u'9';
    }

    void readString(Token &t)
    {
        ++i_;
        t.kind = Tok::String;
        for (;;) {
            if (i_ >= s_.size())
                fail(t.pos, QStringLiteral("у текстового значения нет закрывающей кавычки"));
            if (s_[i_] == u'\'') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\'') {
                    t.value += u'\'';
                    i_ += 2;
                    continue;
                }
                ++i_;
                return;
            }
            t.value += s_[i_++];
        }
    }

    void readDelimited(Token &t, char16_t close, Tok kind, const QString &unclosed)
    {
        const qsizetype end = s_.indexOf(close, i_ + 1);
        if (end < 0)
            fail(t.pos, unclosed);
        t.kind = kind;
        t.value = s_.mid(i_ + 1, end - i_ - 1);
        i_ = end + 1;
    }

    void readOperator(Token &t)
    {
        t.kind = Tok::Op;
        const QChar c = s_[i_++];
        const QChar n = i_ < s_.size() ? s_[i_] : QChar();
        if (c == u'<' && n == u'>')
            t.op = Op::Ne, ++i_;
        else if (c == u'<' && n == u'=')
            t.op = Op::Le, ++i_;
        else if (c == u'>' && n == u'=')
            t.op = Op::Ge, ++i_;
        else
            t.op = c == u'=' ? Op::Eq : c == u'<' ? Op::Lt : Op::Gt;
        t.value = s_.mid(t.pos, i_ - t.pos);
    }

    void readNumber(Token &t)
    {
        t.kind = Tok::Number;
        const qsizetype start = i_;
        auto digits = [this] {
            while (i_ < s_.size() && s_[i_] >= u'0' && s_[i_] <= u'9')
                ++i_;
        };
        if (s_[i_] == u'-' || s_[i_] == u'+')
            ++i_;
        digits();
        if (i_ < s_.size() && s_[i_] == u'.') {
            ++i_;
            digits();
        }
        if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
            qsizetype j = i_ + 1;
            if (j < s_.size() && (s_[j] == u'-' || s_[j] == u'+'))
                ++j;
            if (j < s_.size() && s_[j] >= u'0' && s_[j] <= u'9') {
                i_ = j;
                digits();
            }
        }
        t.value = s_.mid(start, i_ - start);
    }

    void readName(Token &t)
    {
        const qsizetype start = i_;
        while (i_ < s_.size() && isNamePart(s_[i_]))
            ++i_;
        t.value = s_.mid(start, i_ - start);
        static const struct { const char16_t *word; Tok kind; } keywords[] = {
            {u"AND", Tok::And}, {u"OR", Tok::Or}, {u"LIKE", Tok::Like},
            {u"NULL", Tok::Null}, {u"TRUE", Tok::True}, {u"FALSE", Tok::False},
        };
        t.kind = Tok::Name;
        for (const auto &k : keywords)
            if (t.value.compare(QStringView(k.word), Qt::CaseInsensitive) == 0)
                t.kind = k.kind;
        if (t.kind == Tok::Like)
            t.op = Op::Like;
    }

    const QString &s_;
    qsizetype i_ = 0;
};

class Parser {
public:
    Parser(const QString &text, const QList<FilterField> &fields) : lex_(text), fields_(fields) { advance(); }

    QList<Group> parseAll()
    {
        QList<Group> groups = parseOr(0);
        if (tok_.kind == Tok::RParen)
            fail(tok_.pos, QStringLiteral("у «)» нет парной «(»"));
        if (tok_.kind != Tok::End)
            fail(tok_.pos, QStringLiteral("ожидалось AND или OR"));
        return groups;
    }

private:
    static constexpr int maxDepth = 64;

    void advance() { tok_ = lex_.next(); }

    QList<Group> parseOr(int depth)
    {
        QList<Group> groups = parseAnd(depth);
        while (tok_.kind == Tok::Or) {
            advance();
            groups += parseAnd(depth);
        }
        return groups;
    }

    QList<Group> parseAnd(int depth)
    {
        QList<Group> left = parseOperand(depth);
        while (tok_.kind == Tok::And) {
            const qsizetype andPos = tok_.pos;
            advance();
            QList<Group> right = parseOperand(depth);
            if (left.size() > 1 || right.size() > 1)
                fail(andPos, QStringLiteral("группу OR нельзя соединить с другим условием через AND; "
                                            "пишите (a AND c) OR (b AND c) вместо (a OR b) AND c"));
            left.first() += right.first();
        }
        return left;
    }

    QList<Group> parseOperand(int depth)
    {
        if (tok_.kind != Tok::LParen)
            return {Group{parseClause()}};
        if (depth >= maxDepth)
            fail(tok_.pos, QStringLiteral("скобки вложены слишком глубоко"));
        const qsizetype open = tok_.pos;
        advance();
        QList<Group> inner = parseOr(depth + 1);
        if (tok_.kind != Tok::RParen)
            fail(tok_.kind == Tok::End ? open : tok_.pos,
                 tok_.kind == Tok::End ? QStringLiteral("у «(» нет парной «)»") : QStringLiteral("ожидалось «)», AND или OR"));
        advance();
        return inner;
    }

    Clause parseClause()
    {
        if (tok_.kind != Tok::Name && tok_.kind != Tok::Bracketed)
            fail(tok_.pos, tok_.kind == Tok::End ? QStringLiteral("в конце текста ожидалось имя поля")
                                                 : QStringLiteral("ожидалось имя поля"));
        const Token nameTok = tok_;
        const int field = resolve(nameTok);
        advance();
        if (tok_.kind != Tok::Op && tok_.kind != Tok::Like)
            fail(tok_.pos, QStringLiteral("после «%1» ожидался оператор сравнения").arg(nameTok.value));
        const Token opTok = tok_;
        advance();
        // The value is checked before reading on, so its fault is the one reported.
        Clause c;
        c.field = field;
        c.op = opTok.op;
        compileValue(c, fields_[field], opTok, tok_);
        advance();
        return c;
    }

    int resolve(const Token &t)
    {
        const QString name = t.kind == Tok::Bracketed ? t.value.trimmed() : t.value;
        if (name.isEmpty())
            fail(t.pos, QStringLiteral("внутри «[]» ожидалось имя поля"));
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        // One arg() call: a name holding "%1" must not take the position's place.
        throw EOleException(QStringLiteral("Неизвестное поле «%1» в фильтре в позиции %2.").arg(name, QString::number(t.pos + 1)));
    }

    void compileValue(Clause &c, const FilterField &f, const Token &opTok, const Token &v)
    {
        if (opTok.kind == Tok::Like) {
            compileLike(c, f, v);
            return;
        }
        switch (v.kind) {
        case Tok::String: case Tok::Number: case Tok::Date: case Tok::True: case Tok::False: break;
        case Tok::Null:
            if (c.op != Op::Eq && c.op != Op::Ne)
                fail(v.pos, QStringLiteral("с Null сравнивают только = и <>"));
            c.op = c.op == Op::Eq ? Op::IsNull : Op::NotNull;
            c.how = How::NullTest;
            return;
        default:
            fail(v.pos, QStringLiteral("после «%1» ожидалось значение").arg(opTok.value));
        }
        auto refuse = [&] {
            fail(v.pos, QStringLiteral("%1 нельзя сравнить с полем «%2»: оно хранит %3")
                            .arg(lex_.text().mid(v.pos, v.end - v.pos), f.name, kindName(f.kind)));
        };
        switch (f.kind) {
        case FieldKind::Integer: case FieldKind::Real: case FieldKind::Decimal:
            if (v.kind == Tok::Date || !numericValue(c, v))
                refuse();
            break;
        case FieldKind::Text:
            c.how = How::Text;
            c.text = v.kind == Tok::True ? QStringLiteral("True") : v.kind == Tok::False ? QStringLiteral("False") : v.value;
            if (v.kind == Tok::Date)
                c.text = dateAsText(v);
            break;
        case FieldKind::Date: case FieldKind::DateTime: case FieldKind::Time:
            if ((v.kind != Tok::Date && v.kind != Tok::String) || !dateValue(c, v, f.kind == FieldKind::Time))
                refuse();
            break;
        case FieldKind::Boolean:
            if (!booleanValue(c, v))
                refuse();
            break;
        case FieldKind::Blob:
            fail(v.pos, QStringLiteral("поле «%1» хранит двоичные данные, его можно сравнить только с Null").arg(f.name));
        case FieldKind::Other:
            // No kind to convert to: the literal decides how cells are read.
            if (v.kind == Tok::String) {
                c.how = How::Text;
                c.text = v.value;
            } else if (v.kind == Tok::Number) {
                numericValue(c, v);
            } else if (v.kind == Tok::Date) {
                const auto d = filter_values::readDate(v.value, false);
                if (!d.ok || !dateValue(c, v, !d.hasDate))
                    refuse();
            } else {
                booleanValue(c, v);
            }
            break;
        }
    }

    QString dateAsText(const Token &v)
    {
        const auto d = filter_values::readDate(v.value, false);
        if (!d.ok)
            badDate(v);
        QString text = d.hasDate ? d.date.toString(Qt::ISODate) : QString();
        if (d.hasTime)
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + d.time.toString(d.time.msec() ? Qt::ISODateWithMs : Qt::ISODate);
        return text;
    }

    [[noreturn]] void badDate(const Token &v)
    {
        fail(v.pos, QStringLiteral("«%1» — не дата и не время, которые читает фильтр "
                                   "(пишите yyyy-mm-dd, dd.mm.yyyy или m/d/yyyy, можно с hh:mm[:ss])")
                        .arg(v.value));
    }

    bool numericValue(Clause &c, const Token &v)
    {
        c.how = How::Numeric;
        if (v.kind == Tok::True || v.kind == Tok::False) {
            c.isInteger = true;
            c.integer = v.kind == Tok::True;
            c.real = double(c.integer);
            c.text = QString::number(c.integer);
            return filter_values::readDecimal(c.text, c.decimal);
        }
        const QString number = v.value.trimmed();
        if (v.kind == Tok::String && !isNumberText(number))
            return false;
        bool ok = false;
        c.real = number.toDouble(&ok);
        if (!ok || !std::isfinite(c.real))
            fail(v.pos, QStringLiteral("число %1 вне допустимого диапазона").arg(number));
        c.integer = number.toLongLong(&c.isInteger);
        if (!filter_values::plainDecimal(number, c.text) || !filter_values::readDecimal(c.text, c.decimal))
            fail(v.pos, QStringLiteral("число %1 вне допустимого диапазона").arg(number));
        return true;
    }

    // A quoted value given for a numeric field must read as the filter's own numbers do.
    static bool isNumberText(const QString &s)
    {
        Lexer lex(s);
        try {
            const Token t = lex.next();
            return t.kind == Tok::Number && t.pos == 0 && t.end == s.size();
        } catch (const EOleException &) {
            return false;
        }
    }

    bool dateValue(Clause &c, const Token &v, bool timeOfDay)
    {
        const auto d = filter_values::readDate(v.value, false);
        if (!d.ok) {
            if (v.kind == Tok::Date)
                badDate(v);
            return false;
        }
        if (timeOfDay) {
            if (d.hasDate)
                return false;
            c.how = How::Time;
            c.timeMs = d.time.msecsSinceStartOfDay();
        } else {
            if (!d.hasDate)
                return false;
            c.how = How::Date;
            c.dateKey = FilterCell::dateKeyOf(d.date, d.time);
        }
        return true;
    }

    bool booleanValue(Clause &c, const Token &v)
    {
        c.how = How::Boolean;
        if (v.kind == Tok::True || v.kind == Tok::False) {
            c.boolean = v.kind == Tok::True;
            return true;
        }
        if (v.kind != Tok::String && v.kind != Tok::Number)
            return false;
        return readBoolean(v.value, c.boolean);
    }

    void compileLike(Clause &c, const FilterField &f, const Token &v)
    {
        if (v.kind != Tok::String)
            fail(v.pos, QStringLiteral("после LIKE ожидался шаблон в кавычках"));
        if (f.kind != FieldKind::Text && f.kind != FieldKind::Other)
            fail(v.pos, QStringLiteral("LIKE требует текстового поля, а поле «%1» хранит %2").arg(f.name, kindName(f.kind)));
        auto wild = [](QChar ch) { return ch == u'*' || ch == u'%'; };
        QStringView p = v.value;
        qsizetype lead = 0, trail = 0;
        while (lead < p.size() && wild(p[lead]))
            ++lead;
        while (trail < p.size() - lead && wild(p[p.size() - 1 - trail]))
            ++trail;
        const QStringView core = p.sliced(lead, p.size() - lead - trail);
        for (qsizetype i = 0; i < core.size(); ++i)
            if (wild(core[i]))
                fail(rawPosition(v, lead + i),
                     QStringLiteral("шаблон LIKE допускает подстановочные знаки * и % только в начале и в конце"));
        c.how = How::Like;
        c.text = core.toString();
        if (lead == 0 && trail == 0)
            c.shape = LikeShape::Exact;
        else if (core.isEmpty())
            c.shape = LikeShape::Any;
        else if (lead && trail)
            c.shape = LikeShape::Contains, c.matcher = QStringMatcher(c.text, Qt::CaseInsensitive);
        else
            c.shape = lead ? LikeShape::Suffix : LikeShape::Prefix;
    }

    // Position in the filter text of the i-th character of a decoded string.
    qsizetype rawPosition(const Token &v, qsizetype decoded) const
    {
        qsizetype raw = v.pos + 1;
        for (qsizetype i = 0; i < decoded; ++i)
            raw += lex_.text()[raw] == u'\'' ? 2 : 1;
        return raw;
    }

    Lexer lex_;
    const QList<FilterField> &fields_;
    Token tok_;
};

} // namespace

struct RowFilter::Program {
    QList<Group> groups;
    // What the store's cells are read through: the decoder's buffer and the
    // last cell read as a QVariant, kept from row to row.
    mutable FilterUtf8Decoder decoder;
    mutable QVariant held;
    mutable QString scratch;
};

RowFilter::RowFilter() = default;

RowFilter RowFilter::compile(const QString &text, const QList<FilterField> &fields)
{
    RowFilter f;
    if (text.trimmed().isEmpty())
        return f;
    auto program = QSharedPointer<Program>::create();
    program->groups = Parser(text, fields).parseAll();
    // AND has no side effects, so the cheap tests of a group go first and
    // a text or LIKE test runs only on the rows that pass them.
    auto cost = [](const Clause &c) { return c.how == How::Like ? 2 : c.how == How::Text ? 1 : 0; };
    for (Group &g : program->groups)
        std::stable_sort(g.begin(), g.end(), [&](const Clause &a, const Clause &b) { return cost(a) < cost(b); });
    // The decimal views point into each clause's own text; bind them again
    // now that the clauses have reached their final place.
    for (Group &g : program->groups)
        for (Clause &c : g)
            if (c.how == How::Numeric) {
                filter_values::readDecimal(c.text, c.decimal);
            } else if (c.how == How::Text || c.how == How::Like) {
                c.ascii = std::all_of(c.text.cbegin(), c.text.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
                if (c.ascii)
                    c.asciiFolded = c.text.toLatin1().toLower();
                if (!c.text.isEmpty() && !c.text.front().isSurrogate())
                    c.firstFolded = QChar::toCaseFolded(char32_t(c.text.front().unicode()));
                c.bmpFolded = true;
                for (const QChar ch : std::as_const(c.text)) {
                    const char32_t f = ch.isSurrogate() ? 0x10000 : QChar::toCaseFolded(char32_t(ch.unicode()));
                    c.bmpFolded = c.bmpFolded && f < 0x10000;
                    c.folded.push_back(char16_t(f));
                }
            }
    f.program_ = program;
    return f;
}

bool RowFilter::isEmpty() const { return !program_; }

namespace {

template <typename CellOf>
bool evaluate(const QList<Group> &groups, CellOf cellOf)
{
    for (const Group &g : groups) {
        bool all = true;
        for (const Clause &c : g) {
            if (!cellOf(c)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace

bool RowFilter::matches(const FilterRow &row) const
{
    if (!program_)
        return true;
    return evaluate(program_->groups, [&row](const Clause &c) {
        const QVariant v = row.value(c.field);
        QString scratch;
        return matchClause(c, filterCellOf(v, scratch));
    });
}

namespace {

// A cell of the store as the filter reads it: straight from its typed
// column, and through a QVariant only where it has no typed cell (edited
// cells, date-times, blobs).
FilterCell storedCell(const RowStore &store, int row, int column, const RowFilter::Program &p)
{
    const RowStore::RawCell raw = store.raw(row, column);
    switch (raw.kind) {
    case RowStore::RawCell::Null: return FilterCell::null();
    case RowStore::RawCell::Double: return FilterCell::ofReal(raw.real);
    case RowStore::RawCell::Int:
        switch (store.columnType(column)) {
        case ftInteger: case ftLargeint: return FilterCell::ofInteger(raw.integer);
        case ftBoolean: return FilterCell::ofBoolean(raw.integer != 0);
        case ftBCD: return FilterCell::ofDecimal(raw.integer, qint8(store.decimalScale(column)));
        case ftDate: {
            FilterCell c;
            c.type = FilterCell::Type::Date;
            c.dateKey = raw.integer * 86400000;
            return c;
        }
        default: break;
        }
        break;
    case RowStore::RawCell::Bytes:
        if (store.columnType(column) == ftWideString)
            return p.decoder.cell(QByteArrayView(raw.bytes, qsizetype(raw.size)));
        break;
    case RowStore::RawCell::Aside: break;
    }
    p.held = store.value(row, column);
    if (p.held.typeId() == qMetaTypeId<Decimal>() && !p.held.isNull())
        p.held = p.held.value<Decimal>().toString();
    else if (p.held.typeId() == qMetaTypeId<PreciseTime>())
        p.held = p.held.value<PreciseTime>().value;
    return filterCellOf(p.held, p.scratch);
}

bool isWhole(TFieldType t) { return t == ftInteger || t == ftLargeint; }

// A LIKE 'abc*' of ASCII text on the bytes: 1 or 0, or -1 when a byte the
// test reads is not ASCII (a character that may fold onto ASCII decides).
inline int asciiPrefix(const Clause &c, const char *t, std::size_t n)
{
    const std::size_t m = std::size_t(c.asciiFolded.size());
    const char *f = c.asciiFolded.constData();
    for (std::size_t i = 0; i < std::min(n, m); ++i) {
        if (static_cast<signed char>(t[i]) < 0)
            return -1;
        if (foldAscii(t[i]) != static_cast<unsigned char>(f[i]))
            return 0;
    }
    return n >= m;
}

// A clause on a stored cell the quick tests above did not answer.
[[gnu::noinline]] bool matchStoredCell(const Clause &c, const RowStore &store, int row, const RowFilter::Program &p)
{
    return matchClause(c, storedCell(store, row, c.field, p));
}

// A clause on a stored cell: the commonest tests straight on the stored
// integer or bytes (a whole number against a whole number, text against a
// LIKE or a text), the rest through the cell.
[[gnu::always_inline]] inline bool matchStored(const Clause &c, const RowStore &store, int row, const RowFilter::Program &p)
{
    const TFieldType type = store.columnType(c.field);
    if (c.how == How::Numeric && c.isInteger && isWhole(type)) {
        const RowStore::RawCell raw = store.raw(row, c.field);
        if (raw.kind == RowStore::RawCell::Int)
            return decide(c.op, threeWay<qint64>(raw.integer, c.integer));
        if (raw.kind == RowStore::RawCell::Null)
            return false;
    } else if ((c.how == How::Like || c.how == How::Text) && type == ftWideString) {
        const RowStore::RawCell raw = store.raw(row, c.field);
        if (raw.kind == RowStore::RawCell::Null)
            return false;
        if (raw.kind == RowStore::RawCell::Bytes) {
            if (c.how == How::Like && c.shape == LikeShape::Prefix && c.ascii)
                if (const int starts = asciiPrefix(c, raw.bytes, raw.size); starts >= 0)
                    return starts == 1;
            return matchUtf8(c, p.decoder.cell(QByteArrayView(raw.bytes, qsizetype(raw.size))));
        }
    }
    return matchStoredCell(c, store, row, p);
}

} // namespace

bool RowFilter::matches(const RowStore &store, int row) const
{
    if (!program_)
        return true;
    const Program &p = *program_;
    return evaluate(p.groups, [&](const Clause &c) { return matchStored(c, store, row, p); });
}

void RowFilter::keepMatching(const RowStore &store, std::vector<int> &rows) const
{
    if (!program_)
        return;
    const Program &p = *program_;
    const auto keep = [&rows](auto passes) {
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return !passes(r); }), rows.end());
    };
    if (p.groups.size() != 1) {
        keep([&](int r) { return matches(store, r); });
        return;
    }
    // One AND group: a clause at a time over the rows still in, each in a
    // loop of its own, a whole-number test with its comparison fixed.
    for (const Clause &c : p.groups.front()) {
        const auto compared = [&](auto order) {
            keep([&](int r) {
                const RowStore::RawCell raw = store.raw(r, c.field);
                if (raw.kind == RowStore::RawCell::Int)
                    return order(qint64(raw.integer), c.integer);
                return raw.kind != RowStore::RawCell::Null && matchStoredCell(c, store, r, p);
            });
        };
        if (c.how == How::Numeric && c.isInteger && isWhole(store.columnType(c.field))) {
            switch (c.op) {
            case Op::Eq: compared(std::equal_to<qint64>()); continue;
            case Op::Ne: compared(std::not_equal_to<qint64>()); continue;
            case Op::Lt: compared(std::less<qint64>()); continue;
            case Op::Gt: compared(std::greater<qint64>()); continue;
            case Op::Le: compared(std::less_equal<qint64>()); continue;
            case Op::Ge: compared(std::greater_equal<qint64>()); continue;
            default: break;
            }
        }
        keep([&](int r) { return matchStored(c, store, r, p); });
    }
}

QList<int> RowFilter::fieldsUsed() const
{
    QList<int> used;
    if (program_)
        for (const Group &g : program_->groups)
            for (const Clause &c : g)
                if (!used.contains(c.field))
                    used.append(c.field);
    std::sort(used.begin(), used.end());
    return used;
}

namespace {

FilterCell filterCellOf(const QVariant &v, QString &scratch)
{
    if (!v.isValid() || v.isNull())
        return FilterCell::null();
    switch (v.typeId()) {
    case QMetaType::Bool: return FilterCell::ofBoolean(v.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Long: case QMetaType::ULong:
        return FilterCell::ofInteger(v.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            return FilterCell::ofInteger(qint64(u));
        return FilterCell::ofReal(double(u));
    }
    case QMetaType::Double: case QMetaType::Float: return FilterCell::ofReal(v.toDouble());
    case QMetaType::QString: return FilterCell::ofText(*static_cast<const QString *>(v.constData()));
    // Qt 6 no longer calls an invalid date null; the filter does.
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? FilterCell::ofDate(d) : FilterCell::null();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? FilterCell::ofDateTime(dt) : FilterCell::null();
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? FilterCell::ofTime(t) : FilterCell::null();
    }
    case QMetaType::QByteArray: scratch = QString::fromUtf8(v.toByteArray()); break;
    default:
        if (!v.canConvert<QString>())
            return FilterCell::null();
        scratch = v.toString();
        break;
    }
    return FilterCell::ofText(scratch);
}

FilterCell FilterUtf8Decoder::cell(QByteArrayView utf8)
{
    FilterCell c;
    c.type = FilterCell::Type::Text;
    c.utf8 = utf8;
    c.decoder = this;
    return c;
}

QStringView FilterUtf8Decoder::decode(QByteArrayView utf8)
{
    // UTF-8 never takes more UTF-16 code units than it has bytes.
    if (buffer_.size() < utf8.size())
        buffer_.resize(utf8.size());
    // Stateless: a sequence cut short at the end reads as U+FFFD, as in
    // QString::fromUtf8, not as nothing.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar *end = decoder.appendToBuffer(buffer_.data(), utf8);
    return QStringView(buffer_.constData(), end - buffer_.constData());
}

} // namespace

} // namespace vettrel
