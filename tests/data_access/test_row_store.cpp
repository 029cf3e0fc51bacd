// The dataset's row store and its exact decimals, without a database.
#include "data_access/decimal.h"
#include "data_access/row_store.h"
#include <QDateTime>
#include <QtTest>

using namespace vettrel;

// Checks the decimal type first and then the row store that holds decimals among its columns.
// Slots ending in _data fill a table, and the slot of the same name runs once for each row of it,
// so a new case is a new row. The store tests share one order of calls: reset() sets the columns,
// each row is appended cell by cell and closed with endRow(), and only then are cells read back.
// No slot leaves state for another; each builds its own store.
class TestRowStore : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before the other slots, so the type is registered by the time decimals
    // travel inside a QVariant.
    void initTestCase() { Decimal::registerMetaType(); }
    void decimalText_data();
    void decimalText();
    void decimalArithmeticOfScales();
    void decimalsPastTheCompactForm_data();
    void decimalsPastTheCompactForm();
    void decimalRescaleAndRound_data();
    void decimalRescaleAndRound();
    void typedColumnsRoundTrip();
    void wholeNumbersWidenWithoutLoss();
    void looseTypesAndEdits();
    void invalidTimesStayInvalid();
    void textsAcrossChunkBoundaries();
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
    QTest::newRow("39 digits") << "123456789012345678901234567890123456789" << "123456789012345678901234567890123456789";
    // 71 fraction digits but a single significant one: the scale alone goes past 38 here.
    QTest::newRow("70 zeros after the point") << "0." + QString(70, u'0') + "1" << "0." + QString(70, u'0') + "1";
    QTest::newRow("negative, 60 digits")
        << "-" + QString(30, u'9') + "." + QString(30, u'1') << "-" + QString(30, u'9') + "." + QString(30, u'1');
    QTest::newRow("exponent past 38 digits") << "1e40" << "1" + QString(40, u'0');
    // 2.5E-50 is 25 at scale 51, hence 49 zeros and then the two digits.
    QTest::newRow("tiny exponent") << "-2.5E-50" << "-0." + QString(49, u'0') + "25";
    // The limits are 131072 digits before the point and 16383 after it. The next two rows each go
    // over one of them by a single digit: a 1 with 131072 zeros has 131073 digits.
    QTest::newRow("numeric's largest") << QString(131072, u'9') + "." + QString(16383, u'9')
                                       << QString(131072, u'9') + "." + QString(16383, u'9');
    QTest::newRow("a whole digit too many") << "1" + QString(131072, u'0') << "";
    QTest::newRow("a fraction digit too many") << "0." + QString(16384, u'1') << "";
    // The exponent is the smallest 64-bit integer. Its negation does not fit the same type, so the
    // text has to be refused without the sign being flipped or the zeros written out.
    QTest::newRow("absurd exponent") << "1e-9223372036854775808" << "";
    QTest::newRow("letters") << "12a" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("two points") << "1.2.3" << "";
}

void TestRowStore::decimalText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const auto d = Decimal::fromString(text);
    // A refused text ends here: both sides are false and there is no value to print.
    QCOMPARE(d.has_value(), !shown.isEmpty());
    if (d) {
        QCOMPARE(d->toString(), shown);
        // The variant's own string conversion must agree with toString(), trailing zeros included.
        QCOMPARE(QVariant::fromValue(*d).toString(), shown);
    }
}

void TestRowStore::decimalArithmeticOfScales()
{
    // Equality goes by value, not by scale: 1.50 and 1.5 are equal although they print
    // differently.
    const Decimal a = *Decimal::fromString(u"1.50"), b = *Decimal::fromString(u"1.5");
    QVERIFY(a == b);
    QVERIFY(*Decimal::fromString(u"-2") < b);
    // Raising the scale only adds zeros, so it loses nothing; lowering it is refused once a
    // nonzero digit would go, as with 1.25 at scale 1.
    QCOMPARE(b.rescaled(3)->toString(), QStringLiteral("1.500"));
    QVERIFY(!Decimal::fromString(u"1.25")->rescaled(1)); // would drop a digit
    QCOMPARE(a.toDouble(), 1.5);
}

// Past 38 digits the value is held as digits: the same answers, nothing lost.
void TestRowStore::decimalsPastTheCompactForm_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // a against b: -1, 0, 1
    const QString big = QString(40, u'9');
    QTest::newRow("same value, other scale") << big + ".5" << big + ".500" << 0;
    QTest::newRow("by the last digit") << big << big.chopped(1) + "8" << 1;
    // 41 digits that begin with 1 against 40 that begin with 9: comparing digits from the left
    // without first comparing lengths would give the wrong order.
    QTest::newRow("longer is larger") << big << "1" + big << -1;
    QTest::newRow("signs") << "-" + big << "1" << -1;
    // Below zero the larger magnitude is the smaller value, so the comparison of digits has to be
    // turned round.
    QTest::newRow("negatives") << "-" + big << "-1" << -1;
    QTest::newRow("tiny against zero") << "0." + QString(70, u'0') + "1" << "0" << 1;
    // 70 zeros after the point against 69: the first is a tenth of the second, though both have
    // the single digit 1.
    QTest::newRow("tiny against tiny") << "0." + QString(70, u'0') + "1" << "0." + QString(69, u'0') + "1" << -1;
    QTest::newRow("compact against big") << "99999999999999999999999999999999999999" << big << -1;
}

void TestRowStore::decimalsPastTheCompactForm()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const Decimal x = *Decimal::fromString(a), y = *Decimal::fromString(b);
    // One expected order drives three checks, so exactly one of equal, less and greater may hold.
    // Asking for < both ways catches a comparison that answers true in both directions.
    QCOMPARE(x == y, order == 0);
    QCOMPARE(x < y, order < 0);
    QCOMPARE(y < x, order > 0);
    if (order < 0) // doubles may tie, never cross
        QVERIFY(x.toDouble() <= y.toDouble());
    // Compares texts rather than values, because a changed scale would still count as equal.
    QCOMPARE(Decimal::fromString(x.toString())->toString(), x.toString());
}

void TestRowStore::decimalRescaleAndRound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("rescaled"); // empty: refused
    QTest::addColumn<QString>("rounded");
    QTest::newRow("pad") << "1.5" << 3 << "1.500" << "1.500";
    QTest::newRow("half up") << "1.235" << 2 << "" << "1.24";
    // Halves go away from zero on both sides: -1.235 becomes -1.24, not -1.23.
    QTest::newRow("half away from zero") << "-1.235" << 2 << "" << "-1.24";
    QTest::newRow("below half") << "1.2349" << 2 << "" << "1.23";
    // The carry runs through every digit and adds one in front: 9.995 has one whole digit, 10.00
    // has two.
    QTest::newRow("carry through nines") << "9.995" << 2 << "" << "10.00";
    // A negative value that rounds to nothing loses its sign as well; the text is 0.00, not -0.00.
    QTest::newRow("to zero") << "-0.004" << 2 << "" << "0.00";
    // Lowering the scale is allowed when only zeros go, so here both calls give the same answer.
    QTest::newRow("zeros dropped") << "2.500" << 1 << "2.5" << "2.5";
    QTest::newRow("38 digits padded past the compact form")
        << QString(38, u'9') << 2 << QString(38, u'9') + ".00" << QString(38, u'9') + ".00";
    // 37 nines and .50 make 39 digits. Rounding to scale 0 carries all the way up to a 1 with 37
    // zeros, which is 38 digits and fits the compact form again.
    QTest::newRow("big back to compact") << QString(37, u'9') + ".50" << 0 << "" << "1" + QString(37, u'0');
    QTest::newRow("tiny") << "0." + QString(70, u'0') + "1" << 2 << "" << "0.00";
    // One past the 16383 fraction digits allowed, so even rounding is refused, although the value
    // itself is only 1.
    QTest::newRow("scale beyond numeric's") << "1" << 16384 << "" << "";
}

void TestRowStore::decimalRescaleAndRound()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(QString, rescaled);
    QFETCH(QString, rounded);
    const Decimal d = *Decimal::fromString(text);
    const auto r = d.rescaled(scale);
    // A refusal becomes a null string, which compares equal to the empty text in the table.
    QCOMPARE(r ? r->toString() : QString(), rescaled);
    const auto n = d.rounded(scale);
    QCOMPARE(n ? n->toString() : QString(), rounded);
    // Only rescaling promises the same value; rounding may change it, so there is no such check
    // for it.
    if (r)
        QVERIFY(*r == d);
}

void TestRowStore::typedColumnsRoundTrip()
{
    RowStore s;
    s.reset({{QStringLiteral("i"), ftInteger}, {QStringLiteral("f"), ftFloat}, {QStringLiteral("t"), ftWideString},
             {QStringLiteral("d"), ftBCD}, {QStringLiteral("day"), ftDate}, {QStringLiteral("at"), ftDateTime},
             {QStringLiteral("b"), ftBlob}, {QStringLiteral("ok"), ftBoolean}});
    // A leap day with 5 milliseconds, so that storage cut to whole seconds would show.
    const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58, 5));
    // The byte array is given its length because it starts with a zero byte, where a plain C
    // string would end.
    const QList<QVariant> row{42, 2.5, QStringLiteral("Строка"), QVariant::fromValue(*Decimal::fromString(u"10.01")),
                              QDate(1999, 12, 31), at, QByteArray("\0\1\2", 3), true};
    // Enough rows to fill several of the columns' chunks; every third is NULL.
    constexpr int rows = 10000;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < row.size(); ++c)
            s.append(c, r % 3 == 1 ? QVariant() : row[c]);
        s.endRow();
    }
    QCOMPARE(s.rowCount(), rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < row.size(); ++c) {
            if (r % 3 == 1) {
                QVERIFY(s.isNull(r, c));
                QVERIFY(s.value(r, c).isNull());
            } else {
                QVERIFY(!s.isNull(r, c));
                QCOMPARE(s.value(r, c), row[c]);
            }
        }
    // Decimals of different scale count as equal, so the loop above would let 10.010 pass; the
    // text shows that the scale was kept. Row 0 is one of the filled rows.
    QCOMPARE(s.value(0, 3).value<Decimal>().toString(), QStringLiteral("10.01"));
}

void TestRowStore::wholeNumbersWidenWithoutLoss()
{
    RowStore s;
    s.reset({{QStringLiteral("n"), ftLargeint}});
    // Each step needs a wider integer than the last: -128 fits one byte, 300 two, -70000 four,
    // 5000000000 eight. The closing 7 is a small value after wide ones.
    QList<qint64> values{1, -128, 300, -70000, 5000000000LL, INT64_MIN, 7};
    // Past the first chunks: 20000 one-byte values, then wider ones, so that
    // widening meets a chunk half full behind full narrow ones.
    const auto later = [](int i) { return i < 20000 ? i % 100 - 50 : qint64(i) * 100000; };
    // Values run from -50 to 49 up to i = 19999. At 20000 they jump to 2000000000, which still
    // fits 32 bits, and from 21475 on, at 2147500000, they no longer do.
    for (int i = 0; i < 40000; ++i)
        values << later(i);
    // This store gets only the later values, so its first chunks fill up with narrow ones; in the
    // other store the widest value arrives within the first seven rows.
    RowStore narrow;
    narrow.reset({{QStringLiteral("n"), ftLargeint}});
    for (qint64 v : values) {
        s.appendInt(0, v);
        s.endRow();
    }
    for (int i = 0; i < 40000; ++i) {
        narrow.appendInt(0, later(i));
        narrow.endRow();
    }
    for (int r = 0; r < int(values.size()); ++r)
        QCOMPARE(s.value(r, 0).toLongLong(), values[r]);
    // Skips the seven leading values, which this store never received.
    for (int r = 0; r < 40000; ++r)
        QCOMPARE(narrow.value(r, 0).toLongLong(), values[r + 7]);
}

// A driver may hand over an invalid date or time that is not NULL: it
// must not come back as a real one (midnight, 1970-01-01).
void TestRowStore::invalidTimesStayInvalid()
{
    RowStore s;
    s.reset({{QStringLiteral("d"), ftDate}, {QStringLiteral("t"), ftTime}, {QStringLiteral("dt"), ftDateTime}});
    // Row 0 holds the invalid values. Row 1 holds real ones, midnight and the epoch among them,
    // which must stay valid and not be taken for missing.
    for (int row = 0; row < 2; ++row) {
        s.append(0, row ? QVariant(QDate(2024, 2, 29)) : QVariant(QDate()));
        s.append(1, row ? QVariant(QTime(0, 0)) : QVariant(QTime()));
        s.append(2, row ? QVariant(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)) : QVariant(QDateTime()));
        s.endRow();
    }
    QVERIFY(!s.value(0, 0).toDate().isValid());
    QVERIFY(!s.value(0, 1).toTime().isValid());
    QVERIFY(!s.value(0, 2).toDateTime().isValid());
    QCOMPARE(s.value(1, 0).toDate(), QDate(2024, 2, 29));
    QCOMPARE(s.value(1, 1).toTime(), QTime(0, 0));
    QCOMPARE(s.value(1, 2).toDateTime(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
}

void TestRowStore::looseTypesAndEdits()
{
    // SQLite lets a whole-number column hold text; an untyped expression
    // column takes the type of its first value.
    RowStore s;
    s.reset({{QStringLiteral("qty"), ftLargeint}, {QStringLiteral("expr"), ftWideString, true}});
    // The NULL comes first on purpose: it must not settle the type of the expression column. The 9
    // in the next row does, and the earlier cell stays NULL.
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
    // The returned number is the index of the new row, so with two rows present it is 2. Its cells
    // read as NULL until they are set.
    const int added = s.appendEmptyRow();
    QCOMPARE(added, 2);
    QVERIFY(s.isNull(2, 0));
    s.setValue(2, 0, 3);
    QVERIFY(!s.isNull(2, 0));
    QCOMPARE(s.value(2, 0).toInt(), 3);
}

// Text sizes that fill chunks exactly, spill past them and outgrow the
// largest chunk, interleaved with empty texts, NULLs and blobs through
// append(): every cell reads back byte for byte, through value() and raw().
void TestRowStore::textsAcrossChunkBoundaries()
{
    RowStore store;
    store.reset({{"t", ftWideString}, {"b", ftBlob}});
    const char *const pieces[] = {"a", "Ж", "€", "😀"};  // 1, 2, 3 and 4 bytes of UTF-8
    QList<QVariant> texts, blobs;
    int sizes[] = {0, 1, 65535, 65536, 65537, 3, 131072, 5 << 20, 0, 7, (1 << 22) + 1, 200000};
    int n = 0;
    for (int round = 0; round < 40; ++round) {
        for (int size : sizes) {
            QVariant text;
            // Every seventh text and every fifth blob is NULL. Neither number shares a factor with
            // the twelve sizes, so the NULLs move from size to size between rounds.
            if ((n % 7) != 6) {
                QByteArray u;
                // Adds whole characters until the size is reached, so the text is valid UTF-8 and
                // the size is a lower bound: n = 1 with size 1 gives "Ж1", three bytes. The row
                // number inside tells the texts of different rows apart.
                while (u.size() < size)
                    u += pieces[(n + u.size()) % 4] + QByteArray::number(n);
                text = QString::fromUtf8(u);
            } else {
                text = QVariant(QMetaType::fromType<QString>());
            }
            const QVariant blob = (n % 5) == 4 ? QVariant(QMetaType::fromType<QByteArray>())
                                               : QVariant(QByteArray(size % 1000, char(n)));
            if (text.isNull())
                store.appendNull(0);
            else {
                const QByteArray u = text.toString().toUtf8();
                store.appendText(0, u.constData(), std::size_t(u.size()));
            }
            store.append(1, blob);
            store.endRow();
            texts << text;
            blobs << blob;
            ++n;
        }
        if (round == 2)  // the large ones once are enough
            for (int &size : sizes)
                size = std::min(size, 70000);
    }
    QCOMPARE(store.rowCount(), n);
    for (int r = 0; r < n; ++r) {
        QVERIFY2(store.value(r, 0) == texts[r], qPrintable(QString::number(r)));
        // Size 0 gives an empty text, which must not come back as NULL, nor a NULL as an empty
        // text.
        QCOMPARE(store.value(r, 0).isNull(), texts[r].isNull());
        QCOMPARE(store.value(r, 1), blobs[r]);
        const RowStore::RawCell cell = store.raw(r, 0);
        if (texts[r].isNull()) {
            QCOMPARE(cell.kind, RowStore::RawCell::Null);
        } else {
            QCOMPARE(cell.kind, RowStore::RawCell::Bytes);
            // The raw cell is a pointer and a length, so the length has to be passed along.
            QCOMPARE(QByteArray(cell.bytes, qsizetype(cell.size)), texts[r].toString().toUtf8());
        }
    }
}

QTEST_GUILESS_MAIN(TestRowStore)
#include "test_row_store.moc"
