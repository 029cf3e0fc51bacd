// The five property panels: each control mapped onto its component, and the
// roads that cross components (keep connection, runs, filters, links,
// refusals on open datasets, the data source's binding).
#include "tests/main_window/control_properties.h"
#include "tests/main_window/window_driver.h"

#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "data_access/default_connection_string.h"
#include "data_access/login_prompt.h"
#include "main_window/globals.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <functional>

using namespace vettrel;

namespace {

// The text expected in Ed_CS before any hot spot has been clicked. Two rows of the table panel's
// mapping test compare it whole with what the panel took from the edit, so it has to match the
// form's design text character for character.
const QString kEdCsDesignText = QStringLiteral("ALTER TABLE SQL_Grafic ADD INDEX [index_name] (index_col_name,...)");
// changesRefusedOnAnOpenDataset fills %1 with the dataset's Name() and compares the whole message,
// so the wording and the closing full stop count.
const QString kOpenRefusal = QStringLiteral("%1: Cannot perform this operation on an open dataset.");

// Turns a link into text so that it fits in a QVariant and can stand in a data row. A null link
// gives "none", which a row can tell apart from the empty name of an unnamed object.
QString nameOf(const QObject *o)
{
    return o ? o->objectName() : QStringLiteral("none");
}

// The component properties the panels write, read back by name.
const QMap<QString, std::function<QVariant(TForm1 &)>> &properties()
{
    // Built once, on the first call. The readers take the form as an argument rather than
    // capturing one, because each data row creates its own window while the map lives on. Enum
    // values are cast to int here and in the rows, so that both sides of the comparison hold the
    // same type.
    static const QMap<QString, std::function<QVariant(TForm1 &)>> map{
        {"Connection.LoginPrompt", [](TForm1 &f) { return QVariant(f.ADOConnection1->LoginPrompt()); }},
        {"Connection.KeepConnection", [](TForm1 &f) { return QVariant(f.ADOConnection1->KeepConnection()); }},
        {"Connection.CursorLocation", [](TForm1 &f) { return QVariant(int(f.ADOConnection1->CursorLocation())); }},
        {"Connection.Mode", [](TForm1 &f) { return QVariant(int(f.ADOConnection1->Mode())); }},
        {"Command.ParamCheck", [](TForm1 &f) { return QVariant(f.ADOCommand1->ParamCheck()); }},
        {"Command.Prepared", [](TForm1 &f) { return QVariant(f.ADOCommand1->Prepared()); }},
        {"Command.Connection", [](TForm1 &f) { return QVariant(nameOf(f.ADOCommand1->Connection())); }},
        {"Command.ConnectionString", [](TForm1 &f) { return QVariant(f.ADOCommand1->ConnectionString()); }},
        {"Query.AutoCalcFields", [](TForm1 &f) { return QVariant(f.ADOQuery1->AutoCalcFields()); }},
        {"Query.EnableBCD", [](TForm1 &f) { return QVariant(f.ADOQuery1->EnableBCD()); }},
        {"Query.Prepared", [](TForm1 &f) { return QVariant(f.ADOQuery1->Prepared()); }},
        {"Query.ParamCheck", [](TForm1 &f) { return QVariant(f.ADOQuery1->ParamCheck()); }},
        {"Query.Filter", [](TForm1 &f) { return QVariant(f.ADOQuery1->Filter()); }},
        {"Query.Filtered", [](TForm1 &f) { return QVariant(f.ADOQuery1->Filtered()); }},
        {"Query.Connection", [](TForm1 &f) { return QVariant(nameOf(f.ADOQuery1->Connection())); }},
        {"Query.ConnectionString", [](TForm1 &f) { return QVariant(f.ADOQuery1->ConnectionString()); }},
        {"Query.CursorLocation", [](TForm1 &f) { return QVariant(int(f.ADOQuery1->CursorLocation())); }},
        {"Table.TableDirect", [](TForm1 &f) { return QVariant(f.ADOTable1->TableDirect()); }},
        {"Table.AutoCalcFields", [](TForm1 &f) { return QVariant(f.ADOTable1->AutoCalcFields()); }},
        {"Table.EnableBCD", [](TForm1 &f) { return QVariant(f.ADOTable1->EnableBCD()); }},
        {"Table.Filter", [](TForm1 &f) { return QVariant(f.ADOTable1->Filter()); }},
        {"Table.Filtered", [](TForm1 &f) { return QVariant(f.ADOTable1->Filtered()); }},
        {"Table.Connection", [](TForm1 &f) { return QVariant(nameOf(f.ADOTable1->Connection())); }},
        {"Table.ConnectionString", [](TForm1 &f) { return QVariant(f.ADOTable1->ConnectionString()); }},
        {"Table.CursorLocation", [](TForm1 &f) { return QVariant(int(f.ADOTable1->CursorLocation())); }},
        {"DataSource.DataSet", [](TForm1 &f) { return QVariant(nameOf(f.DataSource1->DataSet())); }},
        {"DataSource.AutoEdit", [](TForm1 &f) { return QVariant(f.DataSource1->AutoEdit()); }},
        {"DS_turn.Left", [](TForm1 &f) { return QVariant(f.DS_turn->Left()); }},
    };
    return map;
}

// Runs steps such as "click CheckBox6", "choose RG_Query 1", "type Ed_CS text",
// "pick ComboBox1 text" (typed into the combo box's field, then Enter),
// "list ComboBox1 index" (chosen from the opened list), "tick" (the status refresh).
void run(WindowDriver &w, const QStringList &steps)
{
    // The steps run strictly in order, and the runner adds no tick of its own. A list that depends
    // on refreshed lamps has to contain "tick" at the right place.
    for (const QString &step : steps) {
        // Fields are split at single spaces, and the third one runs to the end of the step, so an
        // argument may contain spaces: "type Ed_CS Paid = 1" gives "type", "Ed_CS" and "Paid = 1".
        // A step ending in a space, "type Ed_CS ", has an empty argument and so types nothing into
        // the edit.
        const QString verb = step.section(' ', 0, 0);
        const QByteArray name = step.section(' ', 1, 1).toLatin1();
        const QString rest = step.section(' ', 2);
        // A verb that matches no branch ends in qFatal, which aborts the whole test program. A
        // misspelt step can therefore not pass as one that did nothing.
        if (verb == "tick")
            w.tick();
        else if (verb == "click")
            w.click(name);
        else if (verb == "choose")
            w.choose(name, rest.toInt());
        else if (verb == "type")
            w.type(name, rest);
        else if (verb == "pick") {
            // Selecting everything first makes the typed text replace the present one instead of
            // being inserted into it. Keys are sent one after another, so the combo box can
            // complete the text as it would for a user, and Enter then commits the result.
            QLineEdit *field = w.control<QComboBox>(name)->lineEdit();
            field->setFocus();
            field->selectAll();
            WindowDriver::typeText(field, rest);
            QTest::keyClick(field, Qt::Key_Return);
        } else if (verb == "list") { // opens the list and clicks an item
            // The argument is the zero-based row of the item. The popup has to be open before the
            // view is asked for the item's rectangle, since the view is laid out when shown. The
            // click goes to the viewport because visualRect() answers in viewport coordinates.
            auto *combo = w.control<QComboBox>(name);
            combo->showPopup();
            QAbstractItemView *view = combo->view();
            const QRect item = view->visualRect(combo->model()->index(rest.toInt(), 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        } else
            qFatal("unknown step %s", qPrintable(step));
    }
}

// Shared by the five panel tests. The names and types have to agree with the QFETCH lines in
// checkMapping, and the rows have to stream their values in this order: steps, property, expected
// value.
void declareMappingColumns()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
}

// The body of the five panel tests. Each row gets a fresh window, plays its steps as user input,
// then reads one component property directly, so what is tested is the handler between control and
// component and not the control's own state.
void checkMapping()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    WindowDriver w;
    run(w, steps);
    // value() on a missing key would return an empty std::function, and calling that throws.
    // Checking first turns a mistyped property name in a row into a readable failure that shows
    // the name.
    QVERIFY2(properties().contains(property), qPrintable(property));
    QCOMPARE(properties().value(property)(w.form), expected);
    // The right value is not enough: a step that raised a message on the way fails the row as
    // well.
    QVERIFY(w.dialogs.take().isEmpty());
}

// What the handlers may change at run time, beyond the tick of the boxes, the
// choice of the groups and the combo box, which are the user's own clicks.
QStringList changeableAtRunTime(QWidget *w)
{
    // Keys are object names, values are property names as propertiesOf() reports them. An entry
    // here takes that property out of the comparison in onlyTheRunTimePropertiesChange, so each
    // addition makes that test weaker. A control without an entry gets an empty list and has to
    // keep all its reported properties.
    static const QMap<QString, QStringList> byName{
        {"Ed_CS", {"Text", "Color", "FontColor"}},
        {"Memo_SQL", {"Text", "Visible"}},
        {"DBGrid1", {"Visible"}},
        {"Ed_Table", {"Text"}}, // typed by the user, read by the table's lamp
        {"But_Rec", {"Text", "Enabled", "Visible"}},
        {"But_Rec_CS", {"Visible"}},
        {"Led_CS", {"Left"}},
        {"Line_Script", {"Left"}},
        {"Led_Command_con", {"Left"}},
        {"Led_Query_con", {"Left"}},
        {"Led_Table_con", {"Left"}},
        {"DS_turn", {"Left"}},
        {"Led_connection_con", {"Color"}},
        {"Led_connect", {"Color"}},
        {"Led_Query", {"Color"}},
        {"Led_Table", {"Color"}},
        {"Led_DS", {"Color"}},
        {"Led_Compare", {"Color"}},
    };
    // The type is looked at before the name, so a byName entry for a check box, radio group or
    // combo box would have no effect.
    if (qobject_cast<TCheckBox *>(w) || qobject_cast<TRadioGroup *>(w))
        return {"State"};
    // Choosing another item also changes the text shown in the field, hence the second property.
    if (qobject_cast<TComboBox *>(w))
        return {"State", "Text"};
    return byName.value(w->objectName());
}

} // namespace

// Qt Test calls the private slots by name and feeds each slot the rows of its "_data" partner, if
// it has one. The panel tests are tables of steps run through checkMapping; the later ones drive a
// window by hand because they check several components, lamps or dialogs along one path.
class TestPanels : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

private slots:
    // Runs once, before the first test, so the tests share one data folder. data_ has to hold the
    // QTemporaryDir for the whole run, because its destructor removes the folder.
    void initTestCase() { data_ = useFreshDataFolder(); }
    // Qt Test calls this before each data row as well as before each plain test. SelectedComponent
    // is a global and outlives the window, so without the reset a row would start with the
    // selection left by the one before it.
    void init() { SelectedComponent = 1; }

    void connectionPanel_data()
    {
        declareMappingColumns();
        // The common start of the rows: the hot spot is clicked first to bring up the component's
        // panel, and the row's own steps follow.
        const QStringList sel{"click ST_Connection"};
        QTest::newRow("LoginPrompt ticked") << sel + QStringList{"click CB_LoginPromt"} << "Connection.LoginPrompt" << QVariant(true);
        // One click gives true in the row above, so two clicks show that the handler writes both
        // states and does not merely switch the flag on.
        QTest::newRow("LoginPrompt cleared again") << sel + QStringList{"click CB_LoginPromt", "click CB_LoginPromt"} << "Connection.LoginPrompt" << QVariant(false);
        QTest::newRow("KeepConnection cleared") << sel + QStringList{"click CB_KeepConnection"} << "Connection.KeepConnection" << QVariant(false);
        QTest::newRow("clUseServer") << sel + QStringList{"choose RadioGroup1 1"} << "Connection.CursorLocation" << QVariant(int(clUseServer));
        QTest::newRow("clUseClient again") << sel + QStringList{"choose RadioGroup1 1", "choose RadioGroup1 0"} << "Connection.CursorLocation" << QVariant(int(clUseClient));
        // cmShareExclusive is left out because the connection starts with it: picking it at once
        // would pass even if the handler did nothing. The "again" row below moves to cmWrite first
        // and then back.
        const QList<QPair<QString, TConnectMode>> modes{{"cmRead", cmRead},
                                                        {"cmReadWrite", cmReadWrite},
                                                        {"cmShareDenyNone", cmShareDenyNone},
                                                        {"cmShareDenyRead", cmShareDenyRead},
                                                        {"cmShareDenyWrite", cmShareDenyWrite},
                                                        {"cmUnknown", cmUnknown},
                                                        {"cmWrite", cmWrite}};
        for (const auto &[text, mode] : modes)
            QTest::newRow(qPrintable(text)) << sel + QStringList{"pick ComboBox1 " + text} << "Connection.Mode" << QVariant(int(mode));
        QTest::newRow("cmShareExclusive again") << sel + QStringList{"pick ComboBox1 cmWrite", "pick ComboBox1 cmShareExclusive"} << "Connection.Mode" << QVariant(int(cmShareExclusive));
        // Rows of the list count from 0, and row 6 is cmUnknown. This way in uses the mouse and
        // the popup, while the rows above type into the field.
        QTest::newRow("chosen from the list") << sel + QStringList{"list ComboBox1 6"} << "Connection.Mode" << QVariant(int(cmUnknown));
        // "cmw" is completed to cmWrite although the case differs, and Enter commits the completed
        // item.
        QTest::newRow("typed and completed") << sel + QStringList{"pick ComboBox1 cmw"} << "Connection.Mode" << QVariant(int(cmWrite));
        // Nothing in the list begins with "zzz", so no item is chosen and the connection keeps the
        // mode it started with.
        QTest::newRow("typed, no item") << sel + QStringList{"pick ComboBox1 zzz"} << "Connection.Mode" << QVariant(int(cmShareExclusive));
    }
    void connectionPanel() { checkMapping(); }

    void commandPanel_data()
    {
        declareMappingColumns();
        const QStringList sel{"click ST_Command"};
        // ParamCheck takes the box's enabled state, so it stays on whatever the tick.
        QTest::newRow("ParamCheck cleared") << sel + QStringList{"click CheckBox1"} << "Command.ParamCheck" << QVariant(true);
        QTest::newRow("Prepared ticked") << sel + QStringList{"click CheckBox2"} << "Command.Prepared" << QVariant(true);
        // The query's flag follows its box in both directions (see "Prepared twice" there); the
        // command's flag stays on once set, and this row pins that difference.
        QTest::newRow("Prepared cleared stays prepared") << sel + QStringList{"click CheckBox2", "click CheckBox2"} << "Command.Prepared" << QVariant(true);
        // Item 1 copies the edit into the component's own string. With an empty edit there is no
        // string to switch to, and the link to ADOConnection1 stays.
        QTest::newRow("ConnectedString with an empty edit") << sel + QStringList{"choose RG_Command 1"} << "Command.Connection" << QVariant("ADOConnection1");
        QTest::newRow("ConnectedString with a string") << sel + QStringList{"type Ed_CS " + defaultConnectionString(), "choose RG_Command 1"} << "Command.ConnectionString" << QVariant(defaultConnectionString());
        // The other side of the empty-edit row: a string that is not empty, even a meaningless
        // "x", replaces the link, which nameOf then reports as "none".
        QTest::newRow("ConnectedString unlinks") << sel + QStringList{"type Ed_CS x", "choose RG_Command 1"} << "Command.Connection" << QVariant("none");
        QTest::newRow("ADOConnected again") << sel + QStringList{"type Ed_CS x", "choose RG_Command 1", "choose RG_Command 0"} << "Command.Connection" << QVariant("ADOConnection1");
        QTest::newRow("an empty own string unlinks") << sel + QStringList{"type Ed_CS x", "choose RG_Command 1", "click ST_Command", "type Ed_CS ", "choose RG_Command 0", "choose RG_Command 1"} << "Command.Connection" << QVariant("ADOConnection1");
    }
    void commandPanel() { checkMapping(); }

    void queryPanel_data()
    {
        declareMappingColumns();
        const QStringList sel{"click ST_Query"};
        // Three boxes start cleared while their flags are on: the first click changes nothing.
        for (const auto &[box, property] : {std::pair{"CheckBox6", "Query.AutoCalcFields"}, {"CheckBox9", "Query.EnableBCD"}, {"CheckBox7", "Query.ParamCheck"}}) {
            // The first click ticks the box and writes true over a flag that is already true. Only
            // the second, which clears the box, makes a visible difference, so both rows are
            // needed to show that the flag takes the box's state and is not simply inverted.
            QTest::addRow("%s once", box) << sel + QStringList{QStringLiteral("click ") + box} << property << QVariant(true);
            QTest::addRow("%s twice", box) << sel + QStringList{QStringLiteral("click ") + box, QStringLiteral("click ") + box} << property << QVariant(false);
        }
        QTest::newRow("Prepared once") << sel + QStringList{"click CheckBox8"} << "Query.Prepared" << QVariant(true);
        QTest::newRow("Prepared twice") << sel + QStringList{"click CheckBox8", "click CheckBox8"} << "Query.Prepared" << QVariant(false);
        // Button3 brings the query's filter into Ed_CS, the text is typed over it, and ticking the
        // box hands the edit's content to the query.
        QTest::newRow("Filtered takes the edit") << sel + QStringList{"click Button3", "type Ed_CS Paid = 1", "click CheckBox11"} << "Query.Filter" << QVariant("Paid = 1");
        QTest::newRow("Filtered on") << sel + QStringList{"click Button3", "type Ed_CS Paid = 1", "click CheckBox11"} << "Query.Filtered" << QVariant(true);
        // Ed_CS reads "other" when the box is cleared, yet the filter is still "Paid = 1": the
        // edit is taken over on ticking, not on clearing. The row also does without Button3, so
        // the box reads whatever the edit holds at that moment.
        QTest::newRow("Filtered cleared keeps the text") << sel + QStringList{"type Ed_CS Paid = 1", "click CheckBox11", "type Ed_CS other", "click CheckBox11"} << "Query.Filter" << QVariant("Paid = 1");
        QTest::newRow("clUseServer") << sel + QStringList{"choose RadioGroup3 1"} << "Query.CursorLocation" << QVariant(int(clUseServer));
        QTest::newRow("clUseClient again") << sel + QStringList{"choose RadioGroup3 1", "choose RadioGroup3 0"} << "Query.CursorLocation" << QVariant(int(clUseClient));
        QTest::newRow("ConnectedString") << sel + QStringList{"type Ed_CS " + defaultConnectionString(), "choose RG_Query 1"} << "Query.ConnectionString" << QVariant(defaultConnectionString());
        // The same rule as for the command: an empty edit on item 1 does not cut the link.
        QTest::newRow("ConnectedString, empty edit, stays linked") << sel + QStringList{"choose RG_Query 1"} << "Query.Connection" << QVariant("ADOConnection1");
        QTest::newRow("ADOConnected again") << sel + QStringList{"type Ed_CS x", "choose RG_Query 1", "choose RG_Query 0"} << "Query.Connection" << QVariant("ADOConnection1");
    }
    void queryPanel() { checkMapping(); }

    void tablePanel_data()
    {
        declareMappingColumns();
        const QStringList sel{"click ST_Table"};
        QTest::newRow("TableDirect") << sel + QStringList{"click CheckBox4"} << "Table.TableDirect" << QVariant(true);
        QTest::newRow("TableDirect cleared") << sel + QStringList{"click CheckBox4", "click CheckBox4"} << "Table.TableDirect" << QVariant(false);
        for (const auto &[box, property] : {std::pair{"CheckBox5", "Table.AutoCalcFields"}, {"CheckBox3", "Table.EnableBCD"}}) {
            QTest::addRow("%s once", box) << sel + QStringList{QStringLiteral("click ") + box} << property << QVariant(true);
            QTest::addRow("%s twice", box) << sel + QStringList{QStringLiteral("click ") + box, QStringLiteral("click ") + box} << property << QVariant(false);
        }
        QTest::newRow("clUseServer") << sel + QStringList{"choose RadioGroup2 1"} << "Table.CursorLocation" << QVariant(int(clUseServer));
        // Selecting the table puts its connection string into Ed_CS, which serves both strings and
        // filters. Ticking the box without pressing Button4 first therefore stores the connection
        // string as the filter.
        QTest::newRow("Filtered right after selecting takes the string") << sel + QStringList{"click CheckBox12"} << "Table.Filter" << QVariant(defaultConnectionString());
        // Unlike the command and the query, the table starts on its own string, so here item 0 is
        // the choice that changes something and item 1 has to be reached by way of it.
        QTest::newRow("ADOConnected links") << sel + QStringList{"choose RG_Table 0"} << "Table.Connection" << QVariant("ADOConnection1");
        QTest::newRow("ADOConnected clears the string") << sel + QStringList{"choose RG_Table 0"} << "Table.ConnectionString" << QVariant(QString());
        // Item 0 empties the table's string but leaves the edit alone, so item 1 can copy the same
        // text back from there.
        QTest::newRow("ConnectedString gives the edit back") << sel + QStringList{"choose RG_Table 0", "choose RG_Table 1"} << "Table.ConnectionString" << QVariant(defaultConnectionString());
        // The table panel lies on top before any hot spot is clicked, and works.
        QTest::newRow("before a selection: Filtered") << QStringList{"click CheckBox12"} << "Table.Filter" << QVariant(kEdCsDesignText);
        // With no hot spot clicked nothing has been loaded into Ed_CS, so the table receives the
        // design text as its connection string.
        QTest::newRow("before a selection: ConnectedString") << QStringList{"choose RG_Table 0", "choose RG_Table 1"} << "Table.ConnectionString" << QVariant(kEdCsDesignText);
    }
    void tablePanel() { checkMapping(); }

    void dataSourcePanel_data()
    {
        declareMappingColumns();
        const QStringList sel{"click ST_DS"};
        // The group already stands on item 0 while the data source is bound to the table. Choosing
        // the item it stands on is no change, so the binding stays as it was.
        QTest::newRow("ADOQuery at start does nothing") << sel + QStringList{"choose RG_DS 0"} << "DataSource.DataSet" << QVariant("ADOTable1");
        QTest::newRow("ADOTable binds the table") << sel + QStringList{"choose RG_DS 1"} << "DataSource.DataSet" << QVariant("ADOTable1");
        QTest::newRow("ADOTable moves the bar") << sel + QStringList{"choose RG_DS 1"} << "DS_turn.Left" << QVariant(288);
        // Item 1 has to come first, since only a real change of the group rebinds the data source.
        // The bar follows in the same way: 288 for the table, 258 for the query.
        QTest::newRow("ADOQuery binds the query") << sel + QStringList{"choose RG_DS 1", "choose RG_DS 0"} << "DataSource.DataSet" << QVariant("ADOQuery1");
        QTest::newRow("ADOQuery moves the bar back") << sel + QStringList{"choose RG_DS 1", "choose RG_DS 0"} << "DS_turn.Left" << QVariant(258);
        QTest::newRow("AutoEdit cleared") << sel + QStringList{"click CheckBox10"} << "DataSource.AutoEdit" << QVariant(false);
        QTest::newRow("AutoEdit ticked again") << sel + QStringList{"click CheckBox10", "click CheckBox10"} << "DataSource.AutoEdit" << QVariant(true);
    }
    void dataSourcePanel() { checkMapping(); }

    void loginPromptAsksAtTheNextConnect()
    {
        // Stands in for the person at the login prompt. It records which component asked, and
        // answers with nothing, as Cancel would, until accept is set; the second argument of ask()
        // is not looked at.
        struct Answerer : LoginPrompter {
            QStringList asked;
            bool accept = false;
            std::optional<LoginCredentials> ask(const QString &component, const QString &) override
            {
                asked << component;
                return accept ? std::optional(LoginCredentials{"user", "secret"}) : std::nullopt;
            }
        } prompter;
        setLoginPrompter(&prompter);
        WindowDriver w;
        TForm1 &f = w.form;
        w.click("ST_Connection");
        w.click("CB_LoginPromt");
        QVERIFY(prompter.asked.isEmpty()); // nothing until the connect
        w.tick();
        w.click("Led_connect");
        // Comparing the whole list also shows that a single connect asks once, and in the name of
        // the connection.
        QCOMPARE(prompter.asked, QStringList{"ADOConnection1"});
        QCOMPARE(w.dialogs.take(), QStringList{"Error while connecting"}); // Cancel fails the connect
        QVERIFY(!f.ADOConnection1->Connected());
        prompter.accept = true;
        w.click("Led_connect");
        QVERIFY(f.ADOConnection1->Connected());
        QVERIFY(w.dialogs.take().isEmpty());
        setLoginPrompter(nullptr);
    }

    // Goes through both cases of clearing the box: an idle connection closes at once, a connection
    // in use closes when its user does. The box is clicked three times, so it is cleared, ticked
    // and cleared again.
    void keepConnectionClearedClosesAnIdleConnectionOnly()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.tick();
        w.click("Led_connect");
        QVERIFY(f.ADOConnection1->Connected());
        w.click("ST_Connection");
        w.click("CB_KeepConnection");
        QVERIFY(!f.ADOConnection1->Connected());
        w.tick();
        QCOMPARE(f.Led_connect->Color(), clRed);
        w.click("CB_KeepConnection"); // ticking again opens nothing
        QVERIFY(!f.ADOConnection1->Connected());

        // With the query open through it the connection stays, until the query closes.
        w.click("Led_Query");
        w.tick();
        QCOMPARE(f.Led_connect->Color(), clLime);
        w.click("CB_KeepConnection");
        QVERIFY(f.ADOConnection1->Connected());
        // No further click on the box or the connection's lamp is needed: closing the query, the
        // last user of the connection, also lets go of the connection.
        w.click("Led_Query");
        QVERIFY(!f.ADOConnection1->Connected());
        w.tick();
        QCOMPARE(f.Led_connect->Color(), clRed);
        QCOMPARE(f.Led_Query->Color(), clRed);
        QVERIFY(w.dialogs.take().isEmpty());
    }

    void runsOnTheSharedConnection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        // Two buttons, keep on or off, and a good or a rejected statement make eight rows. The
        // rejected ones matter because the connection has to end up in the state KeepConnection
        // asks for after a failed run too.
        for (const char *button : {"Button1", "But_EX_SQL"})
            for (bool keep : {true, false}) {
                QTest::addRow("%s, keep %d, select", button, keep) << button << keep << "select * from Nalog" << false;
                QTest::addRow("%s, keep %d, rejected", button, keep) << button << keep << "select * from No_Such_Table" << true;
            }
    }
    void runsOnTheSharedConnection()
    {
        QFETCH(QString, button);
        QFETCH(bool, keep);
        QFETCH(QString, text);
        QFETCH(bool, fails);
        WindowDriver w;
        TForm1 &f = w.form;
        // The text goes in through the work area, as a person writes it.
        w.click(button == "Button1" ? "ST_Command" : "ST_Query");
        // The typed text has to replace what the memo already shows. But_Rec then stores it in the
        // selected component, which is why the matching hot spot is clicked before this and
        // ST_Table only afterwards.
        f.Memo_SQL->selectAll();
        WindowDriver::typeText(f.Memo_SQL, text);
        w.click("But_Rec");
        if (!keep) {
            w.click("ST_Connection");
            w.click("CB_KeepConnection");
        }
        w.click("ST_Table"); // the runs do not depend on the selection
        w.click(button.toLatin1());
        // A rejected statement is reported once, not repeated by a second layer; a good one is
        // silent.
        QCOMPARE(w.dialogs.take().size(), fails ? 1 : 0);
        // The run opens the connection itself. With KeepConnection on it stays open afterwards,
        // otherwise it is closed again, whether or not the statement went through.
        QCOMPARE(f.ADOConnection1->Connected(), keep);
        QVERIFY(!f.ADOQuery1->Active());
        w.tick();
        QCOMPARE(f.Led_connect->Color(), keep ? clLime : clRed);
    }

    // First a command with a string of its own runs without opening ADOConnection1. Then the
    // command is left with neither link nor string, and the run has to stop with a message.
    void executeOnItsOwnStringLeavesTheConnectionAlone()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.click("ST_Command");
        w.type("Ed_CS", defaultConnectionString());
        w.choose("RG_Command", 1);
        w.click("Button1");
        QVERIFY(w.dialogs.take().isEmpty());
        QVERIFY(!f.ADOConnection1->Connected());

        // An empty edit on item 1 leaves it linked to nothing, and the run fails.
        w.choose("RG_Command", 0);
        w.type("Ed_CS", QString());
        w.choose("RG_Command", 1);
        w.click("ST_Command");
        w.choose("RG_Command", 0);
        // Done on the component itself. Setting "x" drops the link, and emptying the string
        // afterwards does not restore it, so the command ends up with neither, which is the state
        // the message below reports.
        f.ADOCommand1->setConnectionString(QStringLiteral("x"));
        f.ADOCommand1->setConnectionString(QString());
        w.click("Button1");
        QCOMPARE(w.dialogs.take(), QStringList{"Missing Connection or ConnectionString."});
    }

    // Ed_CS holds a connection string or a filter depending on the last button pressed. The test
    // follows one filter through that shared edit on an open query, then a rejected one, then one
    // on a table that is still closed.
    void filtersShownEditedAppliedAndCleared()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // An open query: the filter applies at once and moves to the first row.
        w.click("ST_Query");
        w.tick();
        w.click("Led_Query");
        QCOMPARE(f.ADOQuery1->RecordCount(), 600);
        // Leaves the first row on purpose. Otherwise RecNo() would be 1 after filtering whether or
        // not the filter moves the cursor.
        f.ADOQuery1->Last();
        w.click("Button3");
        QCOMPARE(f.Ed_CS->Color(), clRed);
        w.type("Ed_CS", QStringLiteral("Paid = 1"));
        w.click("CheckBox11");
        QCOMPARE(f.ADOQuery1->RecordCount(), 300);
        QCOMPARE(f.ADOQuery1->RecNo(), 1);
        w.tick();
        QCOMPARE(f.Led_Compare->Color(), clRed); // the filter text is no connection string
        w.click("CheckBox11");
        QCOMPARE(f.ADOQuery1->RecordCount(), 600);
        // Selecting the query again puts its connection string back into the edit, which is empty
        // because the query is linked. The filter typed before is not lost: Button3 fetches it
        // from the query.
        w.click("ST_Query");
        QCOMPARE(f.Ed_CS->Text(), QString());
        w.click("Button3");
        QCOMPARE(f.Ed_CS->Text(), QStringLiteral("Paid = 1"));

        // A filter the data layer cannot read: refused, box ticked, rows unfiltered.
        w.type("Ed_CS", QStringLiteral("No_Such_Field = 1"));
        w.click("CheckBox11");
        QCOMPARE(w.dialogs.take().size(), 1);
        // After the refusal box and component disagree: the box is ticked, Filtered is off. The
        // next click therefore clears the box, and that has to pass without another message.
        QVERIFY(f.CheckBox11->Checked());
        QVERIFY(!f.ADOQuery1->Filtered());
        QCOMPARE(f.ADOQuery1->RecordCount(), 600);
        w.click("CheckBox11"); // clearing it succeeds without effect
        QVERIFY(w.dialogs.take().isEmpty());

        // A closed table: stored, applied when its lamp opens it, then cleared.
        w.click("ST_Table");
        w.click("Button4");
        QCOMPARE(f.Ed_CS->Text(), QString()); // the table's own filter, not the query's
        w.type("Ed_CS", QStringLiteral("Status = 'Отклонён'"));
        w.click("CheckBox12");
        QVERIFY(f.ADOTable1->Filtered() && !f.ADOTable1->Active());
        // The name has to be in place before the lamp is clicked, because opening the table reads
        // it from here. The stored filter then takes effect on opening: 400 rows, and all 2000
        // once the box is cleared.
        w.type("Ed_Table", QStringLiteral("Fin_REESTR"));
        w.click("Led_Table");
        QVERIFY(f.ADOTable1->Active());
        QCOMPARE(f.ADOTable1->RecordCount(), 400);
        w.click("CheckBox12");
        QCOMPARE(f.ADOTable1->RecordCount(), 2000);
        QVERIFY(w.dialogs.take().isEmpty());
    }

    void linkGroupsMoveTheLinkLampsWithinOneTick_data()
    {
        QTest::addColumn<QString>("hotSpot");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("lamp");
        QTest::addColumn<int>("column");
        // The number is the lamp's Left while the component uses its own string. Linked to the
        // connection it stands 16 further left, so the command's lamp moves between 159 and 143.
        QTest::newRow("command") << "ST_Command" << "RG_Command" << "Led_Command_con" << 159;
        QTest::newRow("query") << "ST_Query" << "RG_Query" << "Led_Query_con" << 249;
        QTest::newRow("table") << "ST_Table" << "RG_Table" << "Led_Table_con" << 339;
    }
    void linkGroupsMoveTheLinkLampsWithinOneTick()
    {
        QFETCH(QString, hotSpot);
        QFETCH(QString, group);
        QFETCH(QString, lamp);
        QFETCH(int, column);
        WindowDriver w;
        TForm1 &f = w.form;
        auto *led = w.control<TPanel>(lamp.toLatin1());
        w.click(hotSpot.toLatin1());
        w.type("Ed_CS", defaultConnectionString());
        // The table starts on item 1, where choosing 1 would be no change. Going through item 0
        // lets the same steps serve all three components.
        w.choose(group.toLatin1(), 0);
        w.choose(group.toLatin1(), 1);
        w.tick();
        QCOMPARE(led->Left(), column);
        // Lime here because the component's string was just copied from the edit. Once item 0
        // links the component again the two no longer match, and the lamp has to be red after the
        // next tick.
        QCOMPARE(f.Led_Compare->Color(), clLime);
        w.choose(group.toLatin1(), 0);
        w.tick();
        QCOMPARE(led->Left(), column - 16);
        QCOMPARE(f.Led_Compare->Color(), clRed);
        QVERIFY(w.dialogs.take().isEmpty());
    }

    void changesRefusedOnAnOpenDataset_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after"); // the same steps on the closed dataset
        QTest::newRow("query's cursor location") << "Query" << QStringList{"choose RadioGroup3 1"} << "Query.CursorLocation" << QVariant(int(clUseClient)) << QVariant(int(clUseServer));
        QTest::newRow("table's cursor location") << "Table" << QStringList{"choose RadioGroup2 1"} << "Table.CursorLocation" << QVariant(int(clUseClient)) << QVariant(int(clUseServer));
        QTest::newRow("TableDirect") << "Table" << QStringList{"click CheckBox4"} << "Table.TableDirect" << QVariant(false) << QVariant(true);
        // On the open table the empty string comes from the first choice: item 0 clears the string
        // and is let through, and only item 1, which would write "other", is refused. That gives
        // the single message the test expects.
        QTest::newRow("table's own string") << "Table" << QStringList{"type Ed_CS other", "choose RG_Table 0", "choose RG_Table 1"} << "Table.ConnectionString" << QVariant(QString()) << QVariant("other");
        QTest::newRow("query's own string") << "Query" << QStringList{"type Ed_CS other", "choose RG_Query 1"} << "Query.ConnectionString" << QVariant(QString()) << QVariant("other");
    }
    void changesRefusedOnAnOpenDataset()
    {
        QFETCH(QString, dataset);
        QFETCH(QStringList, steps);
        QFETCH(QString, property);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        // Both passes use the same steps, each in a new window. The closed pass shows that they do
        // change the property when nothing stands in the way; without it a control that does
        // nothing could pass as a refusal.
        for (bool open : {true, false}) {
            WindowDriver w;
            TForm1 &f = w.form;
            // The cast gives both branches of the conditional a common type; the two dataset
            // classes are otherwise unrelated pointers to the compiler.
            TCustomADODataSet *d = dataset == "Query" ? static_cast<TCustomADODataSet *>(f.ADOQuery1) : f.ADOTable1;
            w.type("Ed_Table", QStringLiteral("Nalog"));
            w.click(dataset == "Query" ? "ST_Query" : "ST_Table");
            if (open) {
                w.tick();
                w.click(dataset == "Query" ? "Led_Query" : "Led_Table");
                QVERIFY(d->Active());
            }
            run(w, steps);
            QStringList expected;
            if (open)
                expected << kOpenRefusal.arg(d->Name());
            QCOMPARE(w.dialogs.take(), expected);
            QCOMPARE(properties().value(property)(f), open ? before : after);
            // A refusal must not close the dataset in order to make the change, and the closed
            // pass must not open it.
            QCOMPARE(d->Active(), open);
        }
    }

    void refusedModeLeavesTheComboOnTheChoice()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // Opened on the component rather than by the lamp: the test needs an open connection, not
        // the way there.
        f.ADOConnection1->Open();
        w.click("ST_Connection");
        run(w, {"pick ComboBox1 cmRead"});
        QCOMPARE(w.dialogs.take().size(), 1);
        QCOMPARE(f.ComboBox1->Text(), QStringLiteral("cmRead"));
        QCOMPARE(f.ADOConnection1->Mode(), cmShareExclusive);
        w.tick();
        w.click("Led_connect");
        QVERIFY(!f.ADOConnection1->Connected());
        // Row 0 is cmRead, the item the combo box already shows since the refused attempt.
        // Choosing it again changes no text, yet it has to be written to the connection now that
        // it is closed.
        run(w, {"list ComboBox1 0"});
        QVERIFY(w.dialogs.take().isEmpty());
        QCOMPARE(f.ADOConnection1->Mode(), cmRead);
    }

    void dataSourceReboundAndTheGridFollows()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.openTable(QStringLiteral("Nalog"));
        // At start the panel and the bar show the query while the table feeds the grid.
        w.click("ST_DS");
        QCOMPARE(f.RG_DS->ItemIndex(), 0);
        QCOMPARE(f.DS_turn->Left(), 258);
        QCOMPARE(f.DataSource1->DataSet(), f.ADOTable1);
        QCOMPARE(f.DBGrid1->model()->rowCount(), 8);

        w.choose("RG_DS", 1);
        QCOMPARE(f.DS_turn->Left(), 288);
        w.choose("RG_DS", 0);
        QCOMPARE(f.DataSource1->DataSet(), f.ADOQuery1);
        // The grid shows what the bound dataset has to offer, so it empties on binding a closed
        // query even though the table's 8 rows are still loaded.
        QCOMPARE(f.DBGrid1->model()->rowCount(), 0); // the query is closed
        QVERIFY(f.ADOTable1->Active());               // binding closes nothing

        // Switching the data source off and on touches neither dataset.
        w.choose("RG_DS", 1);
        w.tick();
        // The first click switches the data source off and empties the grid, the second brings the
        // same 8 rows back. The tick between them refreshes the lamp before it is clicked again.
        w.click("Led_DS");
        QCOMPARE(f.DBGrid1->model()->rowCount(), 0);
        w.tick();
        w.click("Led_DS");
        QCOMPARE(f.DBGrid1->model()->rowCount(), 8);
        QVERIFY(f.ADOTable1->Active());
        QVERIFY(w.dialogs.take().isEmpty());
    }

    // A road through every handler changes only what the window lets change
    // at run time; every other property keeps its design value.
    void onlyTheRunTimePropertiesChange()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        QList<QWidget *> controls;
        // findChildren() also returns widgets that Qt creates for its own use, such as viewports.
        // The cast keeps those that are TControl as well, whose properties come from the form's
        // design.
        for (QWidget *c : f.findChildren<QWidget *>())
            if (dynamic_cast<TControl *>(c))
                controls.append(c);
        QMap<QWidget *, QMap<QString, QVariant>> before;
        for (QWidget *c : controls)
            before.insert(c, propertiesOf(c));
        // Only the panels, the memo and the write buttons are raised or lowered.
        const QList<QObject *> moving{f.Property_Connection, f.Property_Command, f.Property_Query, f.Property_Table,
                                      f.Property_DS, f.Memo_SQL, f.But_Rec, f.But_Rec_CS};
        // Qt keeps a parent's child widgets in stacking order, and raise() and lower() move them
        // within children(). Comparing that list before and after therefore shows whether a
        // control outside "moving" changed its place. Objects that are not widgets have no
        // stacking and are dropped.
        auto stacking = [&] {
            QList<QObject *> order = f.children();
            order.removeIf([&](QObject *o) { return moving.contains(o) || !o->isWidgetType(); });
            return order;
        };
        const QList<QObject *> stackedBefore = stacking();

        // The order avoids refusals: the connection's mode, the cursor locations and TableDirect
        // are set while their component is closed, and the lamps open things afterwards. Boxes
        // clicked twice return to their first state. A new step has to keep to this, since one
        // dialog fails the test.
        run(w, {"tick",
                "click ST_Connection", "click CB_LoginPromt", "click CB_LoginPromt", "click CB_KeepConnection",
                "click CB_KeepConnection", "choose RadioGroup1 1", "choose RadioGroup1 0", "list ComboBox1 1",
                "click Led_connect", "tick", "click Led_connect", "click Led_Compare",
                "click ST_Command", "click CheckBox1", "click CheckBox2", "click Button1", "click But_Rec",
                "type Ed_CS x", "choose RG_Command 1", "choose RG_Command 0", "click Led_Compare",
                "click ST_Query", "click CheckBox6", "click CheckBox9", "click CheckBox8", "click CheckBox7",
                "choose RadioGroup3 1", "click But_EX_SQL", "click But_Rec", "click Button3", "type Ed_CS Paid = 1",
                "click CheckBox11", "tick", "click Led_Query", "tick",
                "click ST_Table", "click CheckBox4", "click CheckBox5", "click CheckBox3", "choose RadioGroup2 1",
                "type Ed_Table Nalog", "click Led_Table", "tick", "click Button4", "click CheckBox12",
                "choose RG_Table 0", "click Led_Compare",
                "click ST_DS", "choose RG_DS 1", "click CheckBox10", "click Led_DS", "tick", "click Led_DS",
                "click ST_Connection", "tick", "click Led_connect", "click But_Rec_CS", "tick"});
        // No step reaches this timer's handler, so it is called directly to have its changes
        // covered too.
        f.Timer2Timer(f.Timer2);
        QVERIFY(w.dialogs.take().isEmpty()); // the road ran through, refused nowhere
        // These three flags were set along the way, and seeing them proves that the steps reached
        // the components and did not merely run without a message.
        QVERIFY(f.ADOTable1->Filtered() && f.ADOQuery1->Filtered() && !f.DataSource1->AutoEdit());

        for (QWidget *c : controls) {
            const QMap<QString, QVariant> now = propertiesOf(c);
            // Whatever is not listed for the control has to equal its value from before the run. A
            // property that was not reported earlier compares against an invalid QVariant, so one
            // that newly appears normally counts as a change.
            const QStringList free = changeableAtRunTime(c);
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (!free.contains(it.key()))
                    QVERIFY2(it.value() == before[c].value(it.key()),
                             qPrintable(c->objectName() + '.' + it.key() + " changed"));
        }
        // The panels lie on top of one another and are swapped by raising, not by hiding, so all
        // five are still visible at the end.
        for (QWidget *p : {f.Property_Connection, f.Property_Command, f.Property_Query, f.Property_Table, f.Property_DS})
            QVERIFY(p->isVisible());
        QVERIFY(stacking() == stackedBefore);
    }
};

// Supplies main() with the application object the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestPanels)
#include "test_panels.moc"
