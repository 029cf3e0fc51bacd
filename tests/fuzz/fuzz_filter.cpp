// Filter texts against a fixed field list. A text is either refused with the
// filter's own EOleException and a positioned message, or compiled; a
// compiled filter gives the same answer on a row of QVariants and on the
// same row in a row store's typed columns, and for a decimal given as a
// mantissa and scale or as its text.
#include "data_access/errors.h"
#include "data_access/filter/row_filter.h"
#include "tests/data_access/test_filter_rows.h"
#include "tests/fuzz/fuzz_input.h"

using namespace vettrel;

namespace {

const QList<FilterField> &fields = filterTestFields;

const QList<QVariantList> &rows()
{
    static const QList<QVariantList> r = {
        {1, "Иванов", "Иван Иванов", "10.50", 1.5, QDate(2024, 1, 31), QDateTime(QDate(2024, 1, 31), QTime(10, 30)),
         QTime(10, 30), true, QByteArray("x"), "x"},
        {2, QVariant(), "", "-12345678901234567890.5", -1e300, "2023-12-31", "2024-03-01T09:00:00+03:00", "23:59:59.5",
         1, QVariant(), 5},
        {qlonglong(-9), "O'B*%", "a", 7.0, std::numeric_limits<double>::quiet_NaN(), QDate(), QDateTime(), QTime(),
         "false", QVariant(), QDate(1, 1, 1)},
        {QVariant(), "", QVariant(), "junk", QVariant(), "not a date", "2024-13-01", "25:00", "maybe", QVariant(),
         QVariant()},
    };
    return r;
}

// The same rows in a row store.
const RowStore &rowStore()
{
    static const RowStore store = [] {
        Decimal::registerMetaType();
        RowStore s;
        fillStore(s, rows(), fields);
        return s;
    }();
    return store;
}

// Only the decimal field holds a value: as a mantissa and scale, or as text.
const struct { qint64 mantissa; qint8 scale; const char16_t *text; } prices[] = {
    {1050, 2, u"10.50"}, {-5, 3, u"-0.005"}, {0, 4, u"0.0000"},
    {std::numeric_limits<qint64>::max(), 2, u"92233720368547758.07"},
    {std::numeric_limits<qint64>::min(), 0, u"-9223372036854775808"},
};

// One store per price, each at its own scale in the typed column.
const std::vector<RowStore> &priceStores()
{
    static const std::vector<RowStore> stores = [] {
        std::vector<RowStore> out(std::size(prices));
        for (std::size_t i = 0; i < out.size(); ++i) {
            QVariantList row(fields.size());
            row[3] = QVariant::fromValue(Decimal(prices[i].mantissa, prices[i].scale));
            fillStore(out[i], {row}, fields);
        }
        return out;
    }();
    return stores;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    RowFilter filter;
    try {
        filter = RowFilter::compile(text, fields);
    } catch (const EOleException &e) {
        // Parsed by hand: the message may echo lone surrogates, which a regular expression refuses.
        const QString &m = e.message();
        static const QString readable = QStringLiteral("Ошибка в фильтре в позиции ");
        static const QString unknown = QStringLiteral("» в фильтре в позиции ");
        qsizetype at = -1;
        if (m.startsWith(readable))
            at = readable.size();
        else if (m.startsWith(QStringLiteral("Неизвестное поле «")) && m.endsWith(u'.') && m.lastIndexOf(unknown) > 0)
            at = m.lastIndexOf(unknown) + unknown.size();
        FUZZ_CHECK(at > 0);
        qsizetype end = at;
        while (end < m.size() && m[end].isDigit())
            ++end;
        FUZZ_CHECK(end < m.size() && (m[end] == u':' || (m[end] == u'.' && end == m.size() - 1)));
        const qsizetype pos = m.mid(at, end - at).toLongLong();
        FUZZ_CHECK(pos >= 1 && pos <= text.size() + 1);
        return 0;
    }
    FUZZ_CHECK(filter.isEmpty() == text.trimmed().isEmpty());
    for (int r = 0; r < rows().size(); ++r)
        FUZZ_CHECK(filter.matches(VariantRow(rows()[r])) == filter.matches(rowStore(), r));
    for (std::size_t i = 0; i < std::size(prices); ++i) {
        QVariantList asText(fields.size());
        asText[3] = QString::fromUtf16(prices[i].text);
        FUZZ_CHECK(filter.matches(priceStores()[i], 0) == filter.matches(VariantRow(asText)));
    }
    return 0;
}
