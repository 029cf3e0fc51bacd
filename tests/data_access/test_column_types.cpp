// Columns typed as each engine declares them, read at full precision, and
// written back so that a row read is found again.
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/errors.h"
#include "data_access/precise_time.h"
#include "tests/data_access/engine_fixture.h"
#include <QtTest>
#include <memory>

using namespace vettrel;

namespace {
// The ty table that initTestCase builds through this string is the one embeddedTypes and
// embeddedFilters read back. They do so on queries of their own, so what they see has gone through
// the stored table and not through a shared dataset.
const QString kEmbedded = QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                         "Initial Catalog=WORK_SQL;Data Source=(localdb)\\SQLEXPRESS");

// A private query on the connection, for set-up and for reading what is stored.
std::unique_ptr<TADOQuery> probe(const QString &connection, const QString &sql)
{
    // Nothing runs here: the caller owns the query and chooses between ExecSQL, as run does, and
    // Open, as cell and embeddedFilters do.
    auto q = std::make_unique<TADOQuery>();
    q->setName(QStringLiteral("Probe"));
    q->setConnectionString(connection);
    q->setSQLText(sql);
    return q;
}

// The temporary query lives to the end of the statement, so it is gone as soon as the text has
// run. A failure leaves as an exception and ends the calling test.
void run(const QString &connection, const QString &sql) { probe(connection, sql)->ExecSQL(); }

QString cell(const QString &connection, const QString &sql)
{
    // A missing row comes back as a marker text, so a failed comparison tells it apart from a row
    // whose cell is empty.
    const auto q = probe(connection, sql);
    q->Open();
    return q->IsEmpty() ? QStringLiteral("<no row>") : q->Fields(0).AsString();
}

int rowsPassing(TADOQuery &q, const QString &filter)
{
    // The filter stays on and the query is left on the last row that passed; embeddedFilters
    // relies on that when it reads id after counting.
    q.setFilter(filter);
    q.setFiltered(true);
    // Going to the end first makes the count final: a dataset that reads page by page reports -1
    // until its last row has arrived.
    q.Last();
    return q.RecordCount();
}
} // namespace

class TestColumnTypes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void embeddedTypes_data();
    void embeddedTypes();
    void embeddedFilters();
    void untouchedTimesFindTheirRow_data();
    void untouchedTimesFindTheirRow();

private:
    // Holds the embedded instance's data and the engine profiles' files for the run; QTemporaryDir
    // removes it when the test object goes.
    QTemporaryDir dir_;
};

void TestColumnTypes::initTestCase()
{
    QVERIFY(dir_.isValid());
    // This has to come before the first run below, because that is what first connects to the
    // embedded instance.
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    run(kEmbedded, QStringLiteral("CREATE TABLE ty (id INTEGER PRIMARY KEY, b BIT, d DATE, dt DATETIME, dt2 DATETIME2(7),"
                                  " sdt SMALLDATETIME, t TIME, m MONEY, dec DECIMAL_TEXT(14,2), bi BIGINT, vb VARBINARY(16))"));
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a detour
    // through floating point would show as ...992.
    run(kEmbedded, QStringLiteral("INSERT INTO ty VALUES (1, 1, '2020-01-15', '2020-01-15 00:00:00', "
                                  "'2020-01-15 10:20:30.1234567', '2020-01-15 10:20:00', '10:20:30', '10.50', '7', "
                                  "9007199254740993, x'00ff')"));
    // Row 2 has the one amount above 100, which the filter on m looks for, and NULLs in the
    // columns the other rows are asked about.
    run(kEmbedded, QStringLiteral("INSERT INTO ty VALUES (2, 0, '2021-03-01', '2021-03-01 08:00:00', NULL, NULL, NULL, "
                                  "'150', '12.5', NULL, NULL)"));
    // Row 3 holds a real leap day and a moment before 1970 with a fraction, where arithmetic on
    // negative epoch times tends to go wrong.
    run(kEmbedded, QStringLiteral("INSERT INTO ty (id, d, dt) VALUES (3, '2024-02-29', '1969-12-31 23:59:59.500')"));
    // Neither value of row 4 exists: 2023 is no leap year and there is no month 13. The engine
    // stores them all the same, and reading must give the text back.
    run(kEmbedded, QStringLiteral("INSERT INTO ty (id, d, dt) VALUES (4, '2023-02-29', '2023-13-01 10:00:00')"));
}

// The type and text of each declared SQL Server type, exact decimals on and off.
void TestColumnTypes::embeddedTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("bcd");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("BIT") << "b" << 1 << true << int(ftBoolean) << "true";
    QTest::newRow("DATE") << "d" << 1 << true << int(ftDate) << "2020-01-15";
    QTest::newRow("DATETIME") << "dt" << 1 << true << int(ftDateTime) << "2020-01-15 00:00:00";
    QTest::newRow("DATETIME2(7), 7 digits kept") << "dt2" << 1 << true << int(ftDateTime) << "2020-01-15 10:20:30.1234567";
    QTest::newRow("SMALLDATETIME") << "sdt" << 1 << true << int(ftDateTime) << "2020-01-15 10:20:00";
    QTest::newRow("TIME") << "t" << 1 << true << int(ftTime) << "10:20:30";
    // The stored '10.50' gains zeros up to the four places of MONEY; the next row reads the same
    // cell as a double, which has no scale to show.
    QTest::newRow("MONEY, scale 4") << "m" << 1 << true << int(ftBCD) << "10.5000";
    QTest::newRow("MONEY without BCD") << "m" << 1 << false << int(ftFloat) << "10.5";
    QTest::newRow("DECIMAL_TEXT(14,2)") << "dec" << 1 << true << int(ftBCD) << "7.00";
    QTest::newRow("DECIMAL_TEXT without BCD") << "dec" << 1 << false << int(ftFloat) << "7";
    QTest::newRow("BIGINT beyond a double") << "bi" << 1 << true << int(ftLargeint) << "9007199254740993";
    QTest::newRow("DATE, a leap day") << "d" << 3 << true << int(ftDate) << "2024-02-29";
    QTest::newRow("DATETIME before 1970") << "dt" << 3 << true << int(ftDateTime) << "1969-12-31 23:59:59.500";
    QTest::newRow("DATE that is none: its text") << "d" << 4 << true << int(ftDate) << "2023-02-29";
    QTest::newRow("DATETIME that is none: its text") << "dt" << 4 << true << int(ftDateTime) << "2023-13-01 10:00:00";
    // The null QString sends this row to the comparison of bytes in embeddedTypes. A row expecting
    // an empty text would need a non-null empty string instead.
    QTest::newRow("VARBINARY") << "vb" << 1 << true << int(ftBlob) << QString(); // how a blob shows is the grid's matter
}

void TestColumnTypes::embeddedTypes()
{
    QFETCH(QString, column);
    QFETCH(int, id);
    QFETCH(bool, bcd);
    QFETCH(int, type);
    QFETCH(QString, text);
    TADOQuery q;
    q.setName(QStringLiteral("ADOQuery1"));
    q.setConnectionString(kEmbedded);
    q.setEnableBCD(bcd);
    // A column name cannot be bound as a parameter, so it is put into the text; the names come
    // from the rows above.
    q.setSQLText(QStringLiteral("SELECT %1 FROM ty WHERE id = %2").arg(column).arg(id));
    q.Open();
    QCOMPARE(int(q.Fields(0).DataType()), type);
    // isNull, not isEmpty, picks the branch. The expected bytes are given with their length, 2,
    // because the first of them is zero and would end a plain C string.
    if (!text.isNull())
        QCOMPARE(q.Fields(0).AsString(), text);
    else
        QCOMPARE(q.Fields(0).Value().toByteArray(), QByteArray("\x00\xff", 2));
}

// Filters compare values of the column's type: none misses silently.
void TestColumnTypes::embeddedFilters()
{
    const auto demo = probe(kEmbedded, QStringLiteral("SELECT * FROM GLSGrafic"));
    demo->Open();
    QCOMPARE(rowsPassing(*demo, QStringLiteral("Paid = True")), 300);

    const auto all = probe(kEmbedded, QStringLiteral("SELECT * FROM ty"));
    TADOQuery &q = *all;
    q.Open();
    // The literal has no time of day and so means midnight, which is what row 1 stores in dt.
    QCOMPARE(rowsPassing(q, QStringLiteral("dt = #2020-01-15#")), 1);
    QCOMPARE(rowsPassing(q, QStringLiteral("m > 100")), 1);
    // Last inside rowsPassing left the query on the row that passed, so this shows it was row 2
    // with its 150, and not merely that one row passed.
    QCOMPARE(q.FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("2"));
    // As text, row 4's 2023-02-29 would also sort after the literal; since it is no date it must
    // not count.
    QCOMPARE(rowsPassing(q, QStringLiteral("d >= #2021-01-01#")), 2); // 2021-03-01 and the leap day
    QCOMPARE(rowsPassing(q, QStringLiteral("dt < #1970-01-01#")), 1);
}

// A time the engine holds more exactly than Qt's types (microseconds, a
// text form of its own) in a keyless table: editing another column, or the
// time itself, finds the row; the untouched value stays as stored.
void TestColumnTypes::untouchedTimesFindTheirRow_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // a new value typed into the time itself
    // An engine that is not there adds no rows, so the embedded ones still run without it.
    const EngineProfile pg = engineNamed(QStringLiteral("postgresql"), dir_.path());
    QTest::newRow("embedded DATETIME2(7)") << kEmbedded << "DATETIME2(7)" << "2020-01-15 10:20:30.1234567"
                                           << "2020-01-15 10:20:30.7654321";
    QTest::newRow("embedded DATETIME, T form") << kEmbedded << "DATETIME" << "2020-01-15T10:20:30"
                                               << "2020-01-16 11:00:00";
    QTest::newRow("embedded DATE with a time") << kEmbedded << "DATE" << "2020-01-15 00:00:00" << "2020-01-16";
    if (pg.skipReason.isEmpty()) {
        QTest::newRow("PostgreSQL timestamp") << pg.connectionString << "timestamp" << "2020-01-15 10:20:30.123456"
                                              << "2020-01-15 10:20:30.654321";
        QTest::newRow("PostgreSQL timestamptz") << pg.connectionString << "timestamptz"
                                                << "2020-01-15 10:20:30.123456+00" << "2020-01-15 10:20:30.000001+00";
        // The offset differs from one value to the other: 10:20:30.5+03 is 07:20:30.5 in UTC, and
        // 10:20:31.25+05 is 05:20:31.25.
        QTest::newRow("PostgreSQL timestamptz, milliseconds") << pg.connectionString << "timestamptz"
                                                              << "2020-01-15 10:20:30.5+03" << "2020-01-15 10:20:31.25+05";
        QTest::newRow("PostgreSQL time with time zone") << pg.connectionString << "timetz" << "10:20:30.123456+03"
                                                        << "10:20:30.5+01";
        QTest::newRow("PostgreSQL time with time zone, whole seconds") << pg.connectionString << "timetz"
                                                                       << "10:20:30+03" << "11:00:00-02";
        QTest::newRow("PostgreSQL time") << pg.connectionString << "time" << "10:20:30.123456" << "23:59:59.999999";
    }
    const EngineProfile odbc = engineNamed(QStringLiteral("odbc-postgresql"), dir_.path());
    if (odbc.skipReason.isEmpty()) {
        QTest::newRow("ODBC PostgreSQL timestamp") << odbc.connectionString << "timestamp"
                                                   << "2020-01-15 10:20:30.123456" << "2020-01-15 10:20:30.654321";
        QTest::newRow("ODBC PostgreSQL time") << odbc.connectionString << "time" << "10:20:30.123456" << "10:20:30.000001";
    }
}

void TestColumnTypes::untouchedTimesFindTheirRow()
{
    QFETCH(QString, connection);
    QFETCH(QString, type);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    // Tells whether the ::text cast below is understood; the ODBC rows reach PostgreSQL too,
    // through a string that names MSDASQL.
    const bool pg = connection.contains(u"PostgreSQL") || connection.contains(u"MSDASQL");
    // A failed check returns before the drop at the end, so the table of an earlier row may still
    // be there.
    run(connection, QStringLiteral("DROP TABLE IF EXISTS keyless_times"));
    run(connection, QStringLiteral("CREATE TABLE keyless_times (ts %1, note VARCHAR(20))").arg(type));
    run(connection, QStringLiteral("INSERT INTO keyless_times VALUES ('%1', 'a')").arg(stored));
    // The server's text of the value, whatever its time zone setting.
    const QString asText = pg ? QStringLiteral("SELECT ts::text FROM keyless_times") : QStringLiteral("SELECT ts FROM keyless_times");
    // Taken before any edit, this is what the untouched time is held against after the first Post.
    const QString storedText = cell(connection, asText);

    // A table read whole: a query without the table's key writes nothing.
    TADOTable q;
    q.setName(QStringLiteral("ADOTable1"));
    q.setConnectionString(connection);
    q.setTableName(QStringLiteral("keyless_times"));
    q.Open();
    if (hasSubMillisecondDigits(storedText)) // shown with every digit
        QCOMPARE(q.Fields(0).AsString(), storedText);
    // The first edit changes note alone. With no key, the row has to be found by its old values,
    // ts among them, so a time read with lost digits would match no row.
    q.Edit();
    q.Fields(1).setAsString(QStringLiteral("b"));
    try {
        q.Post(); // refused with "Row cannot be located" when the time was read less exactly
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(cell(connection, QStringLiteral("SELECT note FROM keyless_times")), QStringLiteral("b"));
    // Finding the row is not enough: a Post that wrote the time back in a form of its own would
    // change this text.
    QCOMPARE(cell(connection, asText), storedText);

    try {
        // The second edit goes on from the first without reading again, so the row must now be
        // found by the note 'b' that the first Post wrote.
        q.Edit();
        q.Fields(0).setAsString(typed);
        q.Post();
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
    // Reopening makes the next comparison read the engine's value and not the one left from the
    // edit.
    q.Close();
    q.Open();
    const QString written = cell(connection, asText);
    if (hasSubMillisecondDigits(written))
        QCOMPARE(q.Fields(0).AsString(), written);
    if (type != u"timestamptz") // shown in the server's time zone
        QCOMPARE(written, typed);
    run(connection, QStringLiteral("DROP TABLE keyless_times"));
}

QTEST_GUILESS_MAIN(TestColumnTypes)
#include "test_column_types.moc"
