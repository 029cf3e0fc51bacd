// The journal (F12) and the progress window with Cancel, driven through the
// real window on the embedded engine and on the suite's PostgreSQL server.
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "feedback/journal_window.h"
#include "feedback/progress_window.h"
#include "main_window/globals.h"
#include "tests/data_access/missing_engine.h"
#include "tests/main_window/pg_window.h"
#include "tests/main_window/progress_canceller.h"
#include "tests/main_window/window_driver.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>

using namespace vettrel;

namespace {

// A statement that runs for minutes unless it is interrupted.
const QString kLongSqlite = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000000) SELECT count(*) FROM c");

struct JournalLine {
    QString component, engine, catalog, text, rows, failure;
};

QList<JournalLine> journalOf(TForm1 &form)
{
    QTableWidget *t = form.findChild<JournalWindow *>()->table();
    QList<JournalLine> out;
    for (int r = 0; r < t->rowCount(); ++r)
        out.append({t->item(r, JournalWindow::Component)->text(), t->item(r, JournalWindow::Engine)->text(),
                    t->item(r, JournalWindow::Catalog)->text(), t->item(r, JournalWindow::Text)->text(),
                    t->item(r, JournalWindow::Rows)->text(), t->item(r, JournalWindow::Failure)->text()});
    return out;
}

QString everything(TForm1 &form)
{
    QTableWidget *t = form.findChild<JournalWindow *>()->table();
    QStringList cells;
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            cells << t->item(r, c)->text() << t->item(r, c)->toolTip();
    return cells.join(u'\n');
}

// The memo's text into the selected component, as a person writes it.
void writeSql(WindowDriver &w, const char *hotSpot, const QString &sql)
{
    w.click(hotSpot);
    w.form.Memo_SQL->selectAll();
    WindowDriver::typeText(w.form.Memo_SQL, sql);
    w.click("But_Rec");
}

} // namespace

class TestFeedback : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }
    void init() { SelectedComponent = 1; }

    void f12OpensAndClosesTheJournal()
    {
        WindowDriver w;
        auto *journal = w.form.findChild<JournalWindow *>();
        QVERIFY(journal);
        QVERIFY(!journal->isVisible());
        QTest::keyClick(&w.form, Qt::Key_F12);
        QVERIFY(journal->isVisible());
        QCOMPARE(journal->windowTitle(), QStringLiteral("Журнал"));
        QTest::keyClick(&w.form, Qt::Key_F12);
        QVERIFY(!journal->isVisible());
        // Also while a control of the window has the focus.
        w.form.Memo_SQL->setFocus();
        QTest::keyClick(w.form.Memo_SQL, Qt::Key_F12);
        QVERIFY(journal->isVisible());
    }

    void journalListsWhatARoadSent()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.click("Led_connect");
        writeSql(w, "ST_Command", QStringLiteral("CREATE TABLE road (id INTEGER PRIMARY KEY, n INTEGER)"));
        w.click("Button1");
        writeSql(w, "ST_Command", QStringLiteral("INSERT INTO road VALUES (1, 1), (2, 2), (3, 3)"));
        w.click("Button1");
        writeSql(w, "ST_Query", QStringLiteral("UPDATE road SET n = n + 1 WHERE n > 1"));
        w.click("But_EX_SQL");
        writeSql(w, "ST_Query", QStringLiteral("SELECT * FROM road"));
        w.tick();
        w.click("Led_Query");
        QVERIFY(f.ADOQuery1->Active());
        // An edit written back: the statement is the writer's own, one row.
        f.ADOQuery1->Edit();
        f.ADOQuery1->FieldByName(QStringLiteral("n")).setValue(10);
        f.ADOQuery1->Post();
        writeSql(w, "ST_Query", QStringLiteral("SELECT * FROM no_such_table"));
        w.click("But_EX_SQL");
        QCOMPARE(w.dialogs.take().size(), 1);

        const QList<JournalLine> lines = journalOf(f);
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0].component, QStringLiteral("ADOConnection1"));
        QVERIFY2(lines[0].text.startsWith(u"CONNECT Provider="), qPrintable(lines[0].text));
        QVERIFY(!lines[0].catalog.isEmpty());
        const QList<QStringList> expected{
            {"ADOCommand1", "CREATE TABLE road (id INTEGER PRIMARY KEY, n INTEGER)", ""},
            {"ADOCommand1", "INSERT INTO road VALUES (1, 1), (2, 2), (3, 3)", "3"},
            {"ADOQuery1", "UPDATE road SET n = n + 1 WHERE n > 1", "2"},
            {"ADOQuery1", "SELECT * FROM road", "3"},
        };
        for (int i = 0; i < expected.size(); ++i) {
            const JournalLine &l = lines[i + 1];
            QCOMPARE(l.component, expected[i][0]);
            QCOMPARE(l.text, expected[i][1]);
            if (!expected[i][2].isEmpty())
                QCOMPARE(l.rows, expected[i][2]);
            QVERIFY(l.failure.isEmpty());
            QCOMPARE(l.engine, lines[0].engine);
        }
        QCOMPARE(lines[5].component, QStringLiteral("ADOQuery1"));
        QVERIFY2(lines[5].text.startsWith(u"UPDATE "), qPrintable(lines[5].text));
        QCOMPARE(lines[5].rows, QStringLiteral("1"));
        QVERIFY2(lines[6].failure.contains(u"no_such_table"), qPrintable(lines[6].failure));

        // Ctrl+C copies the selected entries whole.
        auto *journal = f.findChild<JournalWindow *>();
        QTest::keyClick(&f, Qt::Key_F12);
        journal->table()->selectRow(2);
        QTest::keyClick(journal->table(), Qt::Key_C, Qt::ControlModifier);
        const QStringList copied = QGuiApplication::clipboard()->text().split(u'\t');
        QCOMPARE(copied.size(), int(JournalWindow::ColumnCount));
        QCOMPARE(copied[JournalWindow::Text], QStringLiteral("INSERT INTO road VALUES (1, 1), (2, 2), (3, 3)"));
        QCOMPARE(copied[JournalWindow::Rows], QStringLiteral("3"));
    }

    void journalTellsAWrongPasswordFromAStoppedServer()
    {
        REQUIRE_PG();
        const QString secret = QStringLiteral("Wr0ngSecret-x9");
        WindowDriver w;
        TForm1 &f = w.form;
        const QStringList strings{pgString(secret),
                                  QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=x;"
                                                 "User ID=u;Password=%1").arg(secret)};
        for (const QString &cs : strings) {
            w.type("Ed_CS", cs);
            w.click("Led_Compare");
            w.tick();
            w.click("Led_connect");
            // The dialog stays as it is; the reason is in the journal.
            QCOMPARE(w.dialogs.take(), QStringList{"Error while connecting"});
        }
        QVERIFY(!f.ADOConnection1->Connected());
        const QList<JournalLine> lines = journalOf(f);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].failure.contains(u"password"), qPrintable(lines[0].failure));
        QVERIFY2(!lines[1].failure.contains(u"password"), qPrintable(lines[1].failure));
        QVERIFY(!lines[1].failure.isEmpty());
        QVERIFY(!everything(f).contains(secret));
    }

    void cancelEndsALongStatement_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("open");
        QTest::newRow("embedded, open") << QString() << kLongSqlite << true;
        QTest::newRow("embedded, ExecSQL") << QString() << kLongSqlite << false;
        QTest::newRow("postgresql, open") << "pg" << QStringLiteral("SELECT pg_sleep(60)") << true;
        QTest::newRow("postgresql, ExecSQL")
            << "pg"
            << QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000000) "
                              "SELECT count(*) FROM c")
            << false;
        // The ODBC driver steps a SELECT only when its rows are fetched: a
        // table made from it is computed while the statement executes.
        QTest::newRow("odbc sqlite, ExecSQL")
            << "odbc-sqlite" << QStringLiteral("CREATE TABLE counted AS ") + kLongSqlite << false;
        QTest::newRow("odbc sqlite, open") << "odbc-sqlite" << kLongSqlite << true;
        QTest::newRow("odbc postgresql, open") << "odbc-pg" << QStringLiteral("SELECT pg_sleep(60)") << true;
        QTest::newRow("odbc postgresql, ExecSQL")
            << "odbc-pg"
            << QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000000) "
                              "SELECT count(*) FROM c")
            << false;
    }

    void cancelEndsALongStatement()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, sql);
        QFETCH(bool, open);
        const QTemporaryDir dir;
        if (connectionString == u"pg") {
            REQUIRE_PG();
            connectionString = pgString(qEnvironmentVariable("VETTREL_PG_PASSWORD"));
        } else if (connectionString == u"odbc-sqlite") {
            if (qEnvironmentVariable("VETTREL_ODBC_SQLITE_DRIVER").isEmpty())
                VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_ODBC_SQLITE_DRIVER not set"));
            connectionString = QStringLiteral("Provider=MSDASQL;Driver=%1;Database=%2")
                                   .arg(qEnvironmentVariable("VETTREL_ODBC_SQLITE_DRIVER"), dir.filePath("c.db"));
        } else if (connectionString == u"odbc-pg") {
            REQUIRE_PG();
            if (qEnvironmentVariable("VETTREL_ODBC_PG_DSN").isEmpty())
                VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_ODBC_PG_DSN not set"));
            connectionString = QStringLiteral("Provider=MSDASQL;DSN=%1;User ID=%2;Password=%3")
                                   .arg(qEnvironmentVariable("VETTREL_ODBC_PG_DSN"), qEnvironmentVariable("VETTREL_PG_USER"),
                                        qEnvironmentVariable("VETTREL_PG_PASSWORD"));
        }
        WindowDriver w;
        TForm1 &f = w.form;
        if (!connectionString.isEmpty()) {
            w.type("Ed_CS", connectionString);
            w.click("Led_Compare");
        }
        w.tick();
        w.click("Led_connect");
        QVERIFY(f.ADOConnection1->Connected());
        writeSql(w, "ST_Query", sql);
        w.tick();
        // The lamps, refreshed meanwhile, read the connection as open and
        // the query as not open yet.
        TColor connectLamp = clWhite, queryLamp = clWhite;
        CancelWhenShown canceller(f, [&] {
            w.tick();
            connectLamp = f.Led_connect->Color();
            queryLamp = f.Led_Query->Color();
        });
        QElapsedTimer clock;
        clock.start();
        w.click(open ? "Led_Query" : "But_EX_SQL");
        QVERIFY(canceller.shown);
        QVERIFY(canceller.waitCursor);
        QCOMPARE(connectLamp, clLime);
        QCOMPARE(queryLamp, clRed);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY2(canceller.pressed.elapsed() < 1000, qPrintable(QString::number(canceller.pressed.elapsed())));
        QVERIFY(clock.elapsed() >= 500);
        QCOMPARE(w.dialogs.take(), QStringList{"Операция отменена пользователем."});
        QVERIFY(!f.ADOQuery1->Active());
        QVERIFY(!f.findChild<ProgressWindow *>()->isVisible());
        const QList<JournalLine> lines = journalOf(f);
        QVERIFY(lines.last().failure.startsWith(u"Операция отменена пользователем"));

        // The window and the connection work on.
        writeSql(w, "ST_Query", QStringLiteral("SELECT 1 AS one"));
        w.click("Led_Query");
        QVERIFY(w.dialogs.take().isEmpty());
        QVERIFY(f.ADOQuery1->Active());
        w.tick();
        QCOMPARE(f.Led_Query->Color(), clLime);
    }

    // A write waiting for a database another connection holds locked.
    void cancelEndsTheWaitForALockedDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.db"));
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (n INTEGER)")));
            WindowDriver w;
            TForm1 &f = w.form;
            w.type("Ed_CS", QStringLiteral("Provider=SQLite;Data Source=%1").arg(path));
            w.click("Led_Compare");
            w.tick();
            w.click("Led_connect");
            QVERIFY(f.ADOConnection1->Connected());
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            writeSql(w, "ST_Query", QStringLiteral("INSERT INTO t VALUES (1)"));
            CancelWhenShown canceller(f);
            w.click("But_EX_SQL");
            QVERIFY(canceller.shown);
            QVERIFY2(canceller.pressed.elapsed() < 1000, qPrintable(QString::number(canceller.pressed.elapsed())));
            QCOMPARE(w.dialogs.take(), QStringList{"Операция отменена пользователем."});
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            w.click("But_EX_SQL");
            QCOMPARE(w.dialogs.take(), QStringList());
            QCOMPARE(journalOf(f).last().rows, QStringLiteral("1"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
};

QTEST_MAIN(TestFeedback)
#include "test_feedback.moc"
