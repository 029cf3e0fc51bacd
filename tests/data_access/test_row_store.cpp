// The dataset's row store and its exact decimals, without a database.
#include "data_access/decimal.h"
#include "data_access/row_store.h"
#include <QDateTime>
#include <QtTest>

class TestRowStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Decimal::registerMetaType(); }
    void decimalText_data();
    void decimalText();
    void decimalArithmeticOfScales();
    void typedColumnsRoundTrip();
    void wholeNumbersWidenWithoutLoss();
    void looseTypesAndEdits();
};

void TestRowStore::decimalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // empty: refused
    QTest::newRow("scale kept") << "12.30" << "12.30";
    QTest::newRow("negative fraction") << "-0.05" << "-0.05";
    QTest::newRow("no leading digit") << ".5" << "0.5";
    QTest::newRow("sign and blanks") << " +7 " << "7";
    QTest::newRow("exponent up") << "1.5e3" << "1500";
    QTest::newRow("exponent down") << "15e-3" << "0.015";
    QTest::newRow("38 digits") << "12345678901234567890123456789012345678" << "12345678901234567890123456789012345678";
    QTest::newRow("39 digits") << "123456789012345678901234567890123456789" << "";
    QTest::newRow("letters") << "12a" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("two points") << "1.2.3" << "";
}

void TestRowStore::decimalText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const auto d = Decimal::fromString(text);
    QCOMPARE(d.has_value(), !shown.isEmpty());
    if (d) {
        QCOMPARE(d->toString(), shown);
        QCOMPARE(QVariant::fromValue(*d).toString(), shown);
    }
}

void TestRowStore::decimalArithmeticOfScales()
{
    const Decimal a = *Decimal::fromString(u"1.50"), b = *Decimal::fromString(u"1.5");
    QVERIFY(a == b);
    QVERIFY(*Decimal::fromString(u"-2") < b);
    QCOMPARE(b.rescaled(3)->toString(), QStringLiteral("1.500"));
    QVERIFY(!Decimal::fromString(u"1.25")->rescaled(1)); // would drop a digit
    QCOMPARE(a.toDouble(), 1.5);
}

void TestRowStore::typedColumnsRoundTrip()
{
    RowStore s;
    s.reset({{QStringLiteral("i"), ftInteger}, {QStringLiteral("f"), ftFloat}, {QStringLiteral("t"), ftWideString},
             {QStringLiteral("d"), ftBCD}, {QStringLiteral("day"), ftDate}, {QStringLiteral("at"), ftDateTime},
             {QStringLiteral("b"), ftBlob}, {QStringLiteral("ok"), ftBoolean}});
    const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58, 5));
    const QList<QVariant> row{42, 2.5, QStringLiteral("Строка"), QVariant::fromValue(*Decimal::fromString(u"10.01")),
                              QDate(1999, 12, 31), at, QByteArray("\0\1\2", 3), true};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < row.size(); ++c)
            s.append(c, r == 1 ? QVariant() : row[c]);
        s.endRow();
    }
    QCOMPARE(s.rowCount(), 3);
    for (int c = 0; c < row.size(); ++c) {
        QCOMPARE(s.value(0, c), row[c]);
        QCOMPARE(s.value(2, c), row[c]);
        QVERIFY(s.isNull(1, c));
        QVERIFY(s.value(1, c).isNull());
        QVERIFY(!s.isNull(2, c));
    }
    QCOMPARE(s.value(0, 3).value<Decimal>().toString(), QStringLiteral("10.01"));
}

void TestRowStore::wholeNumbersWidenWithoutLoss()
{
    RowStore s;
    s.reset({{QStringLiteral("n"), ftLargeint}});
    QList<qint64> values{1, -128, 300, -70000, 5000000000LL, INT64_MIN, 7};
    // Past the first runs: 5000 one-byte values, then wider ones, so that
    // widening meets a buffer that has grown.
    for (int i = 0; i < 9000; ++i)
        values << (i < 5000 ? i % 100 - 50 : qint64(i) * 100000);
    RowStore narrow;
    narrow.reset({{QStringLiteral("n"), ftLargeint}});
    for (qint64 v : values) {
        s.appendInt(0, v);
        s.endRow();
    }
    for (int i = 0; i < 9000; ++i) {
        narrow.appendInt(0, i < 5000 ? i % 100 - 50 : qint64(i) * 100000);
        narrow.endRow();
    }
    for (int r = 0; r < int(values.size()); ++r)
        QCOMPARE(s.value(r, 0).toLongLong(), values[r]);
    for (int r = 0; r < 9000; ++r)
        QCOMPARE(narrow.value(r, 0).toLongLong(), values[r + 7]);
}

void TestRowStore::looseTypesAndEdits()
{
    // SQLite lets a whole-number column hold text; an untyped expression
    // column takes the type of its first value.
    RowStore s;
    s.reset({{QStringLiteral("qty"), ftLargeint}, {QStringLiteral("expr"), ftWideString, true}});
    s.append(0, 5);
    s.append(1, QVariant());
    s.endRow();
    s.append(0, QStringLiteral("many"));
    s.append(1, qlonglong(9));
    s.endRow();
    QCOMPARE(s.value(1, 0), QVariant(QStringLiteral("many")));
    QCOMPARE(s.columnType(1), ftLargeint);
    QVERIFY(s.value(0, 1).isNull());
    QCOMPARE(s.value(1, 1).toLongLong(), 9);

    s.setValue(0, 0, QStringLiteral("edited"));
    QCOMPARE(s.value(0, 0), QVariant(QStringLiteral("edited")));
    const int added = s.appendEmptyRow();
    QCOMPARE(added, 2);
    QVERIFY(s.isNull(2, 0));
    s.setValue(2, 0, 3);
    QVERIFY(!s.isNull(2, 0));
    QCOMPARE(s.value(2, 0).toInt(), 3);
}

QTEST_GUILESS_MAIN(TestRowStore)
#include "test_row_store.moc"
