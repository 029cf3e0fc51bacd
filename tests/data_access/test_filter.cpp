// The filter language against a small fixture of rows: every accepted text
// with the rows it selects, every refused text with the message it gives.
#include "data_access/errors.h"
#include "data_access/filter/row_filter.h"
#include "tests/data_access/test_filter_rows.h"

#include <QtTest>

using namespace vettrel;

namespace {

// Field order is column order: index 0 is Id, 1 Name, 2 Full Name, 3 Price, 4 Amount, 5 Paid, 6
// Created, 7 At, 8 Active, 9 Photo and 10 Note. The rows below and the numeric indexes used in
// later tests depend on it.
const QList<FilterField> &fields = filterTestFields;

// Values as the drivers hand them over: decimals as exact text or as a
// double, dates as QDate or as the text SQLite stores, integers of any width.
const QList<QVariantList> rows = {
    {1, "Иванов", "Иван Иванов", "10.50", 1.5, QDate(2024, 1, 31), QDateTime(QDate(2024, 1, 31), QTime(10, 30)),
     QTime(10, 30), true, QByteArray("\x89PNG"), "x"},
    {2, "петров", "Пётр Петров", "12345678901234567890.12", 2.25, QDate(2024, 2, 29),
     QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QTime(8, 0), false, QVariant(), 5},
    {3, "O'Brien", "Shaun O'Brien", "-0.5", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
     QVariant()},
    {4, QVariant(), "", "12345678901234567890.13", 1e10, "2023-12-31", "2024-03-01T09:00:00Z", "23:59:59", 1,
     QVariant(), QDate(2024, 5, 1)},
    {qlonglong(5), "СИДОРОВ 50%", "Анна Сидорова", 7.0, -3, QDate(2024, 1, 1),
     QDateTime(QDate(2024, 1, 31), QTime(0, 0)), QTime(0, 0), false, QVariant(), "abc"},
};

// Runs the filter over the fixture as plain variants and joins the first column of the matching
// rows with commas, in row order. No match gives an empty text.
QString selectedIds(const RowFilter &filter)
{
    QStringList ids;
    for (const QVariantList &row : rows)
        if (filter.matches(VariantRow(row)))
            ids << row.first().toString();
    return ids.join(',');
}

// The same rows as a dataset's store holds them, row by row and all at once.
QString storedIds(const RowFilter &filter, bool allAtOnce)
{
    Decimal::registerMetaType();
    RowStore store;
    fillStore(store, rows, fields);
    std::vector<int> kept;
    // With allAtOnce each row index is a candidate and keepMatching thins the list afterwards;
    // otherwise matches decides row by row and the list is final.
    for (int r = 0; r < store.rowCount(); ++r)
        if (allAtOnce || filter.matches(store, r))
            kept.push_back(r);
    // Narrows the list of row indexes in place. The survivors must stay in ascending order,
    // because the ids are compared as one joined text.
    if (allAtOnce)
        filter.keepMatching(store, kept);
    QStringList ids;
    // The kept numbers are store row indexes from 0, used here to look the id up in the fixture;
    // this relies on fillStore adding the rows in their given order.
    for (int r : kept)
        ids << rows[r].first().toString();
    return ids.join(',');
}

// Returns the message that compile throws for the text. Other exception types are not caught and
// fail the test by themselves.
QString refusal(const QString &text)
{
    try {
        RowFilter::compile(text, fields);
    } catch (const EOleException &e) {
        return e.message();
    }
    // Equals none of the expected messages, so a text that compiles by mistake shows up as a
    // readable mismatch.
    return QStringLiteral("(accepted)");
}

} // namespace

// Tests RowFilter from two sides: fixed tables of accepted and refused texts, and agreement
// between the ways a row can be stored. Accepted filters are run on variant rows and on a
// RowStore, because cells are read differently there and the answers must not differ.
class TestFilter : public QObject {
    Q_OBJECT

private slots:
    void selects_data();
    void selects();
    void refuses_data();
    void refuses();
    void typedCellsOfARowStore_data();
    void typedCellsOfARowStore();
    void utf8CellsMatchAsDecoded_data();
    void utf8CellsMatchAsDecoded();
    void emptyFilterAndFieldsUsed();
    void copiesShareTheCompiledProgram();
};

void TestFilter::selects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");
    // Each case pairs a filter with the ids it must select. Row 4 has a NULL Name, so Name <>
    // 'Иванов' leaves it out and gives 2,3,5. Prices in rows 2 and 4 differ only in the last
    // digit, .12 against .13, and would be equal as doubles; only an exact comparison gives 4
    // alone. A date without a time means midnight: Created = #2024-01-31# finds row 5 but not row
    // 1, which is at 10:30.
    const struct { const char *text; const char *ids; } cases[] = {
        {"", "1,2,3,4,5"},
        {"  \t ", "1,2,3,4,5"},
        // integers, keywords and field names in any case
        {"Id = 2", "2"},
        {"id=2", "2"},
        {"Id <> 2", "1,3,4,5"},
        {"Id >= 3 and Id <= 4", "3,4"},
        {"Id < 2 OR Id > 4", "1,5"},
        {"Id < 2.5", "1,2"},
        {"Id = '3'", "3"},
        // text: case-insensitive for Cyrillic too, NULL never compares
        {"Name = 'ИВАНОВ'", "1"},
        {"Name = 'O''Brien'", "3"},
        {"Name > 'п'", "2,5"},
        {"Name <> 'Иванов'", "2,3,5"},
        {"Name = Null", "4"},
        {"Name <> NULL", "1,2,3,5"},
        {"[Full Name] = ''", "4"},
        // LIKE with * or % at either end
        {"[Full Name] LIKE 'иван*'", "1"},
        {"[Full Name] LIKE '%ОВА'", "5"},
        {"[Full Name] LIKE '*o''b*'", "3"},
        {"[ Full Name ] like '%%'", "1,2,3,4,5"},
        {"[Full Name] LIKE ''", "4"},
        {"[Full Name] LIKE 'пётр петров'", "2"},
        {"Name LIKE '*50%'", "5"},
        // exact decimals beyond a double's precision, doubles, decimal text
        {"Price = 10.5", "1"},
        {"Price > 12345678901234567890.12", "4"},
        {"Price < 0", "3"},
        {"Price = '7'", "5"},
        {"Price >= 1.05e1", "1,2,4"},
        {"Amount > 2", "2,4"},
        {"Amount = 1.5e0", "1"},
        {"Amount < -2.5", "5"},
        // dates in three forms, date text from the store, strings converted
        {"Paid = #2024-01-31#", "1"},
        {"Paid = #31.01.2024#", "1"},
        {"Paid = #1/31/2024#", "1"},
        {"Paid < #2024-01-15#", "4,5"},
        {"Paid = '2024-02-29'", "2"},
        {"Created >= #2024-01-31 10:30#", "1,2,4"},
        {"Created = #2024-01-31#", "5"},
        {"Created < #2024-03-01T09:00:01#", "1,2,4,5"},
        {"At > #10:00#", "1,4"},
        {"At = '08:00:00'", "2"},
        {"Active = True", "1,4"},
        {"Active = 0", "2,5"},
        {"Active <> 'false'", "1,4"},
        {"Photo <> Null", "1"},
        // a field of no known kind is read the way its value is written
        {"Note = 5", "2"},
        {"Note = 'ABC'", "5"},
        {"Note = #2024-05-01#", "4"},
        // AND binds tighter; AND groups may be ORed together
        {"(Id = 1 AND Name = 'Иванов') OR Id = 5", "1,5"},
        {"((Id = 1)) or (Id = 2 and Price > 0)", "1,2"},
        {"Id = 1 OR Id = 2 OR (Id > 3 AND Active = True)", "1,2,4"},
        {"(Id > 1 AND Id < 5) AND Name <> Null", "2,3"},
        {"(Id = 1 OR Id = 3) OR (Id = 5)", "1,3,5"},
    };
    // The filter text doubles as the row name, so a failure shows which filter broke. The literals
    // hold Cyrillic and are decoded as UTF-8 explicitly.
    for (const auto &c : cases)
        QTest::newRow(c.text) << QString::fromUtf8(c.text) << QString::fromUtf8(c.ids);
}

void TestFilter::selects()
{
    QFETCH(QString, text);
    QFETCH(QString, ids);
    // One compiled filter serves all three runs below, so matching must not leave state in it that
    // alters a later run.
    const RowFilter filter = RowFilter::compile(text, fields);
    QCOMPARE(selectedIds(filter), ids);
    QCOMPARE(storedIds(filter, false), ids);
    QCOMPARE(storedIds(filter, true), ids);
}

void TestFilter::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The brackets are balanced, so only their depth can be refused. The expected position 65 is
    // the 65th opening bracket, which means 64 levels are still accepted.
    const QString deep = QString(70, u'(') + "Id = 1" + QString(70, u')');
    // Positions count from 1 in the text as typed. Id = has four characters, so a missing value is
    // reported at 5, just past the end. In Name LIKE '*O''B%r' the doubled quote counts as two
    // characters, which puts the misplaced % at 17. When an OR group is joined by AND, the
    // position is that of the AND, whichever side the group is on. The text is a QString because a
    // lone surrogate such as U+D800 has no valid UTF-8 literal.
    const struct { QString text; const char *message; } cases[] = {
        {"Id =", "Ошибка в фильтре в позиции 5: после «=» ожидалось значение."},
        {"Id >= Name", "Ошибка в фильтре в позиции 7: после «>=» ожидалось значение."},
        {"Id = abc 'x", "Ошибка в фильтре в позиции 6: после «=» ожидалось значение."},
        {"Nmae = 1", "Неизвестное поле «Nmae» в фильтре в позиции 1."},
        {"Id = 1 OR [Full  Name] = 'x'", "Неизвестное поле «Full  Name» в фильтре в позиции 11."},
        {"[Price %1] = 1", "Неизвестное поле «Price %1» в фильтре в позиции 1."},
        {"[] = 1", "Ошибка в фильтре в позиции 1: внутри «[]» ожидалось имя поля."},
        {"= 1", "Ошибка в фильтре в позиции 1: ожидалось имя поля."},
        {"Id = 1 AND", "Ошибка в фильтре в позиции 11: в конце текста ожидалось имя поля."},
        {"Id 1", "Ошибка в фильтре в позиции 4: после «Id» ожидался оператор сравнения."},
        {"Id ! 1", "Ошибка в фильтре в позиции 4: неожиданный символ «!»."},
        // characters that would not show are named by their code
        {"Id = 1 OR \u0007", "Ошибка в фильтре в позиции 11: неожиданный символ U+0007."},
        {"Id " + QString(QChar(0xD800)) + " 1", "Ошибка в фильтре в позиции 4: неожиданный символ U+D800."},
        {"Id = 1 Name = 'x'", "Ошибка в фильтре в позиции 8: ожидалось AND или OR."},
        {"Id = 1)", "Ошибка в фильтре в позиции 7: у «)» нет парной «(»."},
        {"(Id = 1", "Ошибка в фильтре в позиции 1: у «(» нет парной «)»."},
        {"(Id = 1 Id = 2)", "Ошибка в фильтре в позиции 9: ожидалось «)», AND или OR."},
        {"Name = 'abc", "Ошибка в фильтре в позиции 8: у текстового значения нет закрывающей кавычки."},
        {"Paid = #2024-01-31", "Ошибка в фильтре в позиции 8: у даты нет закрывающего «#»."},
        {"[Full Name = 'x'", "Ошибка в фильтре в позиции 1: у имени поля нет закрывающей «]»."},
        {"(Id = 1 OR Id = 2) AND Name = 'x'",
         "Ошибка в фильтре в позиции 20: группу OR нельзя соединить с другим условием через AND; "
         "пишите (a AND c) OR (b AND c) вместо (a OR b) AND c."},
        {"Name = 'x' AND (Id = 1 OR Id = 2)",
         "Ошибка в фильтре в позиции 12: группу OR нельзя соединить с другим условием через AND; "
         "пишите (a AND c) OR (b AND c) вместо (a OR b) AND c."},
        {"Name LIKE 'a*b'",
         "Ошибка в фильтре в позиции 13: шаблон LIKE допускает подстановочные знаки * и % только в начале и в конце."},
        {"Name LIKE '*O''B%r'",
         "Ошибка в фильтре в позиции 17: шаблон LIKE допускает подстановочные знаки * и % только в начале и в конце."},
        {"Name LIKE abc", "Ошибка в фильтре в позиции 11: после LIKE ожидался шаблон в кавычках."},
        {"Id LIKE '1*'", "Ошибка в фильтре в позиции 9: LIKE требует текстового поля, а поле «Id» хранит целое число."},
        {"Id = 'abc'", "Ошибка в фильтре в позиции 6: 'abc' нельзя сравнить с полем «Id»: оно хранит целое число."},
        {"Price = '1e5x'",
         "Ошибка в фильтре в позиции 9: '1e5x' нельзя сравнить с полем «Price»: оно хранит десятичное число."},
        {"Paid = 5", "Ошибка в фильтре в позиции 8: 5 нельзя сравнить с полем «Paid»: оно хранит дату."},
        {"Paid = '31 января'",
         "Ошибка в фильтре в позиции 8: '31 января' нельзя сравнить с полем «Paid»: оно хранит дату."},
        {"At = #2024-01-01#",
         "Ошибка в фильтре в позиции 6: #2024-01-01# нельзя сравнить с полем «At»: оно хранит время суток."},
        {"Paid = #10:30#",
         "Ошибка в фильтре в позиции 8: #10:30# нельзя сравнить с полем «Paid»: оно хранит дату."},
        {"Paid = #2024-02-30#",
         "Ошибка в фильтре в позиции 8: «2024-02-30» — не дата и не время, которые читает фильтр "
         "(пишите yyyy-mm-dd, dd.mm.yyyy или m/d/yyyy, можно с hh:mm[:ss])."},
        {"Active = 'maybe'",
         "Ошибка в фильтре в позиции 10: 'maybe' нельзя сравнить с полем «Active»: оно хранит True или False."},
        {"Photo = 'x'", "Ошибка в фильтре в позиции 9: поле «Photo» хранит двоичные данные, его можно сравнить только с Null."},
        {"Id > Null", "Ошибка в фильтре в позиции 6: с Null сравнивают только = и <>."},
        {"Id = 1e999", "Ошибка в фильтре в позиции 6: число 1e999 вне допустимого диапазона."},
        {deep, "Ошибка в фильтре в позиции 65: скобки вложены слишком глубоко."},
    };
    // Row names are cut to 40 characters, which keeps the deeply bracketed text from flooding the
    // output; the full text still goes into the column.
    for (const auto &c : cases)
        QTest::newRow(qPrintable(c.text.left(40))) << c.text << QString::fromUtf8(c.message);
}

void TestFilter::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The whole message is compared, not just the position, so a change in wording has to be made
    // in the table as well.
    QCOMPARE(refusal(text), message);
}

void TestFilter::typedCellsOfARowStore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");
    // The stored value ends in .807 and the filter's in .806. At this size neighbouring doubles
    // are more than 1 apart, so only a comparison of the exact digits can tell them apart.
    QTest::newRow("exact beyond a double") << "Price > 9223372036854775.806" << "2";
    // The cell is 10500 at scale 3, that is 10.500, and must equal 10.5 although the scales
    // differ.
    QTest::newRow("scale and trailing zeros") << "Price = 10.5" << "1";
    // The cell is -5 at scale 3, that is -0.005. The sign must survive even though the whole part
    // is zero.
    QTest::newRow("negative below one") << "Price < 0 AND Price > -0.01" << "3";
    // Note has no fixed kind, so the quoted value asks for a text comparison and the mantissa has
    // to be written out as -0.005 first.
    QTest::newRow("text compare of a decimal") << "Note = '-0.005'" << "3";
    QTest::newRow("UTF-8 text, Cyrillic case") << "Name LIKE '*ИВАН*' OR Name = 'ПЁТР'" << "1,2";
}

// Decimals as the store keeps them, a mantissa at its column's scale,
// beside UTF-8 text; Note holds the decimals too.
void TestFilter::typedCellsOfARowStore()
{
    QFETCH(QString, text);
    QFETCH(QString, ids);
    // A cell's value is the mantissa divided by ten to the power of scale. The middle one is the
    // largest mantissa that fits in 64 bits, so scaling it up during a comparison would overflow.
    const struct { qint64 mantissa; int scale; const char *name; } cells[] = {
        {10500, 3, "Иван Иванов"},
        {std::numeric_limits<qint64>::max(), 3, "пётр"},  // 9223372036854775.807
        {-5, 3, "x"},
    };
    QList<QVariantList> stored;
    for (const auto &c : cells) {
        // The list starts as invalid variants, which serve as NULLs; only Name, Price and Note are
        // filled.
        QVariantList row(fields.size());
        row[1] = QString::fromUtf8(c.name);
        row[3] = row[10] = QVariant::fromValue(Decimal(c.mantissa, c.scale));
        stored.append(row);
    }
    RowStore store;
    fillStore(store, stored, fields);
    // Makes sure the decimals really are stored as integers. Were they kept as text, the filters
    // could still give the right rows without touching the code this test is for.
    for (int r = 0; r < store.rowCount(); ++r)
        QVERIFY(store.raw(r, 3).kind == RowStore::RawCell::Int && store.raw(r, 10).kind == RowStore::RawCell::Int);
    const RowFilter filter = RowFilter::compile(text, fields);
    QStringList hit;
    // Id is NULL in these rows, so a hit is reported by its row number, counted from 1.
    for (int i = 0; i < store.rowCount(); ++i)
        if (filter.matches(store, i))
            hit << QString::number(i + 1);
    QCOMPARE(hit.join(','), ids);
}

// Text tests answered on UTF-8 bytes agree with the same tests on the
// decoded text, for every pair of these texts and filters: ASCII and not,
// characters that fold onto ASCII letters, surrogate pairs, texts shorter
// and longer than the pattern, and bytes that are not UTF-8 at all.
void TestFilter::utf8CellsMatchAsDecoded_data()
{
    QTest::addColumn<QString>("text");
    // UTF-8 bytes and UTF-16 units do not sort alike. U+FFFD starts with byte EF, below the F0 of
    // 😀, yet as a UTF-16 unit it is above the surrogates of 😀. The < and > filters with these
    // characters catch a plain byte comparison that differs from the decoded one. Patterns such as
    // 'k*' and 's*' meet U+212A and U+017F, which fold to k and s but take three bytes and two.
    const char *const filters[] = {
        "Name LIKE 'k*'", "Name LIKE '*k'", "Name LIKE '*ELV*'", "Name LIKE 'kelvin'", "Name LIKE 's*'",
        "Name LIKE 'strasse'", "Name LIKE 'возврат*'", "Name LIKE '*ВОЗВРАТ'", "Name LIKE '*ТОВ*'",
        "Name LIKE '*😀'", "Name LIKE '😀*'", "Name LIKE '*b'", "Name LIKE ''", "Name LIKE '*'", "Name LIKE 'i*'",
        "Name LIKE 'ärg*'", "Name = 'abc'", "Name <> 'ABC'", "Name < 'abd'", "Name >= 'Zeta'", "Name > 'z'",
        "Name <= '_'", "Name = ''", "Name <> ''", "Name = 'возврат товара'", "Name <> 'ВОЗВРАТ'",
        "Name < 'ВОЗВРАТ'", "Name = 'kelvin'", "Name > '😀'", "Name < 'a😀'", "Name = 'ÄRGER'",
        "Name > '\uFFFD'", "Name LIKE 'ab*' OR Name LIKE '*😀b'", "Name LIKE 'σοφ*'", "Name = 'ΣΟΦΊΑ'",
        "Name LIKE 'ёж'", "Name <> 'Ёж'", "Name LIKE 'ΣΟΦ*'",
    };
    for (const char *f : filters)
        QTest::newRow(f) << QString::fromUtf8(f);
}

void TestFilter::utf8CellsMatchAsDecoded()
{
    QFETCH(QString, text);
    const QByteArray long1 = QByteArray("k") + QByteArray(300, 'x');
    // 307 characters but 614 bytes, so a length taken in one unit and used as the other would show
    // here.
    const QByteArray long2 = QString(QStringLiteral("возврат") + QString(300, u'ж')).toUtf8();
    // The bad bytes include sequences cut short, a stray continuation byte, an overlong form and
    // an encoded surrogate. The literal "\x80" "abc" is split because a \x escape takes in every
    // hex digit that follows, and a, b and c are hex digits.
    const QList<QByteArray> values = {
        "", "k", "K", "Kelvin", "\u212A" "elvin", "kelvi\u212A", "\u017Ftrasse", "STRASSE", "возврат товара",
        "ВОЗВРАТ", "возвра", "товара возврат", "x😀", "😀", "a😀b", "ab😀", "😀b", "abc", "ABC", "abd", "ab", "_abc",
        "Zeta", "zeta", "İstanbul", "istanbul", "Ärger", "ärger", long1, long2, "\xC3", "ab\xFF", "\x80" "abc",
        "k\xE2\x82", "\xF0\x9F\x98", "Σοφία", "ςοφ", "σοφ", "ΣΟΦΙΑ", "Ёж", "ЁЖ", "ежи", "\xC0\x80", "\xED\xA0\x80ж",
    };
    RowStore store;
    // No rows are passed in: they are appended below as raw bytes, since going through QString
    // would replace the invalid ones before the store saw them.
    fillStore(store, {}, fields);
    for (const QByteArray &v : values) {
        // A row is built with one append per field in column order, closed by endRow. Only column
        // 1, Name, gets the bytes, which is the field the filters above test.
        for (int c = 0; c < fields.size(); ++c)
            if (c == 1)
                store.appendText(c, v.constData(), std::size_t(v.size()));
            else
                store.appendNull(c);
        store.endRow();
    }
    const RowFilter filter = RowFilter::compile(text, fields);
    // There are no expected ids here: the answer for the decoded text is the reference, and that
    // path is checked against fixed results in selects.
    for (int r = 0; r < values.size(); ++r) {
        // The text as the dataset shows it, bad bytes as U+FFFD.
        QVariantList shown(fields.size());
        shown[1] = QString::fromUtf8(values[r]);
        // On failure the value is printed as hex, because invalid UTF-8 would not be readable in
        // the log.
        QVERIFY2(filter.matches(store, r) == filter.matches(VariantRow(shown)), values[r].toHex().constData());
    }
}

void TestFilter::emptyFilterAndFieldsUsed()
{
    // A default-constructed filter is empty and lets rows through, even one with NULLs; compiling
    // blank text gives an empty filter as well.
    const RowFilter none;
    QVERIFY(none.isEmpty());
    QVERIFY(none.matches(VariantRow(rows.at(3))));
    QVERIFY(RowFilter::compile(" ", fields).isEmpty());

    const RowFilter f = RowFilter::compile("Price > 1 AND Id = 2 OR [full name] LIKE 'a*' OR Id = 3", fields);
    QVERIFY(!f.isEmpty());
    // Field indexes come back sorted and without repeats, not in the order of the text: Price, Id,
    // Full Name and Id again give 0, 2, 3. The field name is found despite its lower case.
    QCOMPARE(f.fieldsUsed(), (QList<int>{0, 2, 3}));
}

void TestFilter::copiesShareTheCompiledProgram()
{
    // Exact decimals and LIKE matchers point into the compiled clauses:
    // they must survive the compiling text and the filter being copied.
    RowFilter copy;
    {
        QString text = "Price > 12345678901234567890.12 OR [Full Name] LIKE '*сидор*'";
        const RowFilter original = RowFilter::compile(text, fields);
        // Overwrites the source text, so a filter still reading from it would see only x
        // characters. The original filter is destroyed at the end of this block, leaving the copy
        // as the only owner.
        text.fill(u'x');
        copy = original;
    }
    // Row 4 comes from the exact decimal and row 5 from the LIKE pattern, so the result depends on
    // both kinds of compiled data still being intact.
    QCOMPARE(selectedIds(copy), QStringLiteral("4,5"));
}

// No application object is created, so tests added here cannot rely on an event loop or on
// QCoreApplication.
QTEST_APPLESS_MAIN(TestFilter)
#include "test_filter.moc"
