// The user's own transaction, begun with a command, on every engine: the
// grid's writes go into it and never end it, a refused write leaves it
// usable, and once it ends no dataset shows as stored what the database
// does not hold. Also what a new row writes (an explicit NULL is NULL) and
// how SQLite waits for another connection's write. Every outcome is judged
// on a session of its own in the database.
#include "data_access/errors.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/session.h"
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "tests/data_access/engine_fixture.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <future>
#include <thread>

using namespace vettrel;

class TestUserTransaction : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedInsertKeepsTheTransaction_data() { engineRows(); }
    void refusedInsertKeepsTheTransaction();
    void rollbackUndoesEveryPost_data();
    void rollbackUndoesEveryPost();
    void commitKeepsThePostsOnlyThen_data() { engineRows(); }
    void commitKeepsThePostsOnlyThen();
    void explicitNullIsWrittenOnInsert_data() { engineRows(); }
    void explicitNullIsWrittenOnInsert();
    void serverCursorShowsAnAppendedRowOnce_data() { engineRows(); }
    void serverCursorShowsAnAppendedRowOnce();
    void sqliteWaitsForAnotherWriter_data();
    void sqliteWaitsForAnotherWriter();

private:
    void engineRows();
    // Runs a case on the row's engine with ut_items made afresh; skips an
    // engine that is not there, fails on what the components throw.
    template <typename Case> void onEngine(Case body);
    QTemporaryDir dir_;
};

namespace {
bool pgFamily(const EngineProfile &e) { return e.name.contains(u"postgresql"); }

// Every row of ut_items as "id|name|n|m", read on a session of its own;
// sorted as texts, as shown() sorts what a dataset shows.
QStringList stored(const EngineProfile &engine)
{
    auto session = openSession(engine.connectionString, cmUnknown, std::nullopt);
    QSqlQuery q = session->newQuery(false, true);
    if (!q.exec(QStringLiteral("SELECT id, name, n, m FROM ut_items ORDER BY id")))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 4; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << cells.join(u'|');
    }
    q.finish();
    q = QSqlQuery();
    session->close();
    rows.sort();
    return rows;
}

const QStringList kStart{QStringLiteral("1|one|1|1"), QStringLiteral("2|two|2|2"), QStringLiteral("3|three|3|3")};

void makeItems(const EngineProfile &engine)
{
    runDirect(engine, QStringLiteral("DROP TABLE IF EXISTS ut_items"));
    runDirect(engine, QStringLiteral("CREATE TABLE ut_items (id INTEGER PRIMARY KEY, name VARCHAR(20), "
                                     "n INTEGER DEFAULT 7, m INTEGER DEFAULT 8)"));
    runDirect(engine, QStringLiteral("INSERT INTO ut_items VALUES (1, 'one', 1, "
                                     "1), (2, 'two', 2, 2), (3, 'three', 3, 3)"));
}

QString beginText(const EngineProfile &engine)
{
    return engine.name == u"embedded" ? QStringLiteral("BEGIN TRANSACTION") : QStringLiteral("BEGIN");
}

// The components as the window links them: a command and a table on one connection.
struct OnOneConnection {
    TADOConnection connection;
    TADOCommand command;
    TADOTable table;

    explicit OnOneConnection(const EngineProfile &engine)
    {
        connection.setName(QStringLiteral("ADOConnection1"));
        command.setName(QStringLiteral("ADOCommand1"));
        table.setName(QStringLiteral("ADOTable1"));
        connection.setConnectionString(engine.connectionString);
        command.setConnection(&connection);
        table.setConnection(&connection);
        table.setTableName(QStringLiteral("ut_items"));
    }
    void run(const QString &text)
    {
        command.setCommandText(text);
        command.Execute();
    }
    void append(int id, const QVariant &name)
    {
        table.Append();
        table.FieldByName(QStringLiteral("id")).setValue(id);
        table.FieldByName(QStringLiteral("name")).setValue(name);
        table.Post();
    }
    void rename(int recNo, const QString &name)
    {
        table.setRecNo(recNo);
        table.Edit();
        table.FieldByName(QStringLiteral("name")).setValue(name);
        table.Post();
    }
    // The rows the dataset shows as stored, as stored() writes them.
    QStringList shown()
    {
        QStringList rows;
        table.First();
        for (; !table.Eof(); table.Next()) {
            QStringList cells;
            for (const char *f : {"id", "name", "n", "m"})
                cells << (table.FieldByName(QLatin1String(f)).IsNull()
                              ? QStringLiteral("NULL")
                              : table.FieldByName(QLatin1String(f)).AsString());
            rows << cells.join(u'|');
        }
        rows.sort();
        return rows;
    }
};

} // namespace

void TestUserTransaction::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The embedded engine's catalogs of this run only.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
}

template <typename Case> void TestUserTransaction::onEngine(Case body)
{
    QFETCH(QString, engine);
    const EngineProfile db = engineNamed(engine, dir_.path());
    if (!db.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(db.skipReason);
    try {
        makeItems(db);
        body(db);
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestUserTransaction::engineRows()
{
    addEngineRows();
    QTest::newRow("embedded") << QStringLiteral("embedded");
}

void TestUserTransaction::refusedInsertKeepsTheTransaction()
{
    onEngine([&](const EngineProfile &db) {
        OnOneConnection c(db);
        c.run(beginText(db));
        c.table.Open();
        c.rename(1, QStringLiteral("uno"));
        // A key another row holds: refused by the engine, and the transaction goes on.
        bool refused = false;
        try {
            c.append(2, QStringLiteral("dup"));
        } catch (const EOleException &) {
            refused = true;
        }
        QVERIFY(refused);
        c.table.Cancel();
        c.append(4, QStringLiteral("four"));
        c.rename(2, QStringLiteral("dos"));
        c.run(QStringLiteral("COMMIT"));
        QCOMPARE(stored(db), (QStringList{QStringLiteral("1|uno|1|1"), QStringLiteral("2|dos|2|2"),
                                          QStringLiteral("3|three|3|3"), QStringLiteral("4|four|7|8")}));
    });
}

void TestUserTransaction::rollbackUndoesEveryPost_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("server");
    for (const char *engine : {"sqlite", "postgresql", "odbc-sqlite", "odbc-postgresql", "embedded"})
        for (const bool server : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(
                QLatin1String(engine), server ? QStringLiteral("server") : QStringLiteral("client"))))
                << QString::fromLatin1(engine) << server;
}

void TestUserTransaction::rollbackUndoesEveryPost()
{
    QFETCH(bool, server);
    onEngine([&](const EngineProfile &db) {
        // Half read when the writes come: SQLite's WAL would write them beside the cursor.
        if (server)
            runDirect(db, QStringLiteral("INSERT INTO ut_items (id, name) VALUES (%1)").arg([] {
                QStringList rows;
                for (int id = 10; id < 10 + 2 * TCustomADODataSet::PageSize; ++id)
                    rows << QStringLiteral("%1, 'r'").arg(id);
                return rows.join(QStringLiteral("), ("));
            }()));
        const QStringList start = stored(db);
        OnOneConnection c(db);
        c.table.setCursorLocation(server ? clUseServer : clUseClient);
        c.table.Open(); // read before the transaction, written inside it
        c.run(beginText(db));
        c.rename(1, QStringLiteral("uno"));
        c.append(4, QStringLiteral("four"));
        c.table.setRecNo(3);
        c.table.Delete();
        // A query opened inside it shows the transaction's rows too.
        TADOQuery inside;
        inside.setName(QStringLiteral("ADOQuery1"));
        inside.setConnection(&c.connection);
        inside.setSQLText(QStringLiteral("SELECT id, name FROM ut_items ORDER BY id"));
        inside.Open();
        QCOMPARE(inside.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("uno"));
        c.run(QStringLiteral("ROLLBACK"));
        QCOMPARE(stored(db), start);
        // Neither dataset goes on showing what was rolled back.
        QVERIFY(c.table.Active());
        QCOMPARE(c.shown(), start);
        QVERIFY(inside.Active());
        inside.First();
        QCOMPARE(inside.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("one"));
        // Written again after it, the rows go straight to the database.
        c.rename(2, QStringLiteral("dos"));
        const QString renamed = c.table.FieldByName(QStringLiteral("id")).AsString();
        QVERIFY(stored(db).contains(QStringLiteral("%1|dos|%1|%1").arg(renamed)));
    });
}

void TestUserTransaction::commitKeepsThePostsOnlyThen()
{
    onEngine([&](const EngineProfile &db) {
        OnOneConnection c(db);
        // Nothing open after the BEGIN: a pending transaction keeps the connection all the same.
        c.connection.setKeepConnection(false);
        c.run(beginText(db));
        QVERIFY(c.connection.Connected());
        c.table.Open();
        c.rename(1, QStringLiteral("uno"));
        c.append(4, QStringLiteral("four"));
        // Nothing is committed before the user commits (another session reads the old rows).
        QCOMPARE(stored(db), kStart);
        // The dataset's own ExecSQL ends it as well as a command does.
        TADOQuery commit;
        commit.setName(QStringLiteral("ADOQuery2"));
        commit.setConnection(&c.connection);
        commit.setSQLText(QStringLiteral("COMMIT"));
        commit.ExecSQL();
        const QStringList after{QStringLiteral("1|uno|1|1"), QStringLiteral("2|two|2|2"), QStringLiteral("3|three|3|3"),
                                QStringLiteral("4|four|7|8")};
        QCOMPARE(stored(db), after);
        QCOMPARE(c.shown(), after);
    });
}

void TestUserTransaction::explicitNullIsWrittenOnInsert()
{
    onEngine([&](const EngineProfile &db) {
        OnOneConnection c(db);
        c.table.Open();
        c.table.Append();
        c.table.FieldByName(QStringLiteral("id")).setValue(5);
        c.table.FieldByName(QStringLiteral("name")).setValue(QStringLiteral("five"));
        c.table.FieldByName(QStringLiteral("n")).setValue(QVariant()); // typed NULL; m never touched
        c.table.Post();
        QCOMPARE(stored(db).value(3), QStringLiteral("5|five|NULL|8"));
        QCOMPARE(c.table.FieldByName(QStringLiteral("n")).IsNull(), true);
        QCOMPARE(c.table.FieldByName(QStringLiteral("m")).AsString(), QStringLiteral("8"));
    });
}

void TestUserTransaction::serverCursorShowsAnAppendedRowOnce()
{
    onEngine([&](const EngineProfile &db) {
        const int rows = 3 * TCustomADODataSet::PageSize + 10;
        runDirect(db, pgFamily(db) ? QStringLiteral("INSERT INTO ut_items SELECT x, 'r' || x FROM "
                                                    "generate_series(10, %1) AS g(x)")
                                         .arg(rows + 6)
                                   : QStringLiteral("INSERT INTO ut_items (id, name) WITH RECURSIVE c(x) AS "
                                                    "(SELECT 10 UNION ALL "
                                                    "SELECT x + 1 FROM c WHERE x < %1) SELECT x, 'r' || x FROM c")
                                         .arg(rows + 6));
        OnOneConnection c(db);
        c.table.setCursorLocation(clUseServer);
        c.table.Open();
        QCOMPARE(c.table.RecordCount(), -1); // half read
        c.append(1000000, QStringLiteral("new"));
        c.table.Last();
        int seen = 0;
        for (int r = 0; r < c.table.fetchedRowCount(); ++r)
            seen += c.table.rowValue(r, 0).toInt() == 1000000;
        QCOMPARE(seen, 1);
        QCOMPARE(c.table.RecordCount(), rows + 1);
    });
}

void TestUserTransaction::sqliteWaitsForAnotherWriter_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("released");
    for (const char *engine : {"sqlite", "embedded"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1: released after 1 s").arg(QLatin1String(engine))))
            << QString::fromLatin1(engine) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1: held past the timeout").arg(QLatin1String(engine))))
            << QString::fromLatin1(engine) << false;
    }
}

void TestUserTransaction::sqliteWaitsForAnotherWriter()
{
    QFETCH(bool, released);
    onEngine([&](const EngineProfile &db) {
        OnOneConnection c(db);
        c.table.Open();
        // Another connection (a thread of its own, as a session belongs to the
        // thread that made it) holds SQLite's write lock for a while.
        std::promise<void> holding;
        const int holdMs = released ? 1000 : 7000;
        std::thread other([&] {
            auto session = openSession(db.connectionString, cmUnknown, std::nullopt);
            {
                QSqlQuery q = session->newQuery(false, true);
                q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                q.exec(QStringLiteral("UPDATE ut_items SET n = 30 WHERE id = 3"));
                holding.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                q.exec(QStringLiteral("COMMIT"));
            }
            session->close();
        });
        holding.get_future().wait();
        QElapsedTimer waited;
        waited.start();
        QString failure;
        try {
            c.rename(1, QStringLiteral("uno"));
        } catch (const Exception &e) { // the thread is joined whatever happened
            failure = e.message();
        }
        const qint64 ms = waited.elapsed();
        other.join();
        if (released) {
            QCOMPARE(failure, QString());
            QVERIFY2(ms >= 800, qPrintable(QString::number(ms)));
            QCOMPARE(stored(db).value(0), QStringLiteral("1|uno|1|1"));
        } else {
            QVERIFY2(failure.contains(QStringLiteral("database is locked")), qPrintable(failure));
            QVERIFY2(ms >= 4500, qPrintable(QString::number(ms)));
            QCOMPARE(stored(db).value(0), QStringLiteral("1|one|1|1"));
            QCOMPARE(c.table.State(), dsEdit); // the edit stays, to post again
        }
        QCOMPARE(stored(db).value(2), QStringLiteral("3|three|30|3"));
    });
}

QTEST_MAIN(TestUserTransaction)
#include "test_user_transaction.moc"
