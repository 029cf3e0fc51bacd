#pragma once
// The rows a dataset has fetched, column by column: typed arrays, chunked
// byte storage per text column and a null bitmap, so a cell costs a few bytes and
// no allocation of its own. Values of another type than their column's (a
// loosely typed engine) and edited cells are kept aside per cell.
#include "data_access/tfieldtype.h"
#include "data_access/chunked_array.h"
#include "data_access/packed_ints.h"
#include <QHash>
#include <QString>
#include <QVariant>
#include <QList>
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

namespace vettrel {

struct ColumnSpec {
    QString name;
    TFieldType type = ftWideString;
    // Text columns whose type the engine does not declare take the type of
    // their first non-null value.
    bool typeFromData = false;
};

class RowStore {
public:
    void reset(const QList<ColumnSpec> &columns);
    void clear() { reset({}); }
    void reserve(std::size_t rows);

    int columnCount() const { return int(columns_.size()); }
    int rowCount() const { return rows_; }
    const QString &columnName(int column) const { return columns_[column].name; }
    TFieldType columnType(int column) const { return columns_[column].type; }

    // Filling: one cell per column in order, then endRow(). The typed
    // appends take a value of the column's own type (text and blob bytes for
    // text and blob columns); append() takes anything.
    void appendInt(int column, std::int64_t v)
    {
        Column &c = columns_[column];
        pushNullBit(c, false);
        c.ints.push(v);
    }
    void appendDouble(int column, double v)
    {
        Column &c = columns_[column];
        pushNullBit(c, false);
        c.doubles.push(v);
    }
    void appendText(int column, const char *utf8, std::size_t size)
    {
        Column &c = columns_[column];
        pushNullBit(c, false);
        c.ints.push(c.bytes.append(utf8, size));
        c.seenValue = true;
    }
    void appendNull(int column);
    // An exact decimal mantissa × 10^-scale into a decimal column; false (and
    // nothing stored) when the column already holds another scale.
    bool appendDecimal(int column, std::int64_t mantissa, int scale)
    {
        Column &c = columns_[column];
        if (c.decimalScale >= 0 && c.decimalScale != scale)
            return false;
        c.decimalScale = scale;
        pushNullBit(c, false);
        c.ints.push(mantissa);
        c.seenValue = true;
        return true;
    }
    // A date-time as milliseconds since the epoch in `spec` into a date-time
    // column; false (and nothing stored) when the column holds another spec.
    bool appendDateTime(int column, std::int64_t msecs, Qt::TimeSpec spec);
    void append(int column, const QVariant &v);
    void endRow() { ++rows_; }

    // A row of nulls at the end; returns its index.
    int appendEmptyRow();

    QVariant value(int row, int column) const;

    // A cell as stored, for loops over many rows that would otherwise make a
    // QVariant per cell: Int is a whole number, boolean, day number or
    // decimal mantissa (by the column's type), Bytes text or blob bytes.
    // Aside: the cell is kept aside; read it with value().
    struct RawCell {
        enum Kind { Aside, Null, Int, Double, Bytes } kind = Aside;
        std::int64_t integer = 0;
        double real = 0;
        const char *bytes = nullptr;
        std::size_t size = 0;
    };
    RawCell raw(int row, int column) const
    {
        const Column &c = columns_[column];
        RawCell cell;
        if (!c.aside.isEmpty() && c.aside.contains(row))
            return cell;
        const std::size_t r = std::size_t(row);
        if ((c.nulls[r / 64] >> (r % 64)) & 1) {
            cell.kind = RawCell::Null;
        } else if (c.type == ftFloat) {
            cell.kind = RawCell::Double;
            cell.real = c.doubles[r];
        } else if (c.type == ftWideString || c.type == ftBlob) {
            const std::int64_t end = c.ints.at(r), begin = r == 0 ? 0 : c.ints.at(r - 1);
            cell.kind = RawCell::Bytes;
            cell.bytes = c.bytes.at(begin, end, cell.size);
            // Loops over many rows read the texts in order, each a miss once
            // they are longer than a cache line: ask for a few rows ahead now.
            // A prefetch never faults, even past the chunk's end.
            __builtin_prefetch(reinterpret_cast<const void *>(
                reinterpret_cast<std::uintptr_t>(cell.bytes) + 8 * (cell.size + 1)));
        } else {
            cell.kind = RawCell::Int;
            cell.integer = c.ints.at(r);
        }
        return cell;
    }
    // The scale of a decimal column's mantissas.
    int decimalScale(int column) const { return std::max(columns_[column].decimalScale, 0); }
    bool isNull(int row, int column) const;
    void setValue(int row, int column, const QVariant &v);

    // Bytes held by the store (capacity), for the benchmarks.
    std::size_t bytesUsed() const;

private:
    // Text and blob bytes in chunks that are never moved once written, so
    // growing a column copies nothing and an open's peak memory is what it
    // keeps. Offsets are virtual: every chunk starts on a slot boundary and
    // covers whole slots, so an offset finds its chunk by a shift. A value
    // never straddles chunks; one that does not fit starts a new chunk.
    class TextChunks {
    public:
        static constexpr int SlotShift = 16;
        // The offset just past the last value: the next value's start unless it starts a chunk.
        std::int64_t end() const { return end_; }
        // Stores the bytes; returns the value's end offset.
        std::int64_t append(const char *p, std::size_t n)
        {
            if (n == 0)
                return end_;
            if (chunks_.empty() || std::size_t(end_ - chunks_.back().start) + n > chunks_.back().capacity)
                startChunk(n);
            Chunk &last = chunks_.back();
            std::memcpy(last.data.get() + (end_ - last.start), p, n);
            end_ += std::int64_t(n);
            return end_;
        }
        // The bytes of the value that ends at `end` and began after `previousEnd`.
        const char *at(std::int64_t previousEnd, std::int64_t end, std::size_t &size) const
        {
            size = 0;
            if (end == previousEnd)
                return "";
            const Chunk &c = chunks_[slots_[std::size_t((end - 1) >> SlotShift)]];
            const std::int64_t begin = std::max(previousEnd, c.start); // past the gap a new chunk leaves
            size = std::size_t(end - begin);
            return c.data.get() + (begin - c.start);
        }
        std::size_t bytes() const;

    private:
        struct Chunk {
            std::unique_ptr<char[]> data;
            std::int64_t start;
            std::size_t capacity;
        };
        // A chunk that holds at least `n` bytes after the last one.
        void startChunk(std::size_t n);

        std::vector<Chunk> chunks_;
        std::vector<std::uint32_t> slots_;  // chunk index of each slot
        std::int64_t end_ = 0;
    };

    struct Column {
        QString name;
        TFieldType type;
        bool typeFromData;
        bool seenValue = false;
        int decimalScale = -1;
        int timeSpec = 0;
        std::vector<std::uint64_t> nulls;
        PackedInts ints;            // whole numbers, booleans, days, milliseconds, decimal mantissas, text ends
        ChunkedArray<double> doubles;
        TextChunks bytes;           // text (UTF-8) and blobs
        QHash<int, QVariant> aside; // cells whose value does not fit the column
    };

    void pushNullBit(Column &c, bool null)
    {
        const std::size_t row = std::size_t(rows_);
        if (row % 64 == 0)
            c.nulls.push_back(0);
        if (null)
            c.nulls.back() |= std::uint64_t(1) << (row % 64);
    }
    void pushSlot(Column &c);
    void setAside(Column &c, int row, const QVariant &v);
    static bool fits(const Column &c, const QVariant &v);
    void storeInSlot(Column &c, const QVariant &v);

    std::vector<Column> columns_;
    int rows_ = 0;
};

} // namespace vettrel
