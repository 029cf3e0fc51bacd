// The journal (F12) and the progress window with Cancel, driven through the
// real window on the embedded engine and on the suite's PostgreSQL server.
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "feedback/journal_window.h"
#include "data_controls/tdbgrid.h"
#include "feedback/progress_window.h"
#include <QPushButton>
#include "main_window/globals.h"
#include "tests/data_access/missing_engine.h"
#include "tests/main_window/pg_window.h"
#include "tests/main_window/progress_canceller.h"
#include "tests/main_window/window_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSqlError>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>

using namespace vettrel;

namespace {

// A statement that runs for minutes unless it is interrupted.
const QString kLongSqlite = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000000) SELECT count(*) FROM c");

// One row of the journal's table, copied out as plain text. journalOf fills it by position, so a
// field added or moved here has to be added or moved in its braces too. Eight neighbouring fields
// are strings, and a swap between them would compile without complaint.
struct JournalLine {
    QString component, engine, catalog, text, rows, failure, purpose, values;
    bool hidden = false;
};

// Takes a snapshot of the table, top row first, that later statements do not change; a test calls
// it again to see new entries. Rows the switch has hidden are included and marked, so indexes here
// equal the table's row numbers. Every one of the eight cells read must have an item, since its
// text is taken without a null test.
QList<JournalLine> journalOf(TForm1 &form)
{
    // Found by type among the form's children, which works while the journal is closed as well:
    // most tests read it without pressing F12.
    QTableWidget *t = form.findChild<JournalWindow *>()->table();
    QList<JournalLine> out;
    for (int r = 0; r < t->rowCount(); ++r)
        out.append({t->item(r, JournalWindow::Component)->text(), t->item(r, JournalWindow::Engine)->text(),
                    t->item(r, JournalWindow::Catalog)->text(), t->item(r, JournalWindow::Text)->text(),
                    t->item(r, JournalWindow::Rows)->text(), t->item(r, JournalWindow::Failure)->text(),
                    t->item(r, JournalWindow::Purpose)->text(), t->item(r, JournalWindow::Values)->text(),
                    t->isRowHidden(r)});
    return out;
}

// The lines the switch leaves: the components' texts, connects and writes.
QList<JournalLine> componentLinesOf(TForm1 &form)
{
    QList<JournalLine> out;
    // Chosen by purpose and not by the hidden mark, so that journalListsWhatARoadSent can hold
    // this list against what the switch really hides.
    for (const JournalLine &l : journalOf(form))
        if (l.purpose == u"текст компонента" || l.purpose == u"подключение" || l.purpose == u"запись строки")
            out << l;
    return out;
}

// The entries of one component for one purpose, in order.
QList<JournalLine> linesFor(TForm1 &form, const QString &component, const QString &purpose)
{
    QList<JournalLine> out;
    for (const JournalLine &l : journalOf(form))
        if (l.component == component && l.purpose == purpose)
            out << l;
    return out;
}

// The text and the tooltip of each cell, one per line. The password tests search this string, so a
// secret that stood in a tooltip alone would be found too.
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
    // The click selects the component the text is for, so it comes first. Selecting the whole memo
    // makes the typing replace the old text, and But_Rec then writes the memo back to the
    // component; until that click the new text is in the editor alone.
    w.click(hotSpot);
    w.form.Memo_SQL->selectAll();
    WindowDriver::typeText(w.form.Memo_SQL, sql);
    w.click("But_Rec");
}

// The suite's server, reached beside the program: tables set up, a row
// held locked.
struct PgAdmin {
    // The one handle this object keeps. The queries in run and scalar are locals, so they are gone
    // before the destructor lets the connection go.
    QSqlDatabase db;
    PgAdmin()
    {
        // The connection name is fixed, so two of these must not live at once: Qt would replace
        // the first connection with the second.
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("jr_admin"));
        db.setHostName(qEnvironmentVariable("VETTREL_PG_HOST"));
        db.setPort(qEnvironmentVariableIntValue("VETTREL_PG_PORT"));
        db.setDatabaseName(qEnvironmentVariable("VETTREL_PG_DATABASE"));
        db.setUserName(qEnvironmentVariable("VETTREL_PG_USER"));
        db.setPassword(qEnvironmentVariable("VETTREL_PG_PASSWORD"));
        if (!db.open())
            qFatal("admin connection: %s", qPrintable(db.lastError().text()));
    }
    ~PgAdmin()
    {
        // The order matters: Qt warns that a connection is still in use if it is removed while a
        // QSqlDatabase copy refers to it. Assigning an empty handle drops this object's copy
        // before the name is removed.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("jr_admin"));
    }
    // Runs the statements in order on the one session, and stops the whole program at the first
    // that fails. As the session stays open between calls, a BEGIN in one call holds its locks
    // until a ROLLBACK in a later one; cancelEndsAWriteThatWaits relies on that.
    void run(const QStringList &statements)
    {
        QSqlQuery q(db);
        for (const QString &sql : statements)
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    // The first column of the first row. An answer without rows is as fatal as an error, so a
    // caller gets a value that was really read. QVERIFY would not do here, as it leaves the
    // function with a bare return.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.value(0);
    }
};

// Sets the string first and connects after it, then selects the command and the table in turn,
// because a radio group is set for the component selected at that moment. It leaves the table
// selected.
void connectTo(WindowDriver &w, const QString &connectionString)
{
    w.type("Ed_CS", connectionString);
    w.click("Led_Compare");
    w.tick();
    w.click("Led_connect");
    QVERIFY(w.form.ADOConnection1->Connected());
    // The command and the table on that connection.
    w.click("ST_Command");
    w.choose("RG_Command", 0);
    w.click("ST_Table");
    w.choose("RG_Table", 0);
}

// Opens the table, shows it in the grid, types into the first row's second
// cell and moves to the next row, which posts.
void editInGrid(WindowDriver &w, const QString &table, const QString &text)
{
    w.openTable(table);
    QVERIFY(w.form.ADOTable1->Active());
    w.click("ST_DS");
    TDBGrid *grid = w.form.DBGrid1;
    // Row 0, column 1, counted from zero: in jr_edit (id, t) that is t of the row with id 1, the
    // row the caller then reads back from the server.
    const QModelIndex cell = grid->model()->index(0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid, Qt::Key_F2);
    // The cell's editor is created by F2 and has no name to look up, so it is taken from the
    // focus. If F2 opened none, the cast gives null and the check below ends the edit here.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    WindowDriver::typeText(editor, text);
    // Return closes the cell editor with the new text; leaving the row with Down is what sends it
    // to the database. Both keys are needed, in this order, and the first goes to the editor, the
    // second to the grid.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Down);
}

} // namespace

// Each test builds its own window, works its controls as a user would and then compares the
// dialogs, the journal's rows and the database. The tests share the data folder and the global
// SelectedComponent, and nothing else of the window's state. Tests that need a server or an ODBC
// driver depend on environment variables.
class TestFeedback : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

private slots:
    // The folder is set up once for the whole class, before the first window is made. The member
    // owns it, so it stays until the test object is destroyed.
    void initTestCase() { data_ = useFreshDataFolder(); }
    // QtTest calls this before each test and each data row. The selection is a global that
    // outlives a window, so without the reset a test would start with whatever component the one
    // before it had selected.
    void init() { SelectedComponent = 1; }

    void f12OpensAndClosesTheJournal()
    {
        WindowDriver w;
        // The journal exists from the start as a hidden child of the form, so it can be found
        // before the first F12.
        auto *journal = w.form.findChild<JournalWindow *>();
        QVERIFY(journal);
        QVERIFY(!journal->isVisible());
        QTest::keyClick(&w.form, Qt::Key_F12);
        QVERIFY(journal->isVisible());
        QCOMPARE(journal->windowTitle(), QStringLiteral("Журнал"));
        // Opened before any statement: its table shows, empty, with its headers.
        auto *table = journal->findChild<QTableWidget *>(QStringLiteral("JournalTable"));
        QVERIFY(table);
        QVERIFY(table->isVisible());
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->columnCount(), int(JournalWindow::ColumnCount));
        QCOMPARE(table->horizontalHeaderItem(JournalWindow::Text)->text(), QStringLiteral("Текст"));
        QTest::keyClick(&w.form, Qt::Key_F12);
        QVERIFY(!journal->isVisible());
        // Also while a control of the window has the focus.
        w.form.Memo_SQL->setFocus();
        // Sent to the memo and not to the form: the key has to work from a focused child too. The
        // second F12 closed the journal, so this third one must open it again.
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
        // Of n = 1, 2, 3 the condition takes 2 and 3, which gives the row count \"2\" expected
        // below. The SELECT after it returns the three rows, hence its \"3\".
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

        const QList<JournalLine> lines = componentLinesOf(f);
        // One connect, the four statements of the table below, the UPDATE made by Post and the
        // failing SELECT: 1 + 4 + 1 + 1 = 7. They stand in that order at the indexes 0, 1 to 4, 5
        // and 6.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0].component, QStringLiteral("ADOConnection1"));
        QVERIFY2(lines[0].text.startsWith(u"CONNECT Provider="), qPrintable(lines[0].text));
        QVERIFY(!lines[0].catalog.isEmpty());
        // Component, text and row count. An empty count means it is not compared, as for CREATE
        // TABLE, which has no rows of its own to report.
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

        // The edit's own statements around its UPDATE, for ADOQuery1, and
        // the switch that leaves the components' lines alone.
        auto *journal = f.findChild<JournalWindow *>();
        // Two entries for one Post: the statement that opens the transaction around the write and
        // the one that ends it.
        QCOMPARE(linesFor(f, QStringLiteral("ADOQuery1"), QStringLiteral("транзакция записи")).size(), 2);
        QVERIFY(!linesFor(f, QStringLiteral("ADOQuery1"), QStringLiteral("поиск ключа")).isEmpty());
        QCOMPARE(lines[5].purpose, QStringLiteral("запись строки"));
        // Values are listed as parameter number, equals sign, value: parameter 1 of the writer's
        // UPDATE is the new n, 10.
        QVERIFY2(lines[5].values.startsWith(u"1 = 10"), qPrintable(lines[5].values));
        // The journal must hold more than the components' lines here, or the switch below would
        // have nothing to hide and its check would pass without proving anything.
        QVERIFY(journalOf(f).size() > lines.size());
        journal->textsOnlySwitch()->setChecked(true);
        int shown = 0;
        for (const JournalLine &l : journalOf(f))
            shown += l.hidden ? 0 : 1;
        // The count of visible rows is compared with the list made by purpose before the switch
        // was set, so the window's filter and componentLinesOf have to agree.
        QCOMPARE(shown, lines.size());
        journal->textsOnlySwitch()->setChecked(false);

        // Ctrl+C copies the selected entries whole, each as one row: a text
        // written on two lines is quoted as spreadsheets read it.
        writeSql(w, "ST_Query", QStringLiteral("SELECT n\n  FROM road"));
        w.click("But_EX_SQL");
        w.dialogs.take();
        QTest::keyClick(&f, Qt::Key_F12);
        // These are row numbers of the whole table, not indexes of the filtered list: 0 is the
        // connect, 1 the CREATE TABLE, 2 the INSERT. The second text is expected in quotes, with
        // CR LF at its line ends and one more line end before the closing quote.
        for (const auto &[row, text] : {std::pair{2, QStringLiteral("INSERT INTO road VALUES (1, 1), (2, 2), (3, 3)")},
                                        {journal->table()->rowCount() - 1, QStringLiteral("\"SELECT n\r\n  FROM road\r\n\"")}}) {
            // The earlier selection goes first, so that exactly one entry is copied.
            journal->table()->clearSelection();
            journal->table()->selectRow(row);
            QTest::keyClick(journal->table(), Qt::Key_C, Qt::ControlModifier);
            const QString copied = QGuiApplication::clipboard()->text();
            const QStringList cells = copied.split(u'\t');
            // Tabs separate the cells, so the count shows that one whole row was copied and that
            // no cell brought a tab of its own.
            QCOMPARE(cells.size(), int(JournalWindow::ColumnCount));
            QCOMPARE(cells[JournalWindow::Text], text);
            // The line breaks in the copy must be those of the text itself: 0 for the INSERT, 2
            // for the quoted SELECT. The row therefore ends without a line break and its other
            // cells have none.
            QCOMPARE(copied.count(u'\n'), text.count(u'\n'));
        }
        // The clipboard still holds the last copy of the loop, the SELECT run through the query.
        QCOMPARE(QGuiApplication::clipboard()->text().split(u'\t')[JournalWindow::Component], QStringLiteral("ADOQuery1"));
    }

    // Beside the main window, not over it: to its right, to its left when
    // the screen has no room there, below it when neither side has.
    void journalOpensBesideTheMainWindow_data()
    {
        QTest::addColumn<int>("at"); // the main window's left edge, in screen widths
        QTest::newRow("left edge") << 0;
        QTest::newRow("right edge") << 100;
        QTest::newRow("middle") << 50;
    }

    void journalOpensBesideTheMainWindow()
    {
        QFETCH(int, at);
        WindowDriver w;
        auto *journal = w.form.findChild<JournalWindow *>();
        const QRect screen = w.form.screen()->availableGeometry();
        // The width the window leaves free, of which the data column gives a percentage: 0 puts
        // the window at the left edge, 100 at the right. On a screen of 1920 with a window of 800,
        // free is 1120 and a value of 50 moves it 560 to the right.
        const int free = screen.width() - w.form.frameGeometry().width();
        w.form.move(screen.left() + free * at / 100, screen.top());
        QTest::keyClick(&w.form, Qt::Key_F12);
        QVERIFY(journal->isVisible());
        // Both frames are measured with their borders, and after the journal has opened, so the
        // comparison uses where the windows really stand.
        const QRect placed = journal->frameGeometry(), main = w.form.frameGeometry();
        const QString where = QStringLiteral("journal %1,%2 %3x%4, main %5,%6 %7x%8")
                                  .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
                                  .arg(main.x()).arg(main.y()).arg(main.width()).arg(main.height());
        QVERIFY2(!placed.intersects(main), qPrintable(where));
        // The top left corner alone has to be on the screen, so a journal that reaches past an
        // edge still passes.
        QVERIFY2(screen.contains(placed.topLeft()), qPrintable(where));
        // The side is checked only where the journal fits, since with less room it may go
        // elsewhere. QRect::right() is the last column inside: with the screen ending at 1919 and
        // the window at 799, the difference of 1120 is exactly the free columns.
        if (at == 0 && screen.right() - main.right() >= placed.width())
            QVERIFY2(placed.left() > main.right(), qPrintable(where));
        if (at == 100 && main.left() - screen.left() >= placed.width())
            QVERIFY2(placed.right() < main.left(), qPrintable(where));
    }

    void journalTellsAWrongPasswordFromAStoppedServer()
    {
        REQUIRE_PG();
        const QString secret = QStringLiteral("Wr0ngSecret-x9");
        WindowDriver w;
        TForm1 &f = w.form;
        // The first string reaches the suite's server with a password it refuses, the second a
        // port where no server is expected to answer. Both carry the same secret, so one search at
        // the end covers both.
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
        // A failed attempt is journalled as well, with one line for each string.
        QCOMPARE(lines.size(), 2);
        // The dialogs were the same, so the reason in the journal is what tells the cases apart.
        // The word searched for is English, and the second line must be without it while still
        // giving some reason.
        QVERIFY2(lines[0].failure.contains(u"password"), qPrintable(lines[0].failure));
        QVERIFY2(!lines[1].failure.contains(u"password"), qPrintable(lines[1].failure));
        QVERIFY(!lines[1].failure.isEmpty());
        QVERIFY(!everything(f).contains(secret));
    }

    void cancelEndsALongStatement_data()
    {
        // This column holds a short tag, not a finished string: the test turns \"pg\",
        // \"odbc-sqlite\" and \"odbc-pg\" into real ones, or skips the row when its engine is not
        // set up. An empty value keeps the string the form already has.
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
        // Declared before the window and so destroyed after it: the database file the ODBC row
        // makes in it stays until the connection is gone.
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
        // Made before the click, because the click does not return until the statement has ended.
        // The callback runs while the progress window is up, which is the one moment the lamps can
        // be read in the middle of a statement.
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
        // A null override cursor means the wait cursor seen during the run was taken back.
        QVERIFY(!QGuiApplication::overrideCursor());
        // The time from the press of Cancel to here, after the click has returned: the statement
        // has to end within a second, not just be marked as cancelled. The check after it wants at
        // least half a second for the whole run, so the progress window may not appear at once.
        QVERIFY2(canceller.pressed.elapsed() < 1000, qPrintable(QString::number(canceller.pressed.elapsed())));
        QVERIFY(clock.elapsed() >= 500);
        QCOMPARE(w.dialogs.take(), QStringList{"Операция отменена пользователем."});
        QVERIFY(!f.ADOQuery1->Active());
        QVERIFY(!f.findChild<ProgressWindow *>()->isVisible());
        const QList<JournalLine> lines = journalOf(f);
        // Compared by its beginning, so the journal may add details after the message, while the
        // dialog above must hold that message and nothing more.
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
            // The inner block ends the life of the query, the handle and the window before the
            // connection's name is removed after it; Qt would warn about a connection in use
            // otherwise.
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
            // Taken after the window has connected, so that the lock meets the INSERT and not the
            // connect. It stays until the ROLLBACK below.
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            writeSql(w, "ST_Query", QStringLiteral("INSERT INTO t VALUES (1)"));
            CancelWhenShown canceller(f);
            w.click("But_EX_SQL");
            QVERIFY(canceller.shown);
            QVERIFY2(canceller.pressed.elapsed() < 1000, qPrintable(QString::number(canceller.pressed.elapsed())));
            QCOMPARE(w.dialogs.take(), QStringList{"Операция отменена пользователем."});
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            // The query still holds the INSERT, so a second click repeats it. With the lock gone
            // it goes through without a box and writes its one row.
            w.click("But_EX_SQL");
            QCOMPARE(w.dialogs.take(), QStringList());
            QCOMPARE(journalOf(f).last().rows, QStringLiteral("1"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    // One grid edit on PostgreSQL, connected with a password: every
    // statement it sent, with who, why and the values, and no password.
    void journalTellsWhatAGridEditSent()
    {
        REQUIRE_PG();
        const QString secret = qEnvironmentVariable("VETTREL_PG_PASSWORD");
        // The search for the secret at the end proves something only if there is a password to
        // look for.
        QVERIFY(!secret.isEmpty());
        PgAdmin admin;
        // The table of an earlier run is dropped first, so the test can be repeated on the same
        // server.
        admin.run({QStringLiteral("DROP TABLE IF EXISTS jr_edit"),
                   QStringLiteral("CREATE TABLE jr_edit (id int PRIMARY KEY, t text)"),
                   QStringLiteral("INSERT INTO jr_edit VALUES (1, 'один'), (2, 'два')")});
        WindowDriver w;
        TForm1 &f = w.form;
        connectTo(w, pgString(secret));
        editInGrid(w, QStringLiteral("jr_edit"), QStringLiteral("новый"));
        QVERIFY(w.dialogs.take().isEmpty());
        // Read through the other session, which sees committed data only: the edit was not merely
        // sent but committed.
        QCOMPARE(admin.scalar(QStringLiteral("SELECT t FROM jr_edit WHERE id = 1")).toString(), QStringLiteral("новый"));

        const QString table = QStringLiteral("ADOTable1");
        const QList<JournalLine> keys = linesFor(f, table, QStringLiteral("поиск ключа"));
        QVERIFY(!keys.isEmpty());
        QVERIFY2(keys.first().values.contains(u"jr_edit"), qPrintable(keys.first().values));
        const QList<JournalLine> transaction = linesFor(f, table, QStringLiteral("транзакция записи"));
        QCOMPARE(transaction.size(), 2);
        QCOMPARE(transaction[0].text, QStringLiteral("BEGIN"));
        QCOMPARE(transaction[1].text, QStringLiteral("COMMIT"));
        const QList<JournalLine> lock = linesFor(f, table, QStringLiteral("проверка строки перед записью"));
        QCOMPARE(lock.size(), 1);
        QVERIFY2(lock[0].text.endsWith(u"FOR UPDATE"), qPrintable(lock[0].text));
        // Parameter 1 is the key of the edited row, id 1, so one row is locked and not the table.
        QCOMPARE(lock[0].values, QStringLiteral("1 = 1"));
        const QList<JournalLine> write = linesFor(f, table, QStringLiteral("запись строки"));
        QCOMPARE(write.size(), 1);
        QVERIFY2(write[0].text.startsWith(u"UPDATE "), qPrintable(write[0].text));
        // The written row comes back with the statement itself.
        QVERIFY2(write[0].text.contains(u" RETURNING "), qPrintable(write[0].text));
        QVERIFY2(write[0].values.contains(u"'новый'"), qPrintable(write[0].values));
        QCOMPARE(write[0].rows, QStringLiteral("1"));
        QVERIFY(!everything(f).contains(secret));
        // In the order sent: the lookups, BEGIN, the lock, the UPDATE, COMMIT, the read-back.
        QStringList order;
        // Repeats in a row count once, so several key lookups make one step. BEGIN and COMMIT
        // share a purpose but stay two steps, because the lock and the UPDATE stand between them.
        for (const JournalLine &l : journalOf(f))
            if (l.component == table && (order.isEmpty() || order.last() != l.purpose))
                order << l.purpose;
        // Starts at the first transaction entry, which leaves out what came before BEGIN, such as
        // opening the table and the lookups.
        QCOMPARE(order.mid(order.indexOf(QStringLiteral("транзакция записи"))),
                 QStringList({"транзакция записи", "проверка строки перед записью", "запись строки", "транзакция записи",
                              "чтение строки после записи"}));
        // Read again by its key: a trigger may have changed it.
        const QList<JournalLine> readBack = linesFor(f, table, QStringLiteral("чтение строки после записи"));
        QCOMPARE(readBack.size(), 1);
        QCOMPARE(readBack[0].values, QStringLiteral("1 = 1"));
        QCOMPARE(readBack[0].rows, QStringLiteral("1"));
    }

    // A write that waits on the server shows the progress window, which
    // opens the journal, and Cancel ends it with nothing written.
    void cancelEndsAWriteThatWaits_data()
    {
        // One value does two jobs: it chooses how the server is made to wait, and it is the ending
        // of the statement that must be found cancelled in the journal.
        QTest::addColumn<QString>("waitsIn");
        QTest::newRow("slow COMMIT") << "COMMIT";
        QTest::newRow("row locked by another session") << "FOR UPDATE";
    }

    void cancelEndsAWriteThatWaits()
    {
        QFETCH(QString, waitsIn);
        REQUIRE_PG();
        PgAdmin admin;
        admin.run({QStringLiteral("DROP TABLE IF EXISTS jr_wait"),
                   QStringLiteral("CREATE TABLE jr_wait (id int PRIMARY KEY, t text)"),
                   QStringLiteral("INSERT INTO jr_wait VALUES (1, 'один'), (2, 'два')"),
                   QStringLiteral("CREATE OR REPLACE FUNCTION jr_sleep() RETURNS trigger LANGUAGE plpgsql "
                                  "AS $$BEGIN PERFORM pg_sleep(60); RETURN NULL; END$$")});
        // A deferred constraint trigger fires at COMMIT, so the UPDATE returns at once and the 60
        // seconds fall on the COMMIT. In the other case the admin session locks row 1 and keeps
        // its transaction open, and the window's own FOR UPDATE has to wait for it.
        if (waitsIn == u"COMMIT")
            admin.run({QStringLiteral("CREATE CONSTRAINT TRIGGER jr_wait_commit AFTER UPDATE ON jr_wait "
                                      "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION jr_sleep()")});
        else
            admin.run({QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM jr_wait WHERE id = 1 FOR UPDATE")});
        WindowDriver w;
        TForm1 &f = w.form;
        connectTo(w, pgString(qEnvironmentVariable("VETTREL_PG_PASSWORD")));
        auto *journal = f.findChild<JournalWindow *>();
        bool journalUsable = false;
        CancelWhenShown canceller(f, [&] {
            // The journal opens from the modal progress window and takes input.
            auto *progress = f.findChild<ProgressWindow *>();
            QTest::mouseClick(progress->journalButton(), Qt::LeftButton);
            QVERIFY(journal->isVisible());
            // The click goes near the left edge, where the box is drawn, because the middle of a
            // wide check box may lie beyond its label and miss.
            QTest::mouseClick(journal->textsOnlySwitch(), Qt::LeftButton, {}, QPoint(8, journal->textsOnlySwitch()->height() / 2));
            // Kept in a variable and checked after the Post. A QVERIFY that fails in this callback
            // leaves the callback alone, and the variable then stays false.
            journalUsable = journal->textsOnlySwitch()->isChecked();
            journal->textsOnlySwitch()->setChecked(false);
        });
        QElapsedTimer clock;
        clock.start();
        // Not through the grid, whose posts the focus also drives: the Post
        // runs once, as a handler runs it.
        w.openTable(QStringLiteral("jr_wait"));
        QVERIFY(f.ADOTable1->Active());
        f.ADOTable1->Edit();
        f.ADOTable1->FieldByName(QStringLiteral("t")).setValue(QStringLiteral("новый"));
        fireFromQt([&](QObject *) { f.ADOTable1->Post(); }, f.ADOTable1);
        QVERIFY(canceller.shown);
        QVERIFY2(canceller.pressed.elapsed() < 3000, qPrintable(QString::number(canceller.pressed.elapsed())));
        // Far below the 60 seconds of jr_sleep, so the write ended by Cancel and not because the
        // sleep ran out.
        QVERIFY(clock.elapsed() < 20000);
        QVERIFY(journalUsable);
        QCOMPARE(w.dialogs.take(), QStringList{"Операция отменена пользователем."});
        const QList<JournalLine> lines = journalOf(f);
        // Finds the entry that waited: its text ends with the data row's word and it has a
        // failure. An entry with the same ending that succeeded is passed over.
        const auto waited = std::find_if(lines.begin(), lines.end(), [&](const JournalLine &l) {
            return l.text.endsWith(waitsIn) && !l.failure.isEmpty();
        });
        QVERIFY2(waited != lines.end(), qPrintable(everything(f)));
        QVERIFY2(waited->failure.startsWith(u"Операция отменена пользователем"), qPrintable(waited->failure));
        // Ends the transaction opened above in this same admin session, and with it the row lock.
        if (waitsIn != u"COMMIT")
            admin.run({QStringLiteral("ROLLBACK")});
        // The old text is still there: neither a cancelled COMMIT nor a cancelled wait for the row
        // left anything written.
        QCOMPARE(admin.scalar(QStringLiteral("SELECT t FROM jr_wait WHERE id = 1")).toString(), QStringLiteral("один"));
        f.ADOTable1->Cancel();
    }

    // A BEGIN through the command shows in the journal until its COMMIT.
    void journalShowsTheUsersTransaction()
    {
        REQUIRE_PG();
        WindowDriver w;
        connectTo(w, pgString(qEnvironmentVariable("VETTREL_PG_PASSWORD")));
        QLabel *shown = w.form.findChild<JournalWindow *>()->transactionLabel();
        // The label's text without a transaction, kept as the measure for \"none\" so that its
        // wording is not fixed here.
        const QString none = shown->text();
        writeSql(w, "ST_Command", QStringLiteral("BEGIN"));
        // One millisecond earlier than now, so that a start shown with the same or a slightly
        // rounded time still counts as not before the click.
        const QTime before = QTime::currentTime().addMSecs(-1);
        w.click("Button1");
        QVERIFY2(shown->text().contains(u"открыта с"), qPrintable(shown->text() + everything(w.form)));
        QVERIFY(shown->text().contains(u"ADOCommand1"));
        // Takes the 12 characters after the words, the length of a time with milliseconds such as
        // 09:05:07.123. Text in any other form gives an invalid time, which the next check
        // refuses.
        const QTime since = QTime::fromString(shown->text().section(QStringLiteral("открыта с "), 1).left(12), QStringLiteral("HH:mm:ss.zzz"));
        QVERIFY2(since.isValid() && since >= before, qPrintable(shown->text()));
        writeSql(w, "ST_Command", QStringLiteral("COMMIT"));
        w.click("Button1");
        QCOMPARE(shown->text(), none);
        writeSql(w, "ST_Command", QStringLiteral("BEGIN"));
        w.click("Button1");
        QVERIFY(shown->text().contains(u"открыта с"));
        // Closing the connection ends it.
        w.tick();
        // The same lamp that connected now closes the connection. The label must go back without a
        // COMMIT having been sent.
        w.click("Led_connect");
        QVERIFY(!w.form.ADOConnection1->Connected());
        QCOMPARE(shown->text(), none);
        QVERIFY(w.dialogs.take().isEmpty());
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestFeedback)
#include "test_feedback.moc"
