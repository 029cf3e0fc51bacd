// The diagram come alive: selecting components, the status lamps, the lamp
// switches and writing edits back, driven through the window's controls.
#include "tests/main_window/window_driver.h"

#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "data_access/default_connection_string.h"
#include "main_window/globals.h"

#include <QSignalSpy>
#include <QTimer>

using namespace vettrel;

namespace {

// The memo ends each of its lines with this break, so a one-line text reads back with one break
// and a two-line text with two. Expected memo texts append it by hand.
const QString kCrLf = QStringLiteral("\r\n");
// What Ed_CS holds in a new window until a component is selected. It is a SQL text, so it differs
// from the connection string the lamp compares it with at start.
const QString kEdCsDesignText = QStringLiteral("ALTER TABLE SQL_Grafic ADD INDEX [index_name] (index_col_name,...)");
// %1 takes the dataset's name: for the query this gives "ADOQuery1: Cannot perform this operation
// on an open dataset."
const QString kOpenRefusal = QStringLiteral("%1: Cannot perform this operation on an open dataset.");

// Whether `top` lies above every other of `others` among the window's children.
bool raisedAbove(const TForm1 &form, QWidget *top, const QList<QWidget *> &others)
{
    // Qt keeps sibling widgets in the parent's child list in stacking order, and raise() moves a
    // widget to the end, so a larger index means nearer the front. `top` has to be a direct child
    // of the form: otherwise its index is -1 and any listed sibling counts as lying above it.
    const QObjectList order = form.children();
    for (QWidget *o : others)
        if (o != top && order.indexOf(o) > order.indexOf(top))
            return false;
    return true;
}

// Counts the moves a control makes.
struct MoveCounter : QObject {
    int moves = 0;
    // Qt drops the filter by itself when either object is destroyed, so a counter may be a local
    // variable that ends before the window.
    explicit MoveCounter(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The comparison yields 0 or 1, so other events leave the count as it is.
        moves += e->type() == QEvent::Move;
        // False passes the event on, so the watched control behaves as it would without the
        // counter.
        return false;
    }
};

// What writing back touches in the component numbered n: open or connected,
// its connection string, its link and its link group's item.
struct Written {
    // Stays false for the command, which has no open state to report here.
    bool open;
    QString connectionString;
    QObject *connection;
    // The connection has no link group and reports -1. In the other groups item 0 is the link to
    // the shared connection and item 1 the component's own string.
    int group;
};
// n counts as SelectedComponent does: 1 connection, 2 command, 3 query, and 4, or any other
// number, the table. The braces fill Written by position, so its field order must not change
// without these lines.
Written writtenState(TForm1 &f, int n)
{
    switch (n) {
    case 1: return {f.ADOConnection1->Connected(), f.ADOConnection1->ConnectionString(), nullptr, -1};
    case 2: return {false, f.ADOCommand1->ConnectionString(), f.ADOCommand1->Connection(), f.RG_Command->ItemIndex()};
    case 3: return {f.ADOQuery1->Active(), f.ADOQuery1->ConnectionString(), f.ADOQuery1->Connection(), f.RG_Query->ItemIndex()};
    default: return {f.ADOTable1->Active(), f.ADOTable1->ConnectionString(), f.ADOTable1->Connection(), f.RG_Table->ItemIndex()};
    }
}

} // namespace

// Each test builds its own WindowDriver and so starts from a new window; only the data folder and
// the global SelectedComponent outlive it. Tests act through clicks and typing, then call tick()
// to refresh the lamps. That order matters, because a lamp click goes by the colour from the last
// refresh and not by the component's real state. Message boxes are collected in w.dialogs, and an
// empty list at the end of a test proves that nothing was reported.
class TestDiagram : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }
    // The selection is a global, so without this reset a test would begin with the component its
    // predecessor selected.
    void init() { SelectedComponent = 1; }

    void selectionSwitchesTheWindow_data()
    {
        QTest::addColumn<QString>("hotSpot");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("recCaption");
        QTest::addColumn<bool>("recEnabled");
        const QString cs = defaultConnectionString();
        QTest::newRow("connection") << "ST_Connection" << "Property_Connection" << cs << cs + kCrLf << 69 << 59 << "--//--" << false;
        QTest::newRow("command") << "ST_Command" << "Property_Command" << "" << "select * from Nalog" + kCrLf << 159 << 149
                                 << "Записать команду" << true;
        QTest::newRow("query") << "ST_Query" << "Property_Query" << "" << "Select * From GLSGrafic" + kCrLf + kCrLf << 249 << 239
                               << "Записать запрос" << true;
        QTest::newRow("table") << "ST_Table" << "Property_Table" << cs << cs + kCrLf << 339 << 329 << "--//--" << false;
    }
    void selectionSwitchesTheWindow()
    {
        QFETCH(QString, hotSpot);
        QFETCH(QString, panel);
        QFETCH(QString, edit);
        QFETCH(QString, memo);
        QFETCH(int, marker);
        QFETCH(int, script);
        QFETCH(QString, recCaption);
        QFETCH(bool, recEnabled);
        WindowDriver w;
        TForm1 &f = w.form;
        // Makes sure that selection really replaces the edit's text; the rows that expect an empty
        // edit prove that the old text is cleared as well.
        w.type("Ed_CS", QStringLiteral("typed over"));
        w.click(hotSpot.toLatin1());

        const QList<QWidget *> panels{f.Property_Connection, f.Property_Command, f.Property_Query, f.Property_Table, f.Property_DS};
        QVERIFY(raisedAbove(f, w.control(panel.toLatin1()), panels));
        // The panels are stacked, not hidden: selection changes their order and leaves all five
        // visible.
        for (QWidget *p : panels)
            QVERIFY(p->isVisible());
        QCOMPARE(f.Ed_CS->Text(), edit);
        QCOMPARE(f.Memo_SQL->Text(), memo);
        QCOMPARE(f.Led_CS->Left(), marker);
        QCOMPARE(f.Line_Script->Left(), script);
        QVERIFY(f.Memo_SQL->isVisible() && f.DBGrid1->isVisible());
        QVERIFY(raisedAbove(f, f.Memo_SQL, {f.DBGrid1}));
        // Raising the memo must not bury the write buttons, so both have to end up above it.
        QVERIFY(raisedAbove(f, f.But_Rec, {f.Memo_SQL}) && raisedAbove(f, f.But_Rec_CS, {f.Memo_SQL}));
        QVERIFY(f.But_Rec->isVisible() && f.But_Rec_CS->isVisible());
        QCOMPARE(f.But_Rec->Caption(), recCaption);
        QCOMPARE(f.But_Rec->isEnabled(), recEnabled);
        QCOMPARE(f.But_Rec_CS->Caption(), QStringLiteral("записать подключение"));
        QCOMPARE(f.Ed_CS->Color(), TColor(14548991));
        QCOMPARE(f.Ed_CS->FontColor(), clBlack);
        // Integer division turns the marker's place back into the component number: 69 / 90 + 1 =
        // 1, 159 / 90 + 1 = 2, 249 / 90 + 1 = 3 and 339 / 90 + 1 = 4.
        QCOMPARE(SelectedComponent, f.Led_CS->Left() / 90 + 1);
    }

    void selectingTheDataSourceBringsTheGridForward()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // Gives the memo a known text first, so that the checks below can tell text that was kept
        // from text that was never set.
        w.click("ST_Command");
        w.type("Ed_CS", QStringLiteral("my own typing"));
        w.click("ST_DS");
        QCOMPARE(SelectedComponent, 5);
        QCOMPARE(f.Ed_CS->Text(), QStringLiteral("my own typing")); // outside filter mode the edit keeps its text
        QCOMPARE(f.Memo_SQL->Text(), "select * from Nalog" + kCrLf);  // the memo keeps the command's text
        QVERIFY(raisedAbove(f, f.Property_DS, {f.Property_Connection, f.Property_Command, f.Property_Query, f.Property_Table}));
        QVERIFY(f.Memo_SQL->isVisible() && raisedAbove(f, f.DBGrid1, {f.Memo_SQL}));
        // isHidden() asks whether the button itself was hidden, whatever the state of its parents.
        QVERIFY(f.But_Rec->isHidden() && f.But_Rec_CS->isHidden());
        // The marker goes one more step of 90, from 339 to 429, but the script line does not
        // follow to 419: it has its own place at 289.
        QCOMPARE(f.Led_CS->Left(), 429);
        QCOMPARE(f.Line_Script->Left(), 289);

        // Another selection raises the memo again; the grid stays visible behind it.
        w.click("ST_Table");
        QVERIFY(f.DBGrid1->isVisible() && raisedAbove(f, f.Memo_SQL, {f.DBGrid1}));
    }

    void filterModeIsEnteredByShowAndLeftBySelection_data()
    {
        QTest::addColumn<QString>("showButton");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("editAfter");
        // The data source otherwise leaves the edit alone. Coming from filter mode it has to empty
        // it, or the filter would remain there looking like a connection string.
        QTest::newRow("query's filter, then the data source") << "Button3" << "ST_DS" << "";
        QTest::newRow("table's filter, then the table") << "Button4" << "ST_Table" << defaultConnectionString();
        QTest::newRow("query's filter, then the command") << "Button3" << "ST_Command" << "";
    }
    void filterModeIsEnteredByShowAndLeftBySelection()
    {
        QFETCH(QString, showButton);
        QFETCH(QString, next);
        QFETCH(QString, editAfter);
        WindowDriver w;
        TForm1 &f = w.form;
        w.click(showButton.toLatin1());
        QCOMPARE(f.Ed_CS->Text(), QString()); // no filter stored yet
        QCOMPARE(f.Ed_CS->Color(), clRed);
        QCOMPARE(f.Ed_CS->FontColor(), clWhite);
        // The typed filter must not survive the next selection. In the table's row it is replaced
        // by the table's connection string, in the other two by nothing.
        w.type("Ed_CS", QStringLiteral("Name = 'НДС'"));
        w.click(next.toLatin1());
        QCOMPARE(f.Ed_CS->Text(), editAfter);
        QCOMPARE(f.Ed_CS->Color(), TColor(14548991));
        QCOMPARE(f.Ed_CS->FontColor(), clBlack);
    }

    void compareLampBlinksUntilTheEditAgrees()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // The QTimer inside the Timer2 wrapper shows what the wrapper does not: whether it is
        // really running and, by its id, whether it was restarted.
        QTimer *blink = f.Timer2->findChild<QTimer *>();
        QVERIFY(blink && blink->isActive());
        QCOMPARE(f.Timer1->Interval(), 300);
        QCOMPARE(f.Timer2->Interval(), 150);

        // At start n = 1 and the edit holds a SQL text: the lamp blinks.
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clRed);
        // Restarting a QTimer gives it a new id. If each refresh restarted the blink, its period
        // would begin again every time, so the id must be the same after the next tick.
        const int blinkId = blink->timerId();
        // Calling the handler directly steps the colour once, red to white, without waiting for
        // real time.
        f.Timer2Timer(f.Timer2);
        QCOMPARE(f.Led_Compare->Color(), clWhite);
        w.tick(); // a white lamp goes red again, and the blink keeps its period
        QCOMPARE(f.Led_Compare->Color(), clRed);
        QCOMPARE(blink->timerId(), blinkId);
        // Two steps lead from red through white back to red.
        f.Timer2Timer(f.Timer2);
        f.Timer2Timer(f.Timer2);
        QCOMPARE(f.Led_Compare->Color(), clRed);

        // Equal texts settle it to lime and stop the blink; a lime lamp stays lime.
        w.click("ST_Connection");
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clLime);
        QVERIFY(!f.Timer2->Enabled() && !blink->isActive());
        f.Timer2Timer(f.Timer2); // a tick already due turns it red; the next refresh repairs it
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clLime);

        // Differences the comparison must not forgive.
        const QString cs = f.ADOConnection1->ConnectionString();
        // The three edits differ from the string only in letter case, a trailing blank and a
        // trailing line break. The last is what the memo shows for this very string. Each must
        // turn the lime lamp red and start the blink again.
        for (const QString &edit : {cs.toLower(), cs + ' ', cs + kCrLf}) {
            f.Ed_CS->setText(edit);
            w.tick();
            QCOMPARE(f.Led_Compare->Color(), clRed);
            QVERIFY(f.Timer2->Enabled());
        }

        // With the data source selected the lamp keeps blinking, or stays lime.
        w.click("ST_DS");
        w.tick();
        QVERIFY(f.Timer2->Enabled());
        w.click("ST_Command"); // empty edit against the command's empty string
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clLime);
        w.click("ST_DS");
        f.Ed_CS->setText(QStringLiteral("differs, unseen"));
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clLime);
        QVERIFY(!f.Timer2->Enabled());
    }

    void realTimersRefreshTheLamps()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // No tick() here: the macro runs the event loop until the window's own timer has repainted
        // the lamp, or fails after its timeout.
        QTRY_COMPARE(f.Led_DS->Color(), clLime); // enabled at start, red by design
        // White lasts only until the next blink step or refresh, so it has to be polled for. One
        // second leaves room for several blink periods of 150 ms.
        QTRY_COMPARE_WITH_TIMEOUT(f.Led_Compare->Color(), clWhite, 1000);
    }

    // Each link lamp has two places 16 apart: the left one (143, 233, 323) when no own string is
    // held, the right one (159, 249, 339) when there is one. At start only the table has its own
    // string, hence 143, 233 and 339.
    void linkLampsShowWhetherAnOwnStringIsHeld_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("query");
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("connectionLime"); // the connection is given the same kind of string
        QTest::newRow("start") << "start" << 143 << 233 << 339 << true;
        QTest::newRow("own strings") << "own" << 159 << 249 << 339 << true;
        QTest::newRow("linked") << "linked" << 143 << 233 << 323 << true;
        // Setting an empty string takes the table's lamp from 339 to 323, the same place as a real
        // link. The lamp tells whether a string is held and not whether a connection is assigned.
        QTest::newRow("unlinked by an empty string") << "unlinked" << 143 << 233 << 323 << false;
        // Blanks count as a string: the test is for emptiness, without trimming.
        QTest::newRow("own string of blanks") << "blanks" << 159 << 249 << 339 << true;
    }
    void linkLampsShowWhetherAnOwnStringIsHeld()
    {
        QFETCH(QString, state);
        QFETCH(int, command);
        QFETCH(int, query);
        QFETCH(int, table);
        QFETCH(bool, connectionLime);
        WindowDriver w;
        TForm1 &f = w.form;
        // The design places are one pixel left of the refreshed ones, 142 against 143 and 322
        // against 323, which shows that nothing has moved the lamps before the first tick.
        QCOMPARE(f.Led_Command_con->Left(), 142); // design places until the first tick
        QCOMPARE(f.Led_Table_con->Left(), 322);
        // The casts give both list elements the common base type; an initializer list of two
        // different pointer types would not compile in this loop.
        for (TCustomADODataSet *d : {static_cast<TCustomADODataSet *>(f.ADOQuery1), static_cast<TCustomADODataSet *>(f.ADOTable1)}) {
            if (state == "own")
                d->setConnectionString(defaultConnectionString());
            if (state == "blanks")
                d->setConnectionString(QStringLiteral("  "));
            if (state == "linked")
                d->setConnection(f.ADOConnection1);
            if (state == "unlinked")
                d->setConnectionString(QString());
        }
        if (state == "own")
            f.ADOCommand1->setConnectionString(defaultConnectionString());
        if (state == "blanks") {
            f.ADOCommand1->setConnectionString(QStringLiteral("  "));
            f.ADOConnection1->setConnectionString(QStringLiteral("  "));
        }
        if (state == "unlinked")
            f.ADOConnection1->setConnectionString(QString());
        w.tick();
        QCOMPARE(f.Led_Command_con->Left(), command);
        QCOMPARE(f.Led_Query_con->Left(), query);
        QCOMPARE(f.Led_Table_con->Left(), table);
        QCOMPARE(f.Led_connection_con->Color(), connectionLime ? clLime : clRed);
        // Installed after the first tick, so that the moves which brought the lamp to its place
        // are not counted.
        MoveCounter moves(f.Led_Table_con);
        w.tick();
        QCOMPARE(moves.moves, 0); // an unchanged place is not set again
    }

    // Four different causes must end in the same fixed message: the lamp's handler shows its own
    // text and not the provider's.
    void connectionLampSwitchesAndReportsAFailedConnect_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("unknown catalog") << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=NO_SUCH;Data Source=(localdb)\\SQLEXPRESS";
        QTest::newRow("unreachable server") << "Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=x;User ID=u;Password=p";
        QTest::newRow("unusable string") << "this is no connection string";
        QTest::newRow("unknown provider") << "Provider=Nonsense.1;Data Source=x";
    }
    void connectionLampSwitchesAndReportsAFailedConnect()
    {
        QFETCH(QString, connectionString);
        WindowDriver w;
        TForm1 &f = w.form;
        // Working string first: red lamp opens, lime lamp closes.
        w.tick();
        // The tick before this has painted the lamp red, and red means "switch on". The tick
        // further down turns it lime, which makes the next click switch off.
        w.click("Led_connect");
        QVERIFY(f.ADOConnection1->Connected());
        QCOMPARE(f.Led_connect->Color(), clRed); // only the refresh repaints it
        w.tick();
        QCOMPARE(f.Led_connect->Color(), clLime);
        w.click("Led_connect");
        QVERIFY(!f.ADOConnection1->Connected());
        w.tick();
        // take() also empties the list, so the counts below start from zero.
        QVERIFY(w.dialogs.take().isEmpty());

        w.click("ST_Connection");
        w.type("Ed_CS", connectionString);
        // A click on the compare lamp writes the edit into the selected component. All four
        // strings are accepted here, and the failure comes only on connecting.
        w.click("Led_Compare");
        QCOMPARE(f.ADOConnection1->ConnectionString(), connectionString);
        // The second round shows that a failed attempt leaves the connection closed and ready for
        // another try, with one message per click. takeFirst() empties the list between rounds, so
        // the size is 1 both times.
        for (int attempt = 0; attempt < 2; ++attempt) {
            w.click("Led_connect");
            QCOMPARE(w.dialogs.shown.size(), 1);
            const MessageRequest r = w.dialogs.shown.takeFirst();
            QCOMPARE(r.caption, QStringLiteral("Error"));
            QCOMPARE(r.text, QStringLiteral("Error while connecting"));
            QCOMPARE(r.type, TMsgDlgType::mtError);
            QCOMPARE(r.buttons, QList<TMsgDlgBtn>{TMsgDlgBtn::mbOK});
            QVERIFY(!f.ADOConnection1->Connected());
            w.tick();
            QCOMPARE(f.Led_connect->Color(), clRed);
        }
    }

    void openingALinkedQueryOnABrokenConnectionGoesToTheDefaultHandler()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // The query is linked at start and has no string of its own, so opening it has to open
        // this connection. The error then passes through the query's lamp, which has no message of
        // its own, and reaches the application's handler with the program name as caption.
        f.ADOConnection1->setConnectionString(QStringLiteral("Provider=Nonsense.1"));
        w.tick();
        w.click("Led_Query");
        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(w.dialogs.shown.first().caption, QStringLiteral("Vettrel"));
        QVERIFY(w.dialogs.shown.first().text != QStringLiteral("Error while connecting"));
        w.tick();
        QCOMPARE(f.Led_Query->Color(), clRed);
        QCOMPARE(f.Led_connect->Color(), clRed);
    }

    void tableLampOpensUnderTheNameInEdTable()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.tick();
        // The design-time name in the edit replaces "Fin_REESTR", and no table has it.
        w.click("Led_Table");
        // The lamp sets the name before it tries to open, and the failed open does not put the old
        // name back.
        QCOMPARE(f.ADOTable1->TableName(), QStringLiteral("Имя таблицы"));
        QVERIFY(!f.ADOTable1->Active());
        const QStringList shown = w.dialogs.take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(w.form.ADOTable1->TableName(), QStringLiteral("Имя таблицы"));
        w.tick();
        QCOMPARE(f.Led_Table->Color(), clRed);

        // A table that exists makes the same click succeed, so the name in the edit was the only
        // obstacle.
        w.type("Ed_Table", QStringLiteral("Nalog"));
        w.click("Led_Table");
        QVERIFY(f.ADOTable1->Active());
        QCOMPARE(f.ADOTable1->RecordCount(), 8);
        QVERIFY(!f.ADOConnection1->Connected()); // the table runs on its own string
        w.tick();
        QCOMPARE(f.Led_Table->Color(), clLime);
        QCOMPARE(f.Led_connect->Color(), clRed);
        // Switching off takes no name: an open table would refuse one.
        w.type("Ed_Table", QStringLiteral("GLSGrafic"));
        w.click("Led_Table");
        QVERIFY(!f.ADOTable1->Active());
        QCOMPARE(f.ADOTable1->TableName(), QStringLiteral("Nalog"));
        QVERIFY(w.dialogs.take().isEmpty());
    }

    void twoClicksWithinOneTickSwitchTheSameWay()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.tick();
        // Both clicks come before a refresh and see a red lamp, so both mean "switch on" and the
        // second changes nothing. If the lamp went by the query's real state, the second click
        // would close it again.
        w.doubleClick("Led_Query");
        QVERIFY(f.ADOQuery1->Active());
        QVERIFY(f.ADOConnection1->Connected()); // the linked query opened the shared connection
        w.tick();
        QCOMPARE(f.Led_Query->Color(), clLime);
        QCOMPARE(f.Led_connect->Color(), clLime);

        // Gone off since the refresh: the lime lamp still switches off, and off stays off.
        f.ADOQuery1->Close();
        w.click("Led_Query");
        QVERIFY(!f.ADOQuery1->Active());

        // The same rule in the other direction: the lamp is lime for both clicks, so the data
        // source ends up disabled, not disabled and enabled again.
        w.doubleClick("Led_DS");
        QVERIFY(!f.DataSource1->Enabled());
        w.tick();
        QCOMPARE(f.Led_DS->Color(), clRed);
        w.click("Led_DS");
        QVERIFY(f.DataSource1->Enabled());
        QVERIFY(w.dialogs.take().isEmpty());
    }

    // Select the query, edit its SQL, write it, open it from its lamp, bind
    // the grid and look at the rows.
    void typicalRoad()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.click("ST_Query");
        QCOMPARE(f.Memo_SQL->Text(), "Select * From GLSGrafic" + kCrLf + kCrLf);
        // The memo already ends with an empty second line, so the typed text follows it and the
        // SQL becomes three lines with the middle one empty.
        w.typeIntoMemo(QStringLiteral("Where Paid = 1"));
        w.click("But_Rec");
        QCOMPARE(f.ADOQuery1->SQL(), (QStringList{"Select * From GLSGrafic", "", "Where Paid = 1"}));
        // Writing the SQL does not open the query. The lamp is still red after this refresh, as
        // the next click needs in order to switch on.
        w.tick();
        QCOMPARE(f.Led_Query->Color(), clRed);
        w.click("Led_Query");
        QVERIFY(f.ADOQuery1->Active());
        w.tick();
        QCOMPARE(f.Led_Query->Color(), clLime);

        w.choose("RG_DS", 1); // the panel shows the query at start while the table is bound
        w.choose("RG_DS", 0);
        QCOMPARE(f.DataSource1->DataSet(), f.ADOQuery1);
        QCOMPARE(f.DS_turn->Left(), 258);
        w.click("ST_DS");
        QVERIFY(raisedAbove(f, f.DBGrid1, {f.Memo_SQL}));
        QVERIFY(f.DataSource1->showsRows());
        // The dataset and the grid's model are counted separately: the first shows that the query
        // found its rows, the second that they reached the grid through the data source.
        QCOMPARE(f.ADOQuery1->RecordCount(), 300);
        QCOMPARE(f.DBGrid1->DataSource(), f.DataSource1);
        QCOMPARE(f.DBGrid1->model()->rowCount(), 300);
        QVERIFY(w.dialogs.take().isEmpty());
    }

    void butRecWritesTheWholeMemo()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // Every select-and-write of the command adds one line break.
        w.click("ST_Command");
        w.click("But_Rec");
        // The command keeps its text as one string, so the memo's final break is stored with it.
        // From 19 characters it grows to 21 here and to 23 after the second round.
        QCOMPARE(f.ADOCommand1->CommandText(), "select * from Nalog" + kCrLf);
        w.click("ST_Command");
        w.click("But_Rec");
        QCOMPARE(f.ADOCommand1->CommandText(), "select * from Nalog" + kCrLf + kCrLf);

        // The query's lines stay as they were, but writing closes it.
        f.ADOQuery1->Open();
        w.click("ST_Query");
        w.click("But_Rec");
        // The query keeps a list of lines and the breaks only separate them, so the memo's two
        // breaks give back the same two lines and nothing grows.
        QCOMPARE(f.ADOQuery1->SQL(), (QStringList{"Select * From GLSGrafic", ""}));
        QVERIFY(!f.ADOQuery1->Active());

        // The connection's and the table's button is disabled.
        w.click("ST_Table");
        w.click("But_Rec");
        QCOMPARE(f.ADOTable1->TableName(), QStringLiteral("Fin_REESTR"));
        QVERIFY(w.dialogs.take().isEmpty());
    }

    void compareLampWritesTheEditIntoTheSelectedComponent()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // Before any selection it acts for the connection: closed, given the SQL text.
        f.ADOConnection1->Open();
        w.click("Led_Compare");
        QVERIFY(!f.ADOConnection1->Connected());
        QCOMPARE(f.ADOConnection1->ConnectionString(), kEdCsDesignText);
        // Restored so that the last checks can tell an untouched connection from one that was
        // written to.
        f.ADOConnection1->setConnectionString(defaultConnectionString());

        // The command with an empty edit stays linked while its group moves on.
        w.click("ST_Command");
        w.click("Led_Compare");
        QCOMPARE(f.ADOCommand1->Connection(), f.ADOConnection1);
        QCOMPARE(f.RG_Command->ItemIndex(), 1);

        // The data source: nothing.
        w.click("ST_DS");
        f.Ed_CS->setText(QStringLiteral("x"));
        w.click("Led_Compare");
        // All three strings are checked, because a write with the data source selected could land
        // in any of them.
        QCOMPARE(f.ADOQuery1->ConnectionString(), QString());
        QCOMPARE(f.ADOTable1->ConnectionString(), defaultConnectionString());
        QCOMPARE(f.ADOConnection1->ConnectionString(), defaultConnectionString());
        QVERIFY(w.dialogs.take().isEmpty());
    }

    // The lamp closes what is open before it writes, also when the edit already
    // agrees, and moves the link group to "ConnectedString"; the group's nested
    // click then finds the same text in place.
    void compareLampClosesBeforeWriting_data()
    {
        // typeString is set only for the query, since selecting it leaves the edit empty. The
        // connection and the table bring the default string into the edit by themselves.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("hotSpot");
        QTest::addColumn<QString>("lamp");
        QTest::addColumn<QString>("relinkWhileOpen");
        QTest::addColumn<bool>("typeString");
        QTest::newRow("connection, edit already equal") << 1 << "ST_Connection" << "Led_connect" << "" << false;
        QTest::newRow("query on the shared connection") << 3 << "ST_Query" << "Led_Query" << "" << true;
        QTest::newRow("table linked while open") << 4 << "ST_Table" << "Led_Table" << "RG_Table" << false;
    }
    void compareLampClosesBeforeWriting()
    {
        QFETCH(int, n);
        QFETCH(QString, hotSpot);
        QFETCH(QString, lamp);
        QFETCH(QString, relinkWhileOpen);
        QFETCH(bool, typeString);
        WindowDriver w;
        TForm1 &f = w.form;
        // The table's lamp opens under the name in this edit, and the design-time name belongs to
        // no table. The other two rows are not affected.
        w.type("Ed_Table", QStringLiteral("Nalog"));
        w.click(hotSpot.toLatin1());
        // Paints the lamps, so that the click on a red one switches on.
        w.tick();
        w.click(lamp.toLatin1());
        if (!relinkWhileOpen.isEmpty())
            w.choose(relinkWhileOpen.toLatin1(), 0); // an open dataset stays open
        QVERIFY(writtenState(f, n).open);
        if (typeString)
            w.type("Ed_CS", defaultConnectionString());
        QCOMPARE(f.Ed_CS->Text(), defaultConnectionString());

        w.click("Led_Compare");
        QVERIFY(w.dialogs.take().isEmpty());
        const Written after = writtenState(f, n);
        QVERIFY(!after.open);
        QCOMPARE(after.connectionString, defaultConnectionString());
        // Writing an own string ends the link to the shared connection, also for the table that
        // was linked again while open.
        QCOMPARE(after.connection, nullptr);
        QCOMPARE(after.group, n == 1 ? -1 : 1);
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clLime);
    }

    // The memo's whole text goes into the edit first and then into the selected
    // component, which is neither closed nor relinked first: an open one refuses.
    void butRecCsWritesTheMemo_data()
    {
        // An empty refusal means that the write is accepted; an empty lamp means that the
        // component stays closed.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("hotSpot");
        QTest::addColumn<QString>("lamp");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("connection") << 1 << "ST_Connection" << "" << "";
        QTest::newRow("connection open") << 1 << "ST_Connection" << "Led_connect" << "Operation is not allowed when the object is open.";
        QTest::newRow("command") << 2 << "ST_Command" << "" << "";
        // A string is not checked when it is set, so even a SQL text is accepted by a closed
        // query.
        QTest::newRow("query, its SQL as its string") << 3 << "ST_Query" << "" << "";
        QTest::newRow("query open") << 3 << "ST_Query" << "Led_Query" << kOpenRefusal.arg("ADOQuery1");
    }
    void butRecCsWritesTheMemo()
    {
        QFETCH(int, n);
        QFETCH(QString, hotSpot);
        QFETCH(QString, lamp);
        QFETCH(QString, refusal);
        WindowDriver w;
        TForm1 &f = w.form;
        w.click(hotSpot.toLatin1());
        if (!lamp.isEmpty()) {
            w.tick();
            w.click(lamp.toLatin1());
        }
        // Taken after the optional opening, so that a refused write can be compared with the open
        // state and not with the closed one.
        const Written before = writtenState(f, n);
        const QString memo = f.Memo_SQL->Text();

        w.click("But_Rec_CS");
        // Holds in the refused rows too: the edit is filled before the component is asked, and the
        // refusal does not undo it.
        QCOMPARE(f.Ed_CS->Text(), memo);
        QCOMPARE(w.dialogs.take(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        const Written after = writtenState(f, n);
        QCOMPARE(after.open, before.open);
        QCOMPARE(after.connectionString, refusal.isEmpty() ? memo : before.connectionString);
        // The link group stays where it was, unlike after a click on the compare lamp, which moves
        // it to item 1.
        QCOMPARE(after.group, before.group);
    }

    void butRecCsOnAnOpenTableIsRefusedAfterTheEditTookTheText()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.openTable(QStringLiteral("Nalog"));
        QVERIFY(f.ADOTable1->Active());
        w.click("ST_Table");
        w.typeIntoMemo(QStringLiteral("x"));
        w.click("But_Rec_CS");
        // No break follows the x: the memo adds one after each line it is given, but typed text
        // stays as typed.
        const QString memo = defaultConnectionString() + kCrLf + QStringLiteral("x");
        QCOMPARE(f.Ed_CS->Text(), f.Memo_SQL->Text());
        QCOMPARE(f.Memo_SQL->Text(), memo);
        QCOMPARE(w.dialogs.take(), QStringList{"ADOTable1: Cannot perform this operation on an open dataset."});
        QCOMPARE(f.ADOTable1->ConnectionString(), defaultConnectionString());
        QVERIFY(f.ADOTable1->Active());
        // This refresh also turns the table's lamp lime, and the click on it below needs that to
        // close the table.
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clRed);

        // Closed, the same press is accepted and the table is not closed first.
        w.click("Led_Table");
        w.click("But_Rec_CS");
        QVERIFY(w.dialogs.take().isEmpty());
        QCOMPARE(f.ADOTable1->ConnectionString(), memo);
    }

    void closingTheWindowClosesWhatIsOpen()
    {
        // Held by pointer so that the test can destroy the window itself and still look at the
        // recorded signals afterwards.
        auto w = std::make_unique<WindowDriver>();
        w->tick();
        w->click("Led_Query");
        QVERIFY(w->form.ADOQuery1->Active() && w->form.ADOConnection1->Connected());
        // The spy copies each signal's arguments, so its records remain valid after the connection
        // is gone.
        QSignalSpy closed(w->form.ADOConnection1, &TADOConnection::connectedChanged);
        w->form.close();
        w.reset();
        // Closing and destroying the window together must report exactly one change. The linked
        // query is open as well, but its closing must not add a second signal.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first(), QVariant(false));
    }
};

QTEST_MAIN(TestDiagram)
#include "test_diagram.moc"
