// The window as laid out at creation, before any handler runs.
#include "tests/main_window/control_properties.h"
#include "main_window/globals.h"
#include "main_window/tform1.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

using namespace vettrel;

namespace {

// Qt keeps the children in stacking order, moving a raised widget to the end, so the names come
// out from the bottom up. Direct children only: what lies in a panel is listed for the panel. The
// cast drops widgets that are not controls of the form, such as Qt's own helpers.
QStringList namesOfChildren(QWidget *parent)
{
    QStringList names;
    for (QObject *o : parent->children())
        if (o->isWidgetType() && dynamic_cast<TControl *>(o))
            names.append(o->objectName());
    return names;
}

} // namespace

// Each test builds its own TForm1 and compares it with expected values: kLayout holds them for the
// single controls, the lists in the tests hold them for stacking and tab order. The form is shown
// only where the keyboard is used. A new control needs a row in kLayout, a place in its parent's
// stacking list and, if it takes the focus, a place in both tab lists.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void window()
    {
        TForm1 form;
        // Constructing the form also sets the global pointer to it.
        QCOMPARE(Form1, &form);
        QCOMPARE(form.objectName(), QString("Form1"));
        QCOMPARE(form.Caption(), QString("ADO components"));
        QCOMPARE(form.size(), QSize(757, 335));
        QCOMPARE(form.outerMinimumSize(), QSize(765, 262));
        // The number is 102 * 65536 + 102: two equal outer bytes with zero between. The next line
        // expects the same colour, red 102 and blue 102, in the palette Qt paints with.
        QCOMPARE(form.Color(), TColor(6684774));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(102, 0, 102));
        QCOMPARE(form.font().family(), QString("Tahoma"));
        QCOMPARE(form.font().pixelSize(), 11);
        QCOMPARE(SelectedComponent, 1);
        QCOMPARE(DiagramLeft, 69);
        QCOMPARE(form.Timer1->Interval(), 300);
        QCOMPARE(form.Timer2->Interval(), 150);
        QVERIFY(form.Timer1->Enabled() && form.Timer2->Enabled());
        // Holds at a screen ratio of 1. At a ratio of 2 the picture has twice as many pixels each
        // way, 740 by 246.
        QCOMPARE(form.Image1->Picture().size(), QSize(370, 123));
    }

    // The data is just an index into kLayout. The control's name becomes the name of the data row,
    // so a failure tells which control is off.
    void controls_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kLayout)); ++i)
            QTest::newRow(kLayout[i].name) << i;
    }
    void controls()
    {
        QFETCH(int, row);
        const LayoutRow &r = kLayout[row];
        TForm1 form;
        // Searches the whole tree by name, so the nesting is not proved by finding it. The parent
        // is compared separately.
        auto *w = form.findChild<QWidget *>(QLatin1String(r.name));
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), QString(r.parent));
        // The class's own name: the namespace holding it is no part of the layout.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1), QString::fromLatin1(r.kind));
        // Relative to the parent: a control in a panel is measured from the panel's corner, not
        // the window's.
        QCOMPARE(w->geometry(), QRect(r.left, r.top, r.width, r.height));
        QCOMPARE(w->font().family(), QString(r.face));
        QCOMPARE(w->font().pixelSize(), r.pixels);
        QCOMPARE(w->font().bold(), r.bold);
        QCOMPARE(w->font().italic(), r.italic);
        QCOMPARE(fontColor(w).value(), r.fontColor);
        QCOMPARE(backgroundOf(w), r.background);
        QCOMPARE(textOf(w), QString::fromUtf8(r.text));
        QCOMPARE(stateOf(w), r.state);
        // Used unchecked afterwards, so each row of the table must name a TControl.
        auto *control = dynamic_cast<TControl *>(w);
        QCOMPARE(control->Visible(), r.visible);
        // The table has no column for this: at creation each control in it is enabled.
        QVERIFY(control->Enabled());
        QCOMPARE(control->TabOrder(), r.tabOrder);
        // These two alone carry a hint. For the others both the hint and Qt's tooltip must be
        // empty.
        const bool hinted = QByteArray(r.name) == "Led_Compare" || QByteArray(r.name) == "But_EX_SQL";
        QCOMPARE(!control->Hint().isEmpty(), hinted);
        QCOMPARE(!w->toolTip().isEmpty(), hinted);
    }

    // The reverse of controls(), which sees only what the table names: a control without a row
    // fails here. Both lists are sorted because the table and the object tree need not agree in
    // order. Duplicates are kept, so a name used twice is noticed too.
    void everyControlIsInTheTable()
    {
        TForm1 form;
        QStringList expected;
        for (const LayoutRow &r : kLayout)
            expected.append(r.name);
        QStringList found;
        for (QWidget *w : form.findChildren<QWidget *>())
            if (dynamic_cast<TControl *>(w))
                found.append(w->objectName());
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
    }

    void stacking_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("bottomUp");
        // Later names lie above earlier ones. Image1 comes first because the hot spots and lamps
        // of the diagram lie over it.
        QTest::newRow("window") << "Form1"
            << QStringList{"Image1", "Label2", "Label3", "Property_Command", "Property_Connection", "Property_DS",
                           "Memo_SQL", "Ed_CS", "Led_connect", "Led_CS", "DBGrid1", "Line_Script", "ST_Connection",
                           "ST_Command", "Led_Command_con", "ST_Query", "ST_Table", "Led_Table_con", "Led_Query_con",
                           "Led_Query", "Led_Table", "Led_DS", "But_Rec", "ST_DS", "DS_turn", "But_Rec_CS",
                           "But_EX_SQL", "Button1", "Led_connection_con", "Button2", "Led_Compare",
                           "Property_Query", "Property_Table", "Edit1"};
        QTest::newRow("command panel") << "Property_Command" << QStringList{"CheckBox1", "CheckBox2", "RG_Command"};
        QTest::newRow("connection panel") << "Property_Connection"
            << QStringList{"Label4", "RadioGroup1", "CB_LoginPromt", "CB_KeepConnection", "ComboBox1"};
        QTest::newRow("data source panel") << "Property_DS" << QStringList{"RG_DS", "CheckBox10"};
        QTest::newRow("query panel") << "Property_Query"
            << QStringList{"CheckBox7", "CheckBox8", "RG_Query", "RadioGroup3", "CheckBox6", "CheckBox9", "CheckBox11", "Button3"};
        QTest::newRow("table panel") << "Property_Table"
            << QStringList{"Label1", "CheckBox4", "RG_Table", "Ed_Table", "RadioGroup2", "CheckBox5", "CheckBox3", "CheckBox12", "Button4"};
    }
    void stacking()
    {
        QFETCH(QString, parent);
        QFETCH(QStringList, bottomUp);
        TForm1 form;
        // findChild looks at descendants and would not find the form itself, so its own name is
        // handled apart.
        QWidget *p = parent == "Form1" ? &form : form.findChild<QWidget *>(parent);
        QCOMPARE(namesOfChildren(p), bottomUp);
    }

    void tabOrder()
    {
        TForm1 form;
        QStringList chain;
        for (QWidget *w : form.tabChain()) {
            // The chain may hold an inner widget of a control, so the walk climbs to the control
            // that owns it. There is no check for null: a chain widget outside any control must
            // not occur.
            while (!dynamic_cast<TControl *>(w))
                w = w->parentWidget();
            // Several widgets of one control in a row, such as the buttons of a radio group, count
            // as one stop.
            if (chain.isEmpty() || chain.last() != w->objectName())
                chain.append(w->objectName());
        }
        // The full order, including DBGrid1, Memo_SQL, But_Rec and But_Rec_CS, which the Tab key
        // passes over in the window as created.
        QCOMPARE(chain, (QStringList{"Ed_CS", "DBGrid1", "Memo_SQL", "But_Rec",
                                     "CB_LoginPromt", "CB_KeepConnection", "RadioGroup1", "ComboBox1",
                                     "CheckBox7", "CheckBox8", "RG_Query", "RadioGroup3", "CheckBox6", "CheckBox9", "CheckBox11", "Button3",
                                     "CheckBox1", "CheckBox2", "RG_Command",
                                     "CheckBox4", "RG_Table", "Ed_Table", "RadioGroup2", "CheckBox5", "CheckBox3", "CheckBox12", "Button4",
                                     "RG_DS", "CheckBox10", "But_Rec_CS", "But_EX_SQL", "Button1", "Button2", "Edit1"}));
        // Qt's own chain follows it.
        const QList<QWidget *> widgets = form.tabChain();
        // Qt's chain is a ring that also holds widgets missing from tabChain(). These are skipped,
        // and the first listed widget after each entry must be its successor. The step from the
        // last back to the first is not compared.
        for (qsizetype i = 1; i < widgets.size(); ++i) {
            QWidget *next = widgets[i - 1]->nextInFocusChain();
            while (!widgets.contains(next))
                next = next->nextInFocusChain();
            QCOMPARE(next, widgets[i]);
        }
    }

    void tabKeyVisitsTheVisibleControls()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus can arrive a little after the window becomes active. The walk needs this known
        // start, since it ends on coming back to Ed_CS.
        QTRY_VERIFY(form.Ed_CS->hasFocus());
        QStringList visited{"Ed_CS"};
        // The size test lets the loop begin although the last name is already Ed_CS. A full round
        // takes 30 presses; the limit of 40 ends a walk that never returns, and the comparison
        // below then fails.
        for (int i = 0; i < 40 && (visited.size() == 1 || visited.last() != "Ed_CS"); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            // Unlike the climb in tabOrder(), this one allows for null, because there may be no
            // focus widget at all.
            while (w && !dynamic_cast<TControl *>(w))
                w = w->parentWidget();
            QVERIFY(w);
            visited.append(w->objectName());
        }
        QCOMPARE(visited, (QStringList{"Ed_CS", "CB_LoginPromt", "CB_KeepConnection", "RadioGroup1", "ComboBox1",
                                       "CheckBox7", "CheckBox8", "RG_Query", "RadioGroup3", "CheckBox6", "CheckBox9", "CheckBox11", "Button3",
                                       "CheckBox1", "CheckBox2", "RG_Command",
                                       "CheckBox4", "RG_Table", "Ed_Table", "RadioGroup2", "CheckBox5", "CheckBox3", "CheckBox12", "Button4",
                                       "RG_DS", "CheckBox10", "But_EX_SQL", "Button1", "Button2", "Edit1", "Ed_CS"}));
    }

    void hints()
    {
        TForm1 form;
        QCOMPARE(form.Led_Compare->Hint(), QString("Строка отличается от ConnectionString компонента\r"
                                                   "Записать можно, нажав на эту кнопку или при активации компонента."));
        // The hint breaks its line with a carriage return, the tooltip with a line feed. One is
        // expected, so the break is converted and not doubled.
        QCOMPARE(form.Led_Compare->toolTip().count('\n'), 1);
        QCOMPARE(form.But_EX_SQL->Hint(), QString("Выполнить запрос, записанный в ADOQuery"));
    }

    void gridDesign()
    {
        TForm1 form;
        using O = TDBGridOption;
        // An exact comparison: an option not listed here must be off. The checks below look for
        // the same set in the Qt view, for instance titles as the horizontal header and the
        // indicator as the vertical one.
        QCOMPARE(form.DBGrid1->Options(), O::dgEditing | O::dgTitles | O::dgIndicator | O::dgColumnResize | O::dgColLines
                                              | O::dgRowLines | O::dgTabs | O::dgConfirmDelete);
        QCOMPARE(form.DBGrid1->TitleFont().family(), QString("Tahoma"));
        QCOMPARE(form.DBGrid1->TitleFont().pixelSize(), 11);
        QVERIFY(!form.DBGrid1->horizontalHeader()->isHidden());
        QVERIFY(!form.DBGrid1->verticalHeader()->isHidden());
        QCOMPARE(form.DBGrid1->verticalHeader()->width(), TDBGrid::kIndicatorWidth);
        QVERIFY(form.DBGrid1->showGrid());
        QVERIFY(form.DBGrid1->tabKeyNavigation());
        // No option for whole rows or multiple selection is in the set, so single cells are
        // selected, one at a time.
        QCOMPARE(form.DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
        QCOMPARE(form.DBGrid1->selectionMode(), QAbstractItemView::SingleSelection);
        // Without an open data set the grid may have no model or an empty one; either will do.
        QVERIFY(!form.DBGrid1->model() || form.DBGrid1->model()->rowCount() == 0);
        QVERIFY(form.Memo_SQL->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
        QVERIFY(form.Memo_SQL->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
    }
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
