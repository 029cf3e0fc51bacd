#include "data_access/filter/row_filter.h"

#include "data_access/decimal.h"
#include "data_access/filter/filter_cell.h"
#include "data_access/filter/filter_clause.h"
#include "data_access/filter/filter_parser.h"
#include "data_access/precise_time.h"
#include "data_access/row_store.h"

#include <QByteArrayView>
#include <algorithm>
#include <functional>

namespace vettrel {

struct RowFilter::Program {
    QList<filter::Group> groups;
    // What the store's cells are read through: the decoder's buffer and the
    // last cell read as a QVariant, kept from row to row.
    mutable filter::FilterUtf8Decoder decoder;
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
    program->groups = filter::Parser(text, fields).parseAll();
    // AND has no side effects, so the cheap tests of a group go first and
    // a text or LIKE test runs only on the rows that pass them.
    using filter::Clause, filter::How;
    auto cost = [](const Clause &c) { return c.how == How::Like ? 2 : c.how == How::Text ? 1 : 0; };
    for (filter::Group &g : program->groups)
        std::stable_sort(g.begin(), g.end(), [&](const Clause &a, const Clause &b) { return cost(a) < cost(b); });
    // The clauses have reached their final place: what points into their texts is bound now.
    for (filter::Group &g : program->groups)
        for (Clause &c : g)
            filter::prepareClause(c);
    f.program_ = program;
    return f;
}

bool RowFilter::isEmpty() const { return !program_; }

namespace filter {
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
} // namespace filter

bool RowFilter::matches(const FilterRow &row) const
{
    if (!program_)
        return true;
    return filter::evaluate(program_->groups, [&row](const filter::Clause &c) {
        const QVariant v = row.value(c.field);
        QString scratch;
        return filter::matchClause(c, filter::filterCellOf(v, scratch));
    });
}

namespace filter {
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
} // namespace filter

bool RowFilter::matches(const RowStore &store, int row) const
{
    if (!program_)
        return true;
    const Program &p = *program_;
    return filter::evaluate(p.groups, [&](const filter::Clause &c) { return filter::matchStored(c, store, row, p); });
}

void RowFilter::keepMatching(const RowStore &store, std::vector<int> &rows) const
{
    if (!program_)
        return;
    using namespace filter;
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
        for (const filter::Group &g : program_->groups)
            for (const filter::Clause &c : g)
                if (!used.contains(c.field))
                    used.append(c.field);
    std::sort(used.begin(), used.end());
    return used;
}

} // namespace vettrel
