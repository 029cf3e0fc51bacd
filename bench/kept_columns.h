#pragma once
// What a same-work reference keeps of the rows it reads, as the row store
// keeps them: one typed column per result column, filled in chunks (no
// copy as it grows), texts' bytes in blocks, dates, date-times and money
// parsed from their text into integers, NULL marked per cell.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vettrel {

namespace bench {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysSince1970(int year, int month, int day);

class KeptColumns {
public:
    enum class Kind { Integer, Real, Text, Date, DateTime, Decimal };

    explicit KeptColumns(std::vector<Kind> kinds);
    KeptColumns(const KeptColumns &) = delete;
    KeptColumns &operator=(const KeptColumns &) = delete;

    Kind kind(int column) const { return columns_[std::size_t(column)].kind; }
    int columnCount() const { return int(columns_.size()); }

    void null(int column);
    void integer(int column, std::int64_t v);
    void real(int column, double v);
    void text(int column, const char *p, std::size_t n);
    // A value of the column's kind given as text: a whole number, a real,
    // yyyy-mm-dd, yyyy-mm-dd hh:mm:ss[.ffffff], or a decimal (kept as its
    // digits and scale); the column's text kind keeps the bytes.
    void fromText(int column, const char *p, std::size_t n);
    void endRow() { ++rows_; }

    std::uint64_t rows() const { return rows_; }
    // A sum over every kept value, so that nothing kept goes unread.
    std::uint64_t checksum() const;

private:
    template <class T>
    struct Chunks {
        static constexpr std::size_t kChunk = 1 << 16;
        std::vector<std::unique_ptr<T[]>> chunks;
        std::size_t size = 0;
        void push(T v)
        {
            if (size % kChunk == 0)
                chunks.emplace_back(new T[kChunk]);
            chunks.back()[size % kChunk] = v;
            ++size;
        }
    };
    struct Column {
        Kind kind;
        Chunks<std::int64_t> values; // a real's bits; a text's offset in the blocks
        Chunks<std::uint32_t> sizes; // texts only
        Chunks<std::uint8_t> nulls;
    };
    void value(Column &c, std::int64_t v)
    {
        c.values.push(v);
        c.nulls.push(0);
    }

    std::vector<Column> columns_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0, blockSize_ = 0;
    std::uint64_t rows_ = 0;
};

} // namespace bench

} // namespace vettrel
