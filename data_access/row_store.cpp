/*
 * Packs fetched rows into typed arrays per column and rebuilds QVariants from them on demand. A
 * cell adds a null bit and one slot, in the doubles for a float column and in the packed integers
 * otherwise, so the row number indexes them directly. Text and blob bytes go into chunks, with the
 * slot holding their end offset. A value its column cannot hold, or an edited one, lives in the
 * aside map, which readers consult before the slot. A row takes one append per column and then
 * endRow(), since the row count places null bits and aside entries.
 */
#include "data_access/row_store.h"
#include "data_access/decimal.h"
#include <QDateTime>
#include <QTimeZone>
#include <bit>
#include <cstring>

namespace vettrel {

namespace {
// Bool is left out so that typeOfValue() can give it a type of its own; fits() names it separately
// where a column takes both.
bool isWhole(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Whole numbers of any width give ftLargeint, so a column typed by a small first value still has
// room for later 64-bit ones. Decimal is tested in the default branch because its meta-type id is
// known only at run time and cannot be a case label.
TFieldType typeOfValue(const QVariant &v)
{
    const int id = v.typeId();
    if (isWhole(id))
        return ftLargeint;
    switch (id) {
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default:
        return id == qMetaTypeId<Decimal>() ? ftBCD : ftWideString;
    }
}

// The text end offsets share the integer array of text columns.
bool usesBytes(TFieldType t) { return t == ftWideString || t == ftBlob; }

// Chunks start small, for the many small datasets, and double up to a size
// past which a fresh chunk's pages are mapped lazily anyway.
constexpr std::size_t FirstChunk = std::size_t(1) << 16;
constexpr std::size_t LargestChunk = std::size_t(1) << 22;
}

void RowStore::TextChunks::startChunk(std::size_t n)
{
    const Chunk *last = chunks_.empty() ? nullptr : &chunks_.back();
    const std::size_t slot = std::size_t(1) << SlotShift;
    std::size_t capacity = last ? std::min(last->capacity * 2, LargestChunk) : FirstChunk;
    // A value larger than the planned chunk gets one of its own size, rounded up to whole 64 KiB
    // slots: 70000 bytes need 131072. Whole slots are what lets at() find a chunk by shifting an
    // offset.
    capacity = std::max(capacity, (n + slot - 1) & ~(slot - 1));
    const std::int64_t start = std::int64_t(slots_.size()) << SlotShift;
    // Not value-initialised: pages are touched only as values fill them.
    chunks_.push_back({std::unique_ptr<char[]>(new char[capacity]), start, capacity});
    slots_.insert(slots_.end(), capacity >> SlotShift, std::uint32_t(chunks_.size() - 1));
    // Skips the unused tail of the previous chunk. With 60000 of 65536 bytes used, a value of
    // 10000 starts at 65536 and ends at 75536; at() sees a previous end of 60000 and moves the
    // beginning up to the chunk's start, which gives 10000 bytes again.
    end_ = start;
}

std::size_t RowStore::TextChunks::bytes() const
{
    std::size_t n = slots_.capacity() * sizeof(std::uint32_t) + chunks_.capacity() * sizeof(Chunk);
    for (const Chunk &c : chunks_)
        n += c.capacity;
    return n;
}

void RowStore::reset(const QList<ColumnSpec> &columns)
{
    columns_.clear();
    columns_.reserve(columns.size());
    for (const ColumnSpec &s : columns) {
        Column c;
        c.name = s.name;
        c.type = s.type;
        c.typeFromData = s.typeFromData;
        columns_.push_back(std::move(c));
    }
    rows_ = 0;
}

void RowStore::reserve(std::size_t rows)
{
    for (Column &c : columns_) {
        // One bit per row in 64-bit words, rounded up: 65 rows take 2 words.
        c.nulls.reserve((rows + 63) / 64);
        if (c.type == ftFloat)
            c.doubles.reserve(rows);
        else
            c.ints.reserve(rows);
    }
}

// An empty slot keeps the arrays aligned with the row index.
void RowStore::pushSlot(Column &c)
{
    // A text slot repeats the current end offset, which makes the cell zero bytes long. A 0 here
    // would make the next cell begin at offset 0 and take in all the earlier text.
    if (c.type == ftFloat)
        c.doubles.push(0);
    else if (usesBytes(c.type))
        c.ints.push(c.bytes.end());
    else
        c.ints.push(0);
}

// Leaves seenValue alone, so a column with only nulls can still take its type, scale or time spec
// from a later value.
void RowStore::appendNull(int column)
{
    Column &c = columns_[column];
    pushNullBit(c, true);
    pushSlot(c);
}

bool RowStore::appendDateTime(int column, std::int64_t msecs, Qt::TimeSpec spec)
{
    Column &c = columns_[column];
    // The first value stored fixes the spec for the column. seenValue has to be asked as well,
    // because timeSpec starts at 0, which is also Qt::LocalTime.
    if (c.seenValue && c.timeSpec != int(spec))
        return false;
    c.timeSpec = int(spec);
    pushNullBit(c, false);
    c.ints.push(msecs);
    c.seenValue = true;
    return true;
}

// Decides between the slot and the aside map. Beyond the type, a decimal must share the column's
// scale and a date-time its time spec, as each is kept once per column: in a column of scale 2,
// 1.50 is stored as 150, while 1.500 goes aside.
bool RowStore::fits(const Column &c, const QVariant &v)
{
    const int id = v.typeId();
    switch (c.type) {
    case ftInteger: case ftLargeint: return isWhole(id) || id == QMetaType::Bool;
    case ftBoolean: return id == QMetaType::Bool || isWhole(id);
    case ftFloat: return id == QMetaType::Double || id == QMetaType::Float || isWhole(id);
    case ftBCD: {
        if (id != qMetaTypeId<Decimal>())
            return false;
        const Decimal d = v.value<Decimal>();
        // Larger ones stay aside, and so does a scale the filter's cells cannot carry.
        return d.isCompact() && d.scale() <= Decimal::MaxDigits
            && (c.decimalScale < 0 || d.scale() == c.decimalScale) && d.mantissa() >= INT64_MIN
            && d.mantissa() <= INT64_MAX;
    }
    // An invalid date or time has no number to stand for it: kept aside as it came.
    case ftDate: return id == QMetaType::QDate && v.toDate().isValid();
    case ftTime: return id == QMetaType::QTime && v.toTime().isValid();
    case ftDateTime:
        return id == QMetaType::QDateTime && v.toDateTime().isValid()
            && (!c.seenValue || int(v.toDateTime().timeSpec()) == c.timeSpec);
    case ftBlob: return id == QMetaType::QByteArray;
    case ftWideString: return id == QMetaType::QString;
    default: return false;
    }
}

// Expects a value that fits() has accepted and a null bit already pushed. It also records the
// scale or time spec that later values are measured against.
void RowStore::storeInSlot(Column &c, const QVariant &v)
{
    switch (c.type) {
    case ftFloat: c.doubles.push(v.toDouble()); break;
    case ftBCD: {
        const Decimal d = v.value<Decimal>();
        c.decimalScale = d.scale();
        c.ints.push(std::int64_t(d.mantissa()));
        break;
    }
    case ftDate: c.ints.push(v.toDate().toJulianDay()); break;
    case ftTime: c.ints.push(v.toTime().msecsSinceStartOfDay()); break;
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        c.timeSpec = int(dt.timeSpec());
        c.ints.push(dt.toMSecsSinceEpoch());
        break;
    }
    case ftBlob: {
        const QByteArray b = v.toByteArray();
        c.ints.push(c.bytes.append(b.constData(), std::size_t(b.size())));
        break;
    }
    case ftWideString: {
        const QByteArray b = v.toString().toUtf8();
        c.ints.push(c.bytes.append(b.constData(), std::size_t(b.size())));
        break;
    }
    default: c.ints.push(v.toLongLong()); break;
    }
    c.seenValue = true;
}

void RowStore::append(int column, const QVariant &v)
{
    Column &c = columns_[column];
    if (v.isNull()) {
        pushNullBit(c, true);
        pushSlot(c);
        return;
    }
    // Nulls have returned above, so they never settle the type. A string as first value keeps the
    // column as text, and storing it sets seenValue, which ends the guessing.
    if (!c.seenValue && c.typeFromData && v.typeId() != QMetaType::QString) {
        // Only nulls so far, so their empty slots re-read in the new type.
        const TFieldType t = typeOfValue(v);
        if (t != ftWideString) {
            c.type = t;
            c.typeFromData = false;
            c.ints = PackedInts();
            c.doubles = ChunkedArray<double>();
            c.bytes = TextChunks();
            // Only finished rows are refilled; the current row gets its slot below. After three
            // null rows, a first value of 5 leaves the slots 0, 0, 0, 5.
            for (int i = 0; i < rows_; ++i)
                pushSlot(c);
        }
    }
    pushNullBit(c, false);
    if (fits(c, v)) {
        storeInSlot(c, v);
    } else {
        // The null bit stays clear and the slot is only a filler, so this cell can be read
        // correctly only through the aside map.
        pushSlot(c);
        c.aside.insert(rows_, v);
    }
}

int RowStore::appendEmptyRow()
{
    for (int i = 0; i < columnCount(); ++i)
        appendNull(i);
    endRow();
    return rows_ - 1;
}

bool RowStore::isNull(int row, int column) const
{
    const Column &c = columns_[column];
    // The aside map comes first because setValue() leaves the bitmap as it was: a cell fetched as
    // null and then edited still has its null bit set.
    if (auto it = c.aside.constFind(row); it != c.aside.cend())
        return it->isNull();
    return (c.nulls[std::size_t(row) / 64] >> (row % 64)) & 1;
}

QVariant RowStore::value(int row, int column) const
{
    const Column &c = columns_[column];
    if (auto it = c.aside.constFind(row); it != c.aside.cend())
        return *it;
    const std::size_t r = std::size_t(row);
    const bool null = (c.nulls[r / 64] >> (r % 64)) & 1;
    switch (c.type) {
    case ftFloat: return null ? QVariant(QMetaType::fromType<double>()) : QVariant(c.doubles[r]);
    case ftWideString:
    case ftBlob: {
        if (null)
            return QVariant(c.type == ftBlob ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>());
        // A text begins where the row before it ends, and row 0 begins at 0. Null and aside rows
        // repeat the end offset, so this holds after them too.
        const std::int64_t end = c.ints.at(r), begin = r == 0 ? 0 : c.ints.at(r - 1);
        std::size_t size;
        const char *p = c.bytes.at(begin, end, size);
        if (c.type == ftBlob)
            return QByteArray(p, qsizetype(size));
        return QString::fromUtf8(p, qsizetype(size));
    }
    default: break;
    }
    const std::int64_t v = c.ints.at(r);
    switch (c.type) {
    case ftBoolean: return null ? QVariant(QMetaType::fromType<bool>()) : QVariant(v != 0);
    case ftInteger:
        if (null)
            return QVariant(QMetaType::fromType<int>());
        // A number too wide for int comes back as qlonglong instead of being cut, for example
        // 3000000000.
        return v >= INT32_MIN && v <= INT32_MAX ? QVariant(int(v)) : QVariant(qlonglong(v));
    case ftLargeint: return null ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(v));
    case ftBCD:
        return null ? QVariant(QMetaType::fromType<Decimal>())
                    : QVariant::fromValue(Decimal(v, std::max(c.decimalScale, 0)));
    case ftDate: return null ? QVariant(QMetaType::fromType<QDate>()) : QVariant(QDate::fromJulianDay(v));
    case ftTime:
        return null ? QVariant(QMetaType::fromType<QTime>()) : QVariant(QTime::fromMSecsSinceStartOfDay(int(v)));
    case ftDateTime:
        return null ? QVariant(QMetaType::fromType<QDateTime>())
                    : QVariant(QDateTime::fromMSecsSinceEpoch(v, Qt::TimeSpec(c.timeSpec)));
    default: return QVariant();
    }
}

// The slot and null bit keep what was fetched. A second edit of the same cell replaces the first
// in the map.
void RowStore::setValue(int row, int column, const QVariant &v)
{
    // Edits are few: they are kept aside rather than re-packing the buffers.
    columns_[column].aside.insert(row, v);
}

std::size_t RowStore::bytesUsed() const
{
    std::size_t n = sizeof *this;
    for (const Column &c : columns_) {
        n += sizeof c + c.nulls.capacity() * 8 + c.ints.bytes() + c.doubles.bytes() + c.bytes.bytes();
        // An estimate: a cell kept aside counts as 64 bytes, however long its value is.
        n += std::size_t(c.aside.size()) * 64;
    }
    return n;
}

} // namespace vettrel
