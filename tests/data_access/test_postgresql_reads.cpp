// PostgreSQL's own reading paths: the provider's driver must give what Qt's
// own PostgreSQL driver gives, value for value, and a client open parsed
// from libpq's text what the driver gives; a server cursor reads on its own
// session, so the connection's session stays free beside it.
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/decimal.h"
#include "data_access/precise_time.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/row_cursor.h"
#include "data_access/providers/row_fill.h"
#include "data_access/statement_trace.h"
#include "tests/data_access/engine_fixture.h"
#include "tests/data_access/stop_after.h"
#include <QtTest>
#include <cstring>
#include <ctime>
#include <functional>

using namespace vettrel;

class TestPostgreSqlReads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void driverReadsAsQtsOwnDoes_data();
    void driverReadsAsQtsOwnDoes();
    void libpqReadsAsQtDoes_data();
    void libpqReadsAsQtDoes();
    void zoneWithSecondsKeepsItsInstant();
    void serverCursorReadsAsClientDoes_data();
    void serverCursorReadsAsClientDoes();
    void halfReadCursorLeavesConnectionFree();
    void closeDoesNotReadTheRest();
    void cursorInUserTransactionSeesItsRows();
    void cursorSessionLogsInAsTheConnection();
    void cancelEndsAPageThatWaits();
    void cancelledClientOpenFailsWhole();

private:
    EngineProfile pg_;
    QTemporaryDir dir_;
    // A connection on the suite's database and a query on it, for the cursor tests.
    struct Linked {
        TADOConnection connection;
        TADOQuery query;
        explicit Linked(const QString &connectionString)
        {
            connection.setName(QStringLiteral("ADOConnection1"));
            connection.setConnectionString(connectionString);
            connection.setLoginPrompt(false);
            query.setName(QStringLiteral("ADOQuery1"));
            query.setConnection(&connection);
        }
        int execute(const QString &sql)
        {
            TADOCommand command;
            command.setName(QStringLiteral("ADOCommand1"));
            command.setConnection(&connection);
            command.setCommandText(sql);
            return command.Execute();
        }
    };
    // A value read on a session of its own: what is committed.
    QVariant committed(const QString &sql);
    qlonglong lastValue(const QString &sequence)
    {
        return committed(QStringLiteral("SELECT last_value FROM %1").arg(sequence)).toLongLong();
    }
};

// After the class: moc does not read raw string literals.
namespace {

// Every type the provider parses itself, and the ones it leaves to Qt,
// with the values that trip parsers: huge and special numbers, bytes with
// NULs, sub-millisecond and zoned times, empty against NULL, long and
// multi-byte text.
const char *const kHostileTable = R"(
CREATE TABLE pr_values (id int PRIMARY KEY, n numeric, n2 numeric(12,2), f8 float8, f4 real, i2 smallint,
  i8 bigint, b boolean, by bytea, t text, vc varchar(20), ch char(4), d date, tm time, ttz timetz,
  ts timestamp, tstz timestamptz, arr int[], js jsonb, u uuid, iv interval, o oid);
INSERT INTO pr_values VALUES
 (1, '123456789012345678901234567890.123456789012', '-1234567890.12', 'NaN', '1.1', -32768,
  -9223372036854775808, true, '\x00ff00', '', 'Привет, 世界 🎉', 'ab', '2024-02-29', '10:11:12.345678',
  '10:11:12.5+03:30', '2020-01-15 10:00:00.123456', '2020-01-15 10:00:00.123456+02', '{1,NULL,3}',
  '{"a": [1, "ж"]}', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '1 day 02:03:04.5', 4294967295),
 (2, 'NaN', 0, 'Infinity', '-Infinity', 32767, 9223372036854775807, false, '', NULL, '', NULL,
  'infinity', '00:00:00', '23:59:59-11', '1999-12-31 23:59:59', 'infinity', '{}', 'null', NULL, '0', 0),
 (3, '-0.000000000000000000001', '0.10', '-Infinity', '3.4e38', 0, 0, NULL, decode(repeat('00', 1000), 'hex'),
  repeat('жx', 3000), NULL, 'abcd', '0044-03-15 BC', '12:00:00.001', NULL, '-infinity',
  '2020-06-01 00:00:00.5+00', NULL, NULL, NULL, NULL, NULL),
 (4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, NULL),
 (5, '99999999999999999.99', '9999999999.99', '5e-324', '-0', 1, 1, true, '\x5c', 'a''b"c\', 'x', ' ',
  '1970-01-01', '23:59:59.999999', '00:00:00+00', '2038-01-19 03:14:07.999', '1900-01-01 00:00:00+00',
  '{{1,2},{3,4}}', '[]', '00000000-0000-0000-0000-000000000000', '-1 year', 1),
 (6, '12.5', '7', '-0', '0', 2, 2, false, '\xdeadbeef', 'tail  ', 'ok', 'z', '2000-01-01', '13:14:15',
  '13:14:15.123456-02', '2000-01-01 00:00:00', '2000-01-01 00:00:00-05', '{7}', '1', NULL, '1 mon', 2),
 (7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '2021-03-14 02:30:00',
  '2021-03-14 07:30:00+00', NULL, NULL, NULL, NULL, NULL),
 (8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '2021-11-07 01:30:00.25',
  '2021-11-07 05:59:59.999+00', NULL, NULL, NULL, NULL, NULL),
 (9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '2021-03-14 01:59:59.999',
  '1883-11-18 12:00:00+00', NULL, NULL, NULL, NULL, NULL),
 (10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '2021-03-14 03:00:00',
  '2021-11-07 06:00:00+00', NULL, NULL, NULL, NULL, NULL))";

const QString kSelectAll = QStringLiteral("SELECT * FROM pr_values ORDER BY id");

// The same value: the same type, the same text, and for doubles the same bits (NaN, -0).
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.typeId() == QMetaType::QDateTime && a.toDateTime().timeSpec() != b.toDateTime().timeSpec())
        return false;
    return a == b && a.toString() == b.toString();
}

QString shown(const QVariant &v) { return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString()); }

// The rows of `sql` read by the session's cursor into a fresh store:
// forward-only is a stream read through Qt's cursor, value by value from
// the driver; otherwise the whole result goes to the provider's own reader.
void readAll(Session &session, const QString &sql, bool forwardOnly, bool exact, RowStore &store,
             QList<ColumnDescription> &columns)
{
    auto q = std::make_shared<QSqlQuery>(session.newQuery(exact, forwardOnly));
    QVERIFY2(q->exec(sql), qPrintable(q->lastError().text()));
    columns = session.describeColumns(*q, exact);
    QList<ColumnSpec> specs;
    for (const ColumnDescription &c : std::as_const(columns))
        specs.append({c.name, c.type, c.typeFromData});
    store.reset(specs);
    RowFill fill(store, columns, nullptr);
    const std::unique_ptr<RowCursor> cursor = session.openCursor(q);
    RowCursor::Step step;
    while ((step = cursor->readRow(fill)) == RowCursor::Row) {
    }
    QCOMPARE(step, RowCursor::End);
}

// Every field of every row of an open dataset, read to its end.
QList<QVariantList> rowsOf(TADOQuery &q)
{
    QList<QVariantList> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int c = 0; c < q.FieldCount(); ++c)
            row << q.Fields(c).Value();
        rows << row;
    }
    return rows;
}

} // namespace

#define REQUIRE_PG()                                                       \
    if (!pg_.skipReason.isEmpty())                                         \
    VETTREL_SKIP_MISSING_ENGINE(pg_.skipReason)

void TestPostgreSqlReads::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Local times with a daylight-saving gap and overlap (rows 7 to 10).
    qputenv("TZ", "America/New_York");
    tzset();
    Decimal::registerMetaType(); // their texts are compared
    PreciseTime::registerMetaType();
    pg_ = engineNamed(QStringLiteral("postgresql"), dir_.path());
    if (!pg_.skipReason.isEmpty())
        return;
    runDirect(pg_, QStringLiteral("DROP TABLE IF EXISTS pr_values"));
    runDirect(pg_, QString::fromUtf8(kHostileTable));
}

QVariant TestPostgreSqlReads::committed(const QString &sql)
{
    TADOQuery q;
    q.setName(QStringLiteral("Probe"));
    q.setConnectionString(pg_.connectionString);
    q.setSQLText(sql);
    q.Open();
    return q.Fields(0).Value();
}

void TestPostgreSqlReads::driverReadsAsQtsOwnDoes_data()
{
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("forwardOnly");
    QTest::newRow("EnableBCD on, whole result") << true << false;
    QTest::newRow("EnableBCD off, whole result") << false << false;
    QTest::newRow("EnableBCD on, streamed") << true << true;
    QTest::newRow("EnableBCD off, streamed") << false << true;
}

// Qt's QPSQL, on a connection of its own, against the provider's driver:
// each value's type and text, each column's type and sizes.
void TestPostgreSqlReads::driverReadsAsQtsOwnDoes()
{
    QFETCH(bool, exact);
    QFETCH(bool, forwardOnly);
    REQUIRE_PG();
    const std::unique_ptr<Session> session = openSession(pg_.connectionString, cmUnknown, std::nullopt);
    QSqlQuery ours = session->newQuery(exact, forwardOnly);
    QVERIFY2(ours.exec(kSelectAll), qPrintable(ours.lastError().text()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("qt-own"));
        db.setHostName(qEnvironmentVariable("VETTREL_PG_HOST"));
        db.setPort(qEnvironmentVariableIntValue("VETTREL_PG_PORT"));
        db.setDatabaseName(qEnvironmentVariable("VETTREL_PG_DATABASE"));
        db.setUserName(qEnvironmentVariable("VETTREL_PG_USER"));
        db.setPassword(qEnvironmentVariable("VETTREL_PG_PASSWORD"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery qt(db);
        qt.setNumericalPrecisionPolicy(exact ? QSql::HighPrecision : QSql::LowPrecisionDouble);
        qt.setForwardOnly(forwardOnly);
        QVERIFY2(qt.exec(kSelectAll), qPrintable(qt.lastError().text()));
        const QSqlRecord a = qt.record(), b = ours.record();
        QCOMPARE(b.count(), a.count());
        for (int c = 0; c < a.count(); ++c) {
            const QSqlField f = a.field(c), g = b.field(c);
            QVERIFY2(f.name() == g.name() && f.metaType() == g.metaType() && f.typeID() == g.typeID()
                         && f.length() == g.length() && f.precision() == g.precision(),
                     qPrintable(f.name()));
        }
        int rows = 0;
        while (qt.next()) {
            QVERIFY(ours.next());
            ++rows;
            for (int c = 0; c < a.count(); ++c) {
                const QVariant x = qt.value(c), y = ours.value(c);
                // The repeated hour's instant depends on the conversion before (below).
                if (rows == 8 && a.fieldName(c) == u"ts")
                    continue;
                QVERIFY2(sameValue(x, y) && x.isNull() == y.isNull(),
                         qPrintable(QStringLiteral("row %1, %2: Qt %3, ours %4")
                                        .arg(rows).arg(a.fieldName(c), shown(x), shown(y))));
            }
        }
        QVERIFY(!ours.next());
        QCOMPARE(rows, 10);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("qt-own"));
}

void TestPostgreSqlReads::libpqReadsAsQtDoes_data()
{
    QTest::addColumn<bool>("exact");
    QTest::newRow("EnableBCD on") << true;
    QTest::newRow("EnableBCD off") << false;
}

void TestPostgreSqlReads::libpqReadsAsQtDoes()
{
    QFETCH(bool, exact);
    REQUIRE_PG();
    const std::unique_ptr<Session> session = openSession(pg_.connectionString, cmUnknown, std::nullopt);
    RowStore viaQt, viaLibpq;
    QList<ColumnDescription> qtColumns, libpqColumns;
    readAll(*session, kSelectAll, true, exact, viaQt, qtColumns);
    readAll(*session, kSelectAll, false, exact, viaLibpq, libpqColumns);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(libpqColumns.size(), qtColumns.size());
    for (int c = 0; c < qtColumns.size(); ++c) {
        const ColumnDescription &a = qtColumns[c], &b = libpqColumns[c];
        QVERIFY2(a.name == b.name && a.type == b.type && a.scale == b.scale && a.exactText == b.exactText
                     && a.baseTableOid == b.baseTableOid && a.baseColumnNumber == b.baseColumnNumber,
                 qPrintable(a.name));
    }
    QCOMPARE(viaLibpq.rowCount(), 10);
    QCOMPARE(viaLibpq.rowCount(), viaQt.rowCount());
    // 01:30 of the day clocks go back is two instants; which one Qt's
    // QDateTime takes depends on the conversions before it (mktime starts
    // from the last one's offset), so either is Qt's reading.
    const int repeatedHour = 7, ts = 15;
    const qint64 firstOf = QDateTime(QDate(2021, 11, 7), QTime(5, 30, 0, 250), Qt::UTC).toMSecsSinceEpoch();
    QVERIFY(QList<qint64>({firstOf, firstOf + 3600000}).contains(viaLibpq.value(repeatedHour, ts).toDateTime().toMSecsSinceEpoch()));
    for (int r = 0; r < viaQt.rowCount(); ++r)
        for (int c = 0; c < viaQt.columnCount(); ++c)
            QVERIFY2((r == repeatedHour && c == ts) || sameValue(viaQt.value(r, c), viaLibpq.value(r, c)),
                     qPrintable(QStringLiteral("row %1, %2: Qt %3, libpq %4")
                                    .arg(r + 1).arg(viaQt.columnName(c), shown(viaQt.value(r, c)),
                                                    shown(viaLibpq.value(r, c)))));
    // And right: both paths could be wrong alike.
    QCOMPARE(viaLibpq.value(0, 6), QVariant(qlonglong(std::numeric_limits<qint64>::min())));
    QCOMPARE(viaLibpq.value(0, 7), QVariant(true));
    QCOMPARE(viaLibpq.value(0, 8).toByteArray(), QByteArray("\0\xff\0", 3));
    QVERIFY(viaLibpq.value(0, 9).toString().isEmpty() && !viaLibpq.isNull(0, 9));
    QVERIFY(viaLibpq.isNull(1, 9));
    QCOMPARE(viaLibpq.value(0, 10).toString(), QStringLiteral("Привет, 世界 🎉"));
    QCOMPARE(viaLibpq.value(2, 9).toString(), QStringLiteral("жx").repeated(3000));
    QCOMPARE(viaLibpq.value(0, 12), QVariant(QDate(2024, 2, 29)));
    QCOMPARE(viaLibpq.value(0, 14).toString(), QStringLiteral("10:11:12.5+03:30"));
    QVERIFY(qIsNaN(viaLibpq.value(0, 3).toDouble()) && qIsInf(viaLibpq.value(1, 3).toDouble()));
    if (exact)
        QCOMPARE(viaLibpq.value(0, 1).value<Decimal>().toString(),
                 QStringLiteral("123456789012345678901234567890.123456789012"));
}

// Before 1901 many zones had offsets in seconds (+05:41:16), which Qt's
// driver does not read (it gives 1970); the instant is kept.
void TestPostgreSqlReads::zoneWithSecondsKeepsItsInstant()
{
    REQUIRE_PG();
    const std::unique_ptr<Session> session = openSession(pg_.connectionString, cmUnknown, std::nullopt);
    QSqlQuery set = session->newQuery(false, true);
    QVERIFY(set.exec(QStringLiteral("SET TimeZone = 'Asia/Kathmandu'")));
    RowStore store;
    QList<ColumnDescription> columns;
    readAll(*session, QStringLiteral("SELECT CAST('1900-01-01 00:00:00+00' AS timestamptz)"), false, true, store, columns);
    QCOMPARE(store.value(0, 0).toDateTime().toMSecsSinceEpoch(),
             QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
}

// The pages of a server cursor hold what a client open holds.
void TestPostgreSqlReads::serverCursorReadsAsClientDoes_data() { libpqReadsAsQtDoes_data(); }

void TestPostgreSqlReads::serverCursorReadsAsClientDoes()
{
    QFETCH(bool, exact);
    REQUIRE_PG();
    Linked c(pg_.connectionString);
    // A page boundary inside the rows: more of them than the first page.
    c.query.setSQLText(QStringLiteral("SELECT v.*, g FROM pr_values v CROSS JOIN generate_series(1, 60) g ORDER BY g, id"));
    c.query.setEnableBCD(exact);
    c.query.Open();
    const QList<QVariantList> client = rowsOf(c.query);
    c.query.Close();
    c.query.setCursorLocation(clUseServer);
    c.query.Open();
    const QList<QVariantList> server = rowsOf(c.query);
    QCOMPARE(server.size(), 600);
    QCOMPARE(server.size(), client.size());
    for (int r = 0; r < client.size(); ++r)
        for (int f = 0; f < client[r].size(); ++f)
            QVERIFY2(sameValue(client[r][f], server[r][f]),
                     qPrintable(QStringLiteral("row %1, field %2: client %3, server %4")
                                    .arg(r + 1).arg(f).arg(shown(client[r][f]), shown(server[r][f]))));
}

// Posts, commands and another dataset on the connection run beside a
// half-read server cursor, commit at once, and leave the cursor where it
// was: the sequence counts the rows the server has produced for it.
void TestPostgreSqlReads::halfReadCursorLeavesConnectionFree()
{
    REQUIRE_PG();
    runDirect(pg_, QStringLiteral("DROP TABLE IF EXISTS pr_rows, pr_log"));
    runDirect(pg_, QStringLiteral("DROP SEQUENCE IF EXISTS pr_seq"));
    runDirect(pg_, QStringLiteral("CREATE SEQUENCE pr_seq"));
    runDirect(pg_, QStringLiteral("CREATE TABLE pr_log (x int)"));
    runDirect(pg_, QStringLiteral("CREATE TABLE pr_rows (id int PRIMARY KEY, v text)"));
    runDirect(pg_, QStringLiteral("INSERT INTO pr_rows SELECT g, 'r' || g FROM generate_series(1, 20000) g"));
    Linked c(pg_.connectionString);
    c.query.setCursorLocation(clUseServer);
    c.query.setSQLText(
        QStringLiteral("SELECT id, v FROM pr_rows WHERE id <= :top AND nextval('pr_seq') > 0 ORDER BY id"));
    c.query.setParameter(QStringLiteral("top"), 15000);
    c.query.Open();
    QCOMPARE(c.query.Fields(0).Value().toInt(), 1);
    const qlonglong produced = lastValue(QStringLiteral("pr_seq"));
    QVERIFY2(produced < 2000, qPrintable(QString::number(produced)));

    QCOMPARE(c.execute(QStringLiteral("INSERT INTO pr_log VALUES (1)")), 1);
    TADOQuery other;
    other.setName(QStringLiteral("ADOQuery2"));
    other.setConnection(&c.connection);
    other.setSQLText(QStringLiteral("SELECT count(*) FROM pr_log"));
    other.Open();
    QCOMPARE(other.Fields(0).Value().toInt(), 1);
    c.query.Edit();
    c.query.Fields(1).setAsString(QStringLiteral("edited"));
    c.query.Post();
    QCOMPARE(committed(QStringLiteral("SELECT count(*) FROM pr_log")).toInt(), 1);
    QCOMPARE(committed(QStringLiteral("SELECT v FROM pr_rows WHERE id = 1")).toString(), QStringLiteral("edited"));
    QCOMPARE(lastValue(QStringLiteral("pr_seq")), produced);

    // The cursor reads on from where it stood, to the right end.
    c.query.setRecNo(5000);
    QCOMPARE(c.query.Fields(0).Value().toInt(), 5000);
    QCOMPARE(c.query.Fields(1).AsString(), QStringLiteral("r5000"));
    c.query.Last();
    QCOMPARE(c.query.RecordCount(), 15000);
    QCOMPARE(c.query.Fields(0).Value().toInt(), 15000);
    c.query.First();
    QCOMPARE(c.query.Fields(1).AsString(), QStringLiteral("edited"));
}

void TestPostgreSqlReads::closeDoesNotReadTheRest()
{
    REQUIRE_PG();
    runDirect(pg_, QStringLiteral("DROP SEQUENCE IF EXISTS pr_close_seq"));
    runDirect(pg_, QStringLiteral("CREATE SEQUENCE pr_close_seq"));
    Linked c(pg_.connectionString);
    c.query.setCursorLocation(clUseServer);
    c.query.setSQLText(QStringLiteral("SELECT g, nextval('pr_close_seq') FROM generate_series(1, 1000000) g"));
    c.query.Open();
    c.query.Close();
    const qlonglong produced = lastValue(QStringLiteral("pr_close_seq"));
    QVERIFY2(produced < 2000, qPrintable(QString::number(produced)));
    QVERIFY(c.connection.Connected());
}

// Rows a transaction the user began has written are seen only inside it:
// a server cursor then reads in that transaction, on the connection's session.
void TestPostgreSqlReads::cursorInUserTransactionSeesItsRows()
{
    REQUIRE_PG();
    runDirect(pg_, QStringLiteral("DROP TABLE IF EXISTS pr_txn"));
    runDirect(pg_, QStringLiteral("CREATE TABLE pr_txn (x int)"));
    Linked c(pg_.connectionString);
    c.execute(QStringLiteral("BEGIN"));
    c.execute(QStringLiteral("INSERT INTO pr_txn VALUES (2)"));
    c.query.setCursorLocation(clUseServer);
    c.query.setSQLText(QStringLiteral("SELECT x FROM pr_txn"));
    c.query.Open();
    QCOMPARE(c.query.RecordCount(), 1);
    c.query.Close();
    c.execute(QStringLiteral("ROLLBACK"));
    c.query.Open();
    QCOMPARE(c.query.RecordCount(), 0);
}

// The password typed at the login prompt is in no connection string: the
// cursor's session logs in with what the connection logged in with.
void TestPostgreSqlReads::cursorSessionLogsInAsTheConnection()
{
    REQUIRE_PG();
    ScriptedLoginPrompter prompter;
    prompter.answer = LoginCredentials{pg_.userName, pg_.password};
    setLoginPrompter(&prompter);
    Linked c(pg_.withoutCredentials);
    c.connection.setLoginPrompt(true);
    c.query.setCursorLocation(clUseServer);
    c.query.setSQLText(QStringLiteral("SELECT g FROM generate_series(1, 1000) g"));
    c.query.Open();
    setLoginPrompter(nullptr);
    QCOMPARE(prompter.askedFor.size(), 1);
    c.query.Last();
    QCOMPARE(c.query.Fields(0).Value().toInt(), 1000);
}


// A page the server is slow to produce is cancelled on the cursor's own
// session; the connection works on.
void TestPostgreSqlReads::cancelEndsAPageThatWaits()
{
    REQUIRE_PG();
    Linked c(pg_.connectionString);
    c.query.setCursorLocation(clUseServer);
    c.query.setSQLText(QStringLiteral("SELECT g, CASE WHEN g > 300 THEN pg_sleep(30) END FROM generate_series(1, 1000) g"));
    c.query.Open();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(failureStoppedAfter(300, [&] { c.query.Last(); }), cancelledText());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    c.query.Close();
    QVERIFY(c.connection.Connected());
    c.query.setSQLText(QStringLiteral("SELECT 7"));
    c.query.Open();
    QCOMPARE(c.query.Fields(0).Value().toInt(), 7);
}

// A client open cancelled while its rows stream in fails as a whole: no
// rows are left behind, and the server stops sending the rest (read to
// its end, it would hold the next statement for half a minute).
void TestPostgreSqlReads::cancelledClientOpenFailsWhole()
{
    REQUIRE_PG();
    Linked c(pg_.connectionString);
    c.query.setSQLText(QStringLiteral("SELECT generate_series(1, 200000000) AS g"));
    QCOMPARE(failureStoppedAfter(300, [&] { c.query.Open(); }), cancelledText());
    QVERIFY(!c.query.Active());
    QCOMPARE(c.query.fetchedRowCount(), 0);
    QVERIFY(c.connection.Connected());
    QElapsedTimer next;
    next.start();
    c.query.setSQLText(QStringLiteral("SELECT 7"));
    c.query.Open();
    QCOMPARE(c.query.Fields(0).Value().toInt(), 7);
    QVERIFY2(next.elapsed() < 10000, qPrintable(QString::number(next.elapsed())));
}

QTEST_MAIN(TestPostgreSqlReads)
#include "test_postgresql_reads.moc"
