/*
 * Stores rows column by column as 64-bit values, with NULL marks beside them and text bytes in
 * separate blocks. Text input is parsed according to the column's kind, and a date, date-time or
 * decimal that does not parse is kept as text. Each column must receive exactly one value or NULL
 * per row, since a cell's position in its column is its only link to the row.
 */
#include "bench/kept_columns.h"
#include <cstdlib>
#include <cstring>

namespace vettrel {

namespace bench {
namespace {

constexpr std::size_t kBlock = std::size_t(1) << 20;

// Sets ok to false but never back to true, so a caller can chain several calls and test once. The
// length is checked before each character is read.
int digits(const char *p, std::size_t n, std::size_t at, std::size_t count, bool &ok)
{
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= n || p[i] < '0' || p[i] > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The length test comes first and guards the reads of p[4] and p[7]. days is written even on
// failure, so the result must be checked before it is used.
bool parseDate(const char *p, std::size_t n, std::int64_t &days)
{
    bool ok = n >= 10 && p[4] == '-' && p[7] == '-';
    const int y = digits(p, n, 0, 4, ok), m = digits(p, n, 5, 2, ok), d = digits(p, n, 8, 2, ok);
    days = daysSince1970(y, m, d);
    return ok;
}

// Microseconds since 1970 of a date-time written as PostgreSQL and SQLite write it.
bool parseDateTime(const char *p, std::size_t n, std::int64_t &us)
{
    std::int64_t days = 0;
    // The order of the tests matters: the separators are read only once n is known to reach 19.
    bool ok = parseDate(p, n, days) && n >= 19 && (p[10] == ' ' || p[10] == 'T') && p[13] == ':' && p[16] == ':';
    const int h = digits(p, n, 11, 2, ok), mi = digits(p, n, 14, 2, ok), s = digits(p, n, 17, 2, ok);
    std::int64_t fraction = 0;
    // The fraction is brought to exactly six digits: .25 becomes 250000, and digits after the
    // sixth are dropped.
    if (ok && n > 20 && p[19] == '.') {
        std::size_t i = 20, scale = 0;
        for (; i < n && scale < 6 && p[i] >= '0' && p[i] <= '9'; ++i, ++scale)
            fraction = fraction * 10 + (p[i] - '0');
        for (; scale < 6; ++scale)
            fraction *= 10;
    }
    us = ((days * 86400 + h * 3600 + mi * 60 + s) * 1000000) + fraction;
    return ok;
}

// A decimal's digits as one integer, its scale in the low byte.
bool parseDecimal(const char *p, std::size_t n, std::int64_t &v)
{
    std::int64_t mantissa = 0;
    int scale = 0;
    bool point = false, negative = false, any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + (c - '0');
            scale += point;
            any = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == '-' && i == 0) {
            negative = true;
        } else {
            return false;
        }
    }
    // "-12.50" has mantissa -1250 and scale 2, giving -1250 * 256 + 2 = -319998. Equal amounts
    // written with different scales therefore differ, as 1.5 and 1.50 do.
    v = (negative ? -mantissa : mantissa) * 256 + scale;
    // Without a single digit, as in an empty text or a lone minus sign, the parse fails.
    return any;
}

} // namespace

std::int64_t daysSince1970(int y, int m, int d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 falls in era -1, not 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the shifted year is 1969, so era is 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 = 0.
    return std::int64_t(era) * 146097 + doe - 719468;
}

KeptColumns::KeptColumns(std::vector<Kind> kinds)
{
    for (const Kind k : kinds)
        columns_.push_back(Column{k, {}, {}, {}});
}

void KeptColumns::null(int column)
{
    Column &c = columns_[std::size_t(column)];
    // The placeholder zero keeps values, marks and text sizes at the same index for the same row.
    c.values.push(0);
    if (c.kind == Kind::Text)
        c.sizes.push(0);
    c.nulls.push(1);
}

void KeptColumns::integer(int column, std::int64_t v) { value(columns_[std::size_t(column)], v); }

void KeptColumns::real(int column, double v)
{
    std::int64_t bits;
    // Copies the bit pattern, not the rounded number, so the real is kept exactly.
    std::memcpy(&bits, &v, sizeof bits);
    value(columns_[std::size_t(column)], bits);
}

void KeptColumns::text(int column, const char *p, std::size_t n)
{
    // A text never spans two blocks: with 1048570 of 1048576 bytes used, a 10-byte text opens a
    // new block and the last 6 bytes stay unused. A text larger than kBlock gets a block of its
    // own size.
    if (blockUsed_ + n > blockSize_) {
        blockSize_ = std::max(kBlock, n);
        blocks_.emplace_back(new char[blockSize_]);
        blockUsed_ = 0;
    }
    char *at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, p, n);
    blockUsed_ += n;
    Column &c = columns_[std::size_t(column)];
    // The kept value is the text's address. It stays valid as blocks_ grows, because only the
    // owning pointers move, not the blocks.
    value(c, std::int64_t(reinterpret_cast<std::uintptr_t>(at)));
    c.sizes.push(std::uint32_t(n));
}

void KeptColumns::fromText(int column, const char *p, std::size_t n)
{
    std::int64_t v = 0;
    bool ok = true;
    switch (columns_[std::size_t(column)].kind) {
    // strtoll and strtod take no length, so for whole numbers and reals p must point to terminated
    // text.
    case Kind::Integer: v = std::strtoll(p, nullptr, 10); break;
    case Kind::Real: real(column, std::strtod(p, nullptr)); return;
    case Kind::Text: text(column, p, n); return;
    case Kind::Date: ok = parseDate(p, n, v); break;
    case Kind::DateTime: ok = parseDateTime(p, n, v); break;
    case Kind::Decimal: ok = parseDecimal(p, n, v); break;
    }
    if (ok)
        integer(column, v);
    else // as the store keeps what it cannot parse: the text itself
        text(column, p, n);
}

// The sum wraps on overflow, which is well defined for unsigned numbers. Text cells contribute
// their address, so the same rows can give another sum in another run.
std::uint64_t KeptColumns::checksum() const
{
    std::uint64_t sum = 0;
    for (const Column &c : columns_)
        for (std::size_t i = 0; i < c.values.size; ++i) {
            // Row 70000 lies in chunk 1 at position 4464, as a chunk holds 65536 cells.
            const std::size_t chunk = i / Chunks<std::int64_t>::kChunk, at = i % Chunks<std::int64_t>::kChunk;
            sum += std::uint64_t(c.values.chunks[chunk][at]) + c.nulls.chunks[chunk][at];
            if (c.kind == Kind::Text)
                sum += c.sizes.chunks[chunk][at];
        }
    return sum;
}

} // namespace bench

} // namespace vettrel
