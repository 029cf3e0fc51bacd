// The window's operation model at its edges: no tick or other event runs
// inside a statement before its progress window shows, and closing the
// window never waits on a server: not with a half-read server cursor on a
// suspended server, not during a statement.
#include "tests/main_window/window_driver.h"

#include "data_access/tadoquery.h"
#include "data_controls/tdbgridmodel.h"
#include "tests/robustness/pg_control.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace vettrel;

namespace {

// The program is gone within this long of a close, whatever the server does.
constexpr qint64 CloseBoundMs = 2000;

// The query's SQL written through the memo.
void writeQuery(WindowDriver &w, const QString &sql)
{
    w.click("ST_Query");
    w.form.Memo_SQL->setText(sql);
    w.click("But_Rec");
}

// The window on `server`, the query's SQL written and the query opened with
// `location`, the grid on it.
void openQuery(WindowDriver &w, const PgServer &server, const QString &sql, bool serverCursor)
{
    w.click("ST_Connection");
    w.form.Ed_CS->setText(server.connectionString(false));
    w.click("Led_Compare");
    w.tick();
    w.click("Led_connect");
    writeQuery(w, sql);
    w.choose("RadioGroup3", serverCursor ? 1 : 0);
    w.choose("RG_DS", 1);
    w.choose("RG_DS", 0);
    w.click("Led_Query");
    w.click("ST_DS");
    w.tick();
    QCOMPARE(w.dialogs.take(), QStringList());
    QCOMPARE(w.form.Led_Query->Color(), clLime);
}

// Resumes the server `afterMs` from now, from a process of its own: the
// test's thread may be the one waiting then.
void resumeLater(const PgServer &server, int afterMs)
{
    QVERIFY(QProcess::startDetached(QStringLiteral("bash"),
                                    {QStringLiteral("-c"), QStringLiteral("sleep %1; bash \"$0\" resume \"$1\"")
                                                               .arg(afterMs / 1000.0),
                                     server.ctl, server.dir}));
}

// Counts the ticks of the window's two timers.
struct TickCounter {
    int ticks = 0;
    explicit TickCounter(TForm1 &form)
    {
        for (TTimer *t : {form.Timer1, form.Timer2})
            QObject::connect(t->findChild<QTimer *>(), &QTimer::timeout, [this] { ++ticks; });
    }
};

} // namespace

class TestWindowClose : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }

    // A statement shorter than the progress window's delay runs alone: the
    // timers (every 150 and 300 ms) do not tick inside it.
    void noTickInsideAStatement()
    {
        REQUIRE_SERVER(server);
        WindowDriver w;
        openQuery(w, server, QStringLiteral("SELECT 1"), false);
        writeQuery(w, QStringLiteral("SELECT pg_sleep(0.35)"));
        TickCounter counter(w.form);
        QElapsedTimer clock;
        clock.start();
        w.click("But_EX_SQL");
        QVERIFY(clock.elapsed() >= 350);
        QCOMPARE(w.dialogs.take(), QStringList());
        QCOMPARE(counter.ticks, 0);
        // And they tick again after it.
        QTRY_VERIFY(counter.ticks > 0);
    }

    // A half-read server cursor whose server hangs: destroying the window
    // or closing it as a window manager does is over within the bound, and
    // the program runs on.
    void closedOverASuspendedServer_data()
    {
        QTest::addColumn<bool>("managerClose");
        QTest::addColumn<int>("resumeAfterMs"); // 0: never
        QTest::newRow("destroyed, server back after 1.5 s") << false << 1500;
        QTest::newRow("destroyed, server gone for good") << false << 0;
        QTest::newRow("window manager's close, server back after 1.5 s") << true << 1500;
        QTest::newRow("window manager's close, server gone for good") << true << 0;
    }
    void closedOverASuspendedServer()
    {
        QFETCH(bool, managerClose);
        QFETCH(int, resumeAfterMs);
        REQUIRE_SERVER(server);
        auto w = std::make_unique<WindowDriver>();
        openQuery(*w, server, QStringLiteral("SELECT x FROM generate_series(1, 10000000) AS g(x)"), true);
        QVERIFY(w->form.DBGrid1->gridModel()->rowCount() > 0);
        QVERIFY(server.control(QStringLiteral("suspend")));
        if (resumeAfterMs > 0)
            resumeLater(server, resumeAfterMs);
        QElapsedTimer clock;
        clock.start();
        if (managerClose) {
            w->form.windowHandle()->close();
            QTRY_VERIFY_WITH_TIMEOUT(!w->form.isVisible(), int(CloseBoundMs));
        }
        w.reset();
        QVERIFY2(clock.elapsed() < CloseBoundMs, qPrintable(QString::number(clock.elapsed())));
    }

    // Closed by the window manager while a statement runs (its progress
    // window showing): the statement is cancelled, then the window closes.
    void closedDuringAStatement()
    {
        REQUIRE_SERVER(server);
        WindowDriver w;
        openQuery(w, server, QStringLiteral("SELECT 1"), false);
        writeQuery(w, QStringLiteral("SELECT pg_sleep(60)"));
        QElapsedTimer clock;
        QTimer::singleShot(800, &w.form, [&] {
            clock.start();
            w.form.windowHandle()->close();
        });
        w.click("But_EX_SQL");
        QTRY_VERIFY_WITH_TIMEOUT(!w.form.isVisible(), int(CloseBoundMs));
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < CloseBoundMs, qPrintable(QString::number(clock.elapsed())));
        // What the window told on the way out is the cancel, not a success.
        const QStringList shown = w.dialogs.take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("отмен")), qPrintable(shown.first()));
    }
};

QTEST_MAIN(TestWindowClose)
#include "test_window_close.moc"
