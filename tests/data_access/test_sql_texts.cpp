// SQL texts as each engine reads them: batches, blank texts, strings that
// look like parameters, names holding the engine's closing quote.
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/errors.h"
#include "tests/data_access/engine_fixture.h"
#include <QtTest>
#include <memory>

using namespace vettrel;

namespace {
// The doubled backslash is a C++ escape, so the data source is (localdb)\SQLEXPRESS. Every
// embedded case uses this one string, so tables made by one query object are there for the next.
const QString kEmbedded = QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                         "Initial Catalog=WORK_SQL;Data Source=(localdb)\\SQLEXPRESS");

// The caller owns the query. A temporary one, as in query(...)->ExecSQL(), is gone at the end of
// its statement, while the tables it made remain.
std::unique_ptr<TADOQuery> query(const QString &connection, const QString &sql)
{
    auto q = std::make_unique<TADOQuery>();
    q->setName(QStringLiteral("ADOQuery1"));
    q->setConnectionString(connection);
    q->setSQLText(sql);
    return q;
}

// A call that throws nothing gives a marker text, so a comparison with the expected message fails
// and shows why. Only Exception is caught; anything else passes through to the test runner.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<nothing thrown>");
}
} // namespace

// The embedded cases share one database for the whole run, so each works on tables of its own (b0
// to b3, we]ird) and only reads aud.
class TestSqlTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void embeddedBatches_data();
    void embeddedBatches();
    void embeddedBatchStopsAtItsFirstFailure();
    void blankTexts_data() { addEngineRows(); }
    void blankTexts();
    void postgresqlStringsAreNoParameters_data();
    void postgresqlStringsAreNoParameters();
    void embeddedNamesWithBrackets();

private:
    QTemporaryDir dir_;
};

void TestSqlTexts::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Must come before the first embedded query, so that its files go into the temporary directory
    // and tables of an earlier run can't collide with these.
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    query(kEmbedded, QStringLiteral("CREATE TABLE aud (id INTEGER PRIMARY KEY, what NVARCHAR(20))"))->ExecSQL();
    // The single row that the batches below count on: another row in aud would break their
    // expected count of 1.
    query(kEmbedded, QStringLiteral("INSERT INTO aud VALUES (1, 'one')"))->ExecSQL();
}

// A batch runs its statements in order; the last one is the one opened.
void TestSqlTexts::embeddedBatches_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("first"); // the opened result's first cell
    QTest::addColumn<int>("rows");
    // If the comment after the separator counted as a statement, it would be the last one, and
    // there would be no result to open.
    QTest::newRow("trailing comment") << "SELECT what FROM aud; -- done" << "one" << 1;
    QTest::newRow("empty statements") << ";SELECT what FROM aud;;\r\n;" << "one" << 1;
    QTest::newRow("two statements") << "INSERT INTO b0 VALUES ('two'); SELECT count(*) FROM b0" << "1" << 1;
    // b1 does not exist until the first statement has run, so the later ones can't be prepared
    // before that.
    QTest::newRow("a later statement names what an earlier one makes")
        << "CREATE TABLE b1 (x INT); INSERT INTO b1 VALUES (5); /* then */ SELECT x FROM b1" << "5" << 1;
    QTest::newRow("SELECT INTO inside a batch")
        << "SELECT what INTO b2 FROM aud; SELECT what FROM b2 WHERE what = 'one'" << "one" << 1;
    // Only the semicolon after the line break separates: the others are in a string, a block
    // comment and a line comment. The second SELECT is opened and gives a;b.
    QTest::newRow("strings and comments hold no separator")
        << "SELECT ';' AS s /* ; */ -- ;\r\n ; SELECT 'a;b' AS s" << "a;b" << 1;
}

void TestSqlTexts::embeddedBatches()
{
    QFETCH(QString, sql);
    QFETCH(QString, first);
    QFETCH(int, rows);
    // Runs again for each data row, so b0 is empty and the count in "two statements" is 1.
    query(kEmbedded, QStringLiteral("DROP TABLE IF EXISTS b0; CREATE TABLE b0 (v NVARCHAR(10))"))->ExecSQL();
    const auto q = query(kEmbedded, sql);
    q->Open();
    QCOMPARE(q->Fields(0).AsString(), first);
    q->Last();
    QCOMPARE(q->RecordCount(), rows);
}

// The statements before a failing one have run; none after it runs.
void TestSqlTexts::embeddedBatchStopsAtItsFirstFailure()
{
    // UNIQUE makes the second 'x' fail on its data, while the other failing text names a missing
    // table.
    query(kEmbedded, QStringLiteral("DROP TABLE IF EXISTS b3; CREATE TABLE b3 (v NVARCHAR(10) UNIQUE)"))->ExecSQL();
    for (const QString &failing : {QStringLiteral("INSERT INTO nosuch VALUES (1)"), QStringLiteral("INSERT INTO b3 VALUES ('x')")}) {
        const auto q = query(kEmbedded, QStringLiteral("INSERT INTO b3 VALUES ('x'); %1; INSERT INTO b3 VALUES ('y')").arg(failing));
        const QString message = failureOf([&] { q->ExecSQL(); });
        QVERIFY2(message.contains(u"nosuch") || message.contains(u"UNIQUE"), qPrintable(message));
        const auto rows = query(kEmbedded, QStringLiteral("SELECT v FROM b3"));
        rows->Open();
        rows->Last();
        // No rows would mean the first insert was undone; two would mean that 'y' was inserted
        // after the failure.
        QCOMPARE(rows->RecordCount(), 1);
        QCOMPARE(rows->Fields(0).AsString(), QStringLiteral("x"));
        // Without this the second pass would fail at its first 'x', before reaching the statement
        // under test.
        query(kEmbedded, QStringLiteral("DELETE FROM b3"))->ExecSQL();
    }
}

void TestSqlTexts::blankTexts()
{
    USE_ENGINE(profile);
    for (const QString &blank : {QStringLiteral("   "), QStringLiteral("\r\n"), QStringLiteral(" \t\r\n "),
                                 QStringLiteral("-- nothing\r\n/* at all */ ;")}) {
        // One object serves both calls, so a refused Open must not change what ExecSQL then
        // reports.
        const auto q = query(profile.connectionString, blank);
        QCOMPARE(failureOf([&] { q->Open(); }), QStringLiteral("В тексте команды нет ни одного оператора."));
        QCOMPARE(failureOf([&] { q->ExecSQL(); }), QStringLiteral("В тексте команды нет ни одного оператора."));
    }
}

// ParamCheck on: what PostgreSQL reads as a string needs no parameter value.
void TestSqlTexts::postgresqlStringsAreNoParameters_data()
{
    QTest::addColumn<QString>("connection");
    const EngineProfile pg = engineNamed(QStringLiteral("postgresql"), dir_.path());
    const EngineProfile odbc = engineNamed(QStringLiteral("odbc-postgresql"), dir_.path());
    if (!pg.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(pg.skipReason);
    QTest::newRow("postgresql") << pg.connectionString;
    if (odbc.skipReason.isEmpty())
        QTest::newRow("odbc-postgresql") << odbc.connectionString;
}

void TestSqlTexts::postgresqlStringsAreNoParameters()
{
    QFETCH(QString, connection);
    // The pieces are ":a", " :b " with its spaces, and "':c", where the backslash keeps the quote
    // inside the E string.
    const auto q = query(connection, QStringLiteral("SELECT $$:a$$ || $fn$ :b $fn$ || E'\\':c' AS t"));
    q->Open();
    QCOMPARE(q->Fields(0).AsString(), QStringLiteral(":a :b ':c"));
    if (QTest::currentDataTag() != QByteArrayLiteral("postgresql"))
        return; // Qt's ODBC driver reads a quote inside a dollar quote as a string's start
    // A parameter after a string that holds a quote and a name: bound, the string kept.
    const auto p = query(connection, QStringLiteral("SELECT $$it's :a$$ || :p || $t$'$t$ || :P AS t"));
    // One value fills both :p and :P, so names match whatever their case: "it's :a", "!", "'" and
    // "!" are joined.
    p->setParameter(QStringLiteral("p"), QStringLiteral("!"));
    p->Open();
    QCOMPARE(p->Fields(0).AsString(), QStringLiteral("it's :a!'!"));
}

// A ] inside a name: quoted with the bracket doubled, opened and edited.
void TestSqlTexts::embeddedNamesWithBrackets()
{
    query(kEmbedded, QStringLiteral("CREATE TABLE [we]]ird] (id INTEGER PRIMARY KEY, [c]]ol] NVARCHAR(10))"))->ExecSQL();
    query(kEmbedded, QStringLiteral("INSERT INTO [we]]ird] VALUES (1, 'x')"))->ExecSQL();
    TADOTable t;
    t.setName(QStringLiteral("ADOTable1"));
    t.setConnectionString(kEmbedded);
    // The table name is given plain, with one bracket; only SQL text written by hand doubles it.
    t.setTableName(QStringLiteral("we]ird"));
    t.Open();
    QCOMPARE(t.Fields(1).FieldName(), QStringLiteral("c]ol"));
    t.Edit();
    t.Fields(1).setAsString(QStringLiteral("y"));
    t.Post();
    // Read back through another query, so the value comes from the database and not from the rows
    // t holds.
    const auto q = query(kEmbedded, QStringLiteral("SELECT [c]]ol] FROM [we]]ird] WHERE id = 1"));
    q->Open();
    QCOMPARE(q->Fields(0).AsString(), QStringLiteral("y"));
}

QTEST_GUILESS_MAIN(TestSqlTexts)
#include "test_sql_texts.moc"
