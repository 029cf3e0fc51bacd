/*
 * Tests one cell against one compiled clause. matchClause() is the way in: a text or LIKE clause
 * on a cell still held as UTF-8 goes to matchUtf8(), which tries the bytes first and decodes only
 * when they cannot settle it, and the rest goes to matchDecoded(), which picks a matcher by the
 * clause's `how`. The number, date, time and boolean matchers reduce cell and literal to a
 * three-way order that decide() turns into the operator's answer. prepareClause() must have run
 * first, since the byte tests and the exact decimal comparison read the fields it fills.
 */
#include "data_access/filter/filter_clause.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vettrel {

namespace filter {

namespace {

bool decideReal(Op op, double a, double b)
{
    // threeWay() would report 0 for a NaN, as neither side is less, and so let it pass =, <= and
    // >=. Here a NaN fails every operator, <> included.
    if (std::isnan(a) || std::isnan(b))
        return false;
    return decide(op, threeWay(a, b));
}

// A scaled decimal cell as exact decimal digits, written into `buf`.
bool decimalOf(const FilterCell &cell, char16_t (&buf)[64], DecimalDigits &out)
{
    // The bound keeps the digits inside `buf`: at most 20 from the 64-bit mantissa, or 40 once
    // padded to the scale. On false the callers fall back to realOf().
    if (cell.scale < 0 || cell.scale > 40)
        return false;
    // Negating after the cast to unsigned keeps the smallest qint64 from overflowing.
    quint64 magnitude = cell.integer < 0 ? 0 - quint64(cell.integer) : quint64(cell.integer);
    const qsizetype size = qsizetype(std::size(buf));
    qsizetype start = size;
    do {
        buf[--start] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    // Pads with zeros until the fraction has all its digits: 5 at scale 3 becomes "005", which
    // splits into an empty whole part and the fraction "005".
    while (size - start < cell.scale)
        buf[--start] = u'0';
    const QStringView digits(buf + start, size - start);
    out.whole = digits.first(digits.size() - cell.scale);
    out.fraction = digits.last(cell.scale);
    // Outer zeros go, so that equal values have equal digits: 1.50 and 1.5 both give "1" and "5",
    // and zero leaves both parts empty. The views point into `buf`, which must outlive `out`.
    while (!out.whole.isEmpty() && out.whole.front() == u'0')
        out.whole = out.whole.sliced(1);
    while (!out.fraction.isEmpty() && out.fraction.back() == u'0')
        out.fraction.chop(1);
    out.negative = cell.integer < 0;
    return true;
}

// Inexact, as a double holds about 15 to 17 significant digits; used only where decimalOf()
// declines the scale.
double realOf(const FilterCell &cell) { return double(cell.integer) / std::pow(10.0, cell.scale); }

// A cell shown as text, for text comparisons over a cell of another type.
QStringView textOf(const FilterCell &cell, QString &scratch)
{
    // The result views either the cell's own text or `scratch`, so both must stay alive and
    // unchanged while it is in use.
    switch (cell.type) {
    case FilterCell::Type::Text: return cell.text;
    case FilterCell::Type::Integer: scratch = QString::number(cell.integer); break;
    // The shortest digits that read back as the same double, so 0.1 compares as "0.1" and not with
    // a tail of rounding digits.
    case FilterCell::Type::Real: scratch = QString::number(cell.real, 'g', QLocale::FloatingPointShortest); break;
    case FilterCell::Type::Decimal: {
        char16_t buf[64];
        DecimalDigits d;
        if (!decimalOf(cell, buf, d)) {
            scratch = QString::number(realOf(cell), 'g', QLocale::FloatingPointShortest);
            break;
        }
        // An empty whole part is shown as 0, so -5 at scale 2 reads "-0.05".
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
    // The wildcards are already gone from the clause's text and `shape` says where they stood. The
    // empty text passes for Any, and for Prefix and Suffix only when the pattern's text is empty
    // too.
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
        // Two integers are compared without going through double, where 9007199254740993 and
        // 9007199254740992 would come out equal.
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
        // Comparing digit by digit keeps a decimal cell exact: 0.1 stored as 1 at scale 1 equals
        // the literal 0.1 with no rounding on either side.
        if (decimalOf(cell, buf, d))
            return decide(c.op, filter_values::compare(d, c.decimal));
        return decideReal(c.op, realOf(cell), c.real);
    }
    case FilterCell::Type::Text: {
        DecimalDigits d;
        // Text is read as an exact decimal first and as a double only when that declines it. Text
        // that is no number fails every operator, so even <> does not let it through.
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
    // A date cell carries midnight in its key, so it shares one scale with date-times: a cell at
    // 13:00 is greater than the same day without a time, not equal to it.
    if (cell.type == FilterCell::Type::Date || cell.type == FilterCell::Type::DateTime)
        return decide(c.op, threeWay(cell.dateKey, c.dateKey));
    if (cell.type == FilterCell::Type::Text) {
        const auto d = filter_values::readDate(cell.text, true);
        // Text holding only a time has no place on the day scale and does not match.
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
        // The remainder of a day's 86400000 milliseconds is the time of day: 13:30 gives 48600000.
        // The date itself plays no part.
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

} // namespace

bool readBoolean(QStringView text, bool &out)
{
    text = text.trimmed();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return out = true, true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return out = false, true;
    DecimalDigits d;
    // A number is false only when no digits are left on either side of the point. On text that is
    // neither a word nor a number `out` keeps its old value.
    if (filter_values::readDecimal(text, d))
        return out = !(d.whole.isEmpty() && d.fraction.isEmpty()), true;
    return false;
}

namespace {

bool matchBoolean(const Clause &c, const FilterCell &cell)
{
    bool v = false;
    switch (cell.type) {
    case FilterCell::Type::Boolean: v = cell.boolean; break;
    // The scale can be ignored for decimals, since a value is zero exactly when its mantissa is:
    // 0.05 is stored as 5 at scale 2 and counts as true.
    case FilterCell::Type::Integer: case FilterCell::Type::Decimal: v = cell.integer != 0; break;
    case FilterCell::Type::Real: v = cell.real != 0; break;
    case FilterCell::Type::Text:
        if (!readBoolean(cell.text, v))
            return false;
        break;
    default: return false;
    }
    // Taken as 0 and 1, so the ordering operators work as well, with false before true.
    return decide(c.op, threeWay(int(v), int(c.boolean)));
}

// ---------------------------------------------------------------------------
// Text tests on UTF-8 bytes. Exact only when both sides are ASCII: Unicode
// case folding maps a few other characters onto ASCII letters (the Kelvin
// sign onto k), and UTF-16 code units do not sort as UTF-8 bytes do.

bool isAscii(QByteArrayView bytes)
{
    // An ASCII byte has its top bit clear, so all bytes are ORed together, eight at a time, and
    // the top bits are looked at once at the end. memcpy makes the load valid at any alignment.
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


// Case-insensitive three-way comparison of ASCII text with a folded ASCII value.
int compareAscii(const char *a, std::size_t an, const char *folded, std::size_t bn)
{
    const std::size_t n = std::min(an, bn);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = foldAscii(a[i]), y = static_cast<unsigned char>(folded[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With the shared part equal the shorter text comes first: "ab" sorts before "ABC".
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
    // Needed before folded[0] is read below; an empty pattern is found in any text.
    if (m == 0)
        return true;
    if (m > n)
        return false;
    const char *t = text.data();
    const unsigned char first = static_cast<unsigned char>(folded[0]);
    // The first byte is checked alone to skip most of the calls. `i + m <= n` keeps the whole
    // pattern inside the text, so equalsAscii() reads no byte past its end.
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
    // The lead byte gives the length and the top bits, and each continuation byte adds six more.
    // D0 96 gives 0x10 and 0x16, which join to U+0416. C0 and C1 are left out, as they could only
    // start an overlong form.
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
    // Overlong forms, surrogates and values past U+10FFFF are not well-formed, so they too give 0,
    // which firstMayMatch() takes as unknown.
    const bool overlong = (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return cp;
}

// False when the text's first character cannot fold onto the value's: the
// case-insensitive comparison differs at the first character already.
bool firstMayMatch(const Clause &c, QByteArrayView text)
{
    // 0 stands for unknown on either side, and unknown must answer true: this test may only
    // reject, and the caller then compares in full.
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
    // `folded` has one usable unit per character only while everything stays in the BMP.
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
            // `want` may come from a non-ASCII character: a Kelvin sign in the pattern folds to k,
            // and so matches a plain K here.
            if (foldAscii(char(cp)) != want)
                return 0;
            continue;
        }
        if (cp >= 0xC2 && cp <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            cp = ((cp & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if (cp >= 0xE0 && cp <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            cp = ((cp & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            // An overlong form or an encoded surrogate would decode to U+FFFD, not to this value,
            // so the decoded text has to decide.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                return -1;
            p += 3;
        } else {
            return -1;
        }
        // Folding one character at a time is enough to stop at the first difference, so a long
        // text is seldom read far.
        if (QChar::toCaseFolded(cp) != want)
            return 0;
    }
    return 1;
}

// Declared ahead because matchClause() calls it before its definition in the later unnamed
// namespace.
bool matchDecoded(const Clause &c, const FilterCell &cell);

} // namespace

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
        // Only the bytes the pattern would cover need be ASCII; what follows them cannot change
        // the answer. A text shorter than the pattern fails on `n >= m`.
        if (c.ascii && isAscii(text.first(std::min(n, m))))
            return n >= m && equalsAscii(t, f, m);
        if (const int starts = foldedPrefix(c, text); starts >= 0)
            return starts == 1;
        if (!firstMayMatch(c, text))
            return false;
        // A character cut at the end of the slice does no harm, as it lies beyond the units
        // compared.
        return likeMatches(c, cell.decoder->decode(text.first(std::min(n, 4 * units))));
    }
    case LikeShape::Suffix: {
        if (c.ascii && isAscii(text.last(std::min(n, m))))
            return n >= m && equalsAscii(t + (n - m), f, m);
        // For a pattern of 3 units the last 12 bytes are enough, however long the text is.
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
    // Equality can often be settled without decoding: a text of 7 bytes has at least 3 units and
    // cannot equal a value of 2. Ordering is left out, since length alone does not tell which side
    // is greater.
    if ((like || c.op == Op::Eq || c.op == Op::Ne) && (n > 3 * units || !firstMayMatch(c, text)))
        return !like && c.op == Op::Ne;
    const QStringView value = cell.decoder->decode(text);
    return like ? likeMatches(c, value) : decide(c.op, value.compare(c.text, Qt::CaseInsensitive));
}

bool matchClause(const Clause &c, const FilterCell &cell)
{
    if (cell.decoder) {
        if (c.how == How::Text || c.how == How::Like)
            return matchUtf8(c, cell);
        // The other matchers read `text` and not the bytes, so they get a copy with the text
        // filled in. It stays valid until the decoder is used again.
        FilterCell decoded = cell;
        decoded.text = cell.decoder->decode(cell.utf8);
        decoded.decoder = nullptr;
        return matchDecoded(c, decoded);
    }
    return matchDecoded(c, cell);
}

namespace {

bool matchDecoded(const Clause &c, const FilterCell &cell)
{
    // True when both sides agree: a null cell under IsNull, or a cell with a value under NotNull.
    if (c.how == How::NullTest)
        return (cell.type == FilterCell::Type::Null) == (c.op == Op::IsNull);
    // Past the null tests a null cell fails every clause, <> included, as in SQL.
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

} // namespace

void prepareClause(Clause &c)
{
    if (c.how == How::Numeric) {
        // `decimal` is made of views into c.text, so the text must not change afterwards.
        filter_values::readDecimal(c.text, c.decimal);
        return;
    }
    if (c.how != How::Text && c.how != How::Like)
        return;
    c.ascii = std::all_of(c.text.cbegin(), c.text.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (c.ascii)
        c.asciiFolded = c.text.toLatin1().toLower();
    // Left at 0 for an empty text or one starting with a surrogate, which turns firstMayMatch()
    // off.
    if (!c.text.isEmpty() && !c.text.front().isSurrogate())
        c.firstFolded = QChar::toCaseFolded(char32_t(c.text.front().unicode()));
    c.bmpFolded = true;
    for (const QChar ch : std::as_const(c.text)) {
        // 0x10000 marks a surrogate as outside the BMP. That clears `bmpFolded` for good, so the
        // truncated unit stored below is never compared. Units are appended, so a second run on
        // the same clause would double `folded`.
        const char32_t f = ch.isSurrogate() ? 0x10000 : QChar::toCaseFolded(char32_t(ch.unicode()));
        c.bmpFolded = c.bmpFolded && f < 0x10000;
        c.folded.push_back(char16_t(f));
    }
}

} // namespace filter

} // namespace vettrel
