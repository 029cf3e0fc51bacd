// The diagram's keys: each one does what the click it stands for does. One
// window is driven by clicks, a second by keys through the same steps, and
// after every step both windows must be in the same state.
#include "tests/main_window/window_driver.h"

#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "main_window/globals.h"

#include <QApplication>

#include <functional>

using namespace vettrel;

namespace {

// Everything a selection or a switch may change, in the window and in the
// components, with the lamps as the next refresh paints them.
QStringList stateOf(WindowDriver &w)
{
    TForm1 &f = w.form;
    w.tick();
    const QObjectList order = f.children();
    QWidget *topPanel = nullptr;
    for (TPanel *p : {f.Property_Connection, f.Property_Command, f.Property_Query, f.Property_Table, f.Property_DS})
        if (!topPanel || order.indexOf(p) > order.indexOf(topPanel))
            topPanel = p;
    const auto flag = [](bool b) { return QString(b ? "1" : "0"); };
    QStringList s{
        QString::number(SelectedComponent),
        topPanel->objectName(),
        f.Ed_CS->Text(),
        QString::number(f.Ed_CS->Color().value()),
        f.Memo_SQL->Text(),
        flag(f.Memo_SQL->isVisible()) + flag(f.DBGrid1->isVisible()) + flag(order.indexOf(f.Memo_SQL) > order.indexOf(f.DBGrid1)),
        QString::number(f.Led_CS->Left()) + "," + QString::number(f.Line_Script->Left()),
        f.But_Rec->Caption() + flag(f.But_Rec->isEnabled()) + flag(f.But_Rec->isVisible()) + flag(f.But_Rec_CS->isVisible()),
        flag(f.ADOConnection1->Connected()) + flag(f.ADOQuery1->Active()) + flag(f.ADOTable1->Active()) + flag(f.DataSource1->Enabled()),
        f.ADOTable1->TableName(),
        f.ADOCommand1->ConnectionString(),
        QString::number(f.RG_Command->ItemIndex()),
    };
    for (TPanel *lamp : {f.Led_connect, f.Led_Query, f.Led_Table, f.Led_DS, f.Led_Compare})
        s << lamp->objectName() + "=" + QString::number(lamp->Color().value());
    s << w.dialogs.take();
    return s;
}

struct Step {
    QKeyCombination key;      // what the keyboard user presses
    const char *control;      // what the mouse user clicks instead
    std::function<void(WindowDriver &)> before; // typed the same in both windows
};

} // namespace

class TestKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

    static QList<QStringList> run(const QList<Step> &steps, bool byKeys)
    {
        SelectedComponent = 1; // as at start; the number outlives a window
        WindowDriver w;
        if (!QTest::qWaitForWindowActive(&w.form))
            qFatal("the window did not become active");
        QList<QStringList> states{stateOf(w)};
        for (const Step &step : steps) {
            if (step.before)
                step.before(w);
            if (byKeys) {
                // The key goes to whatever holds the focus, as a person's would.
                QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &w.form;
                QTest::keyClick(target, step.key.key(), step.key.keyboardModifiers());
            } else {
                w.click(step.control);
            }
            states << stateOf(w);
        }
        return states;
    }

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }

    void keysDoWhatTheClicksDo()
    {
        const auto typeCs = [](const QString &text) { return [text](WindowDriver &w) { w.type("Ed_CS", text); w.tick(); }; };
        const QList<Step> steps{
            {QKeyCombination(Qt::ControlModifier, Qt::Key_3), "ST_Query", {}},
            {QKeyCombination(Qt::AltModifier, Qt::Key_2), "Led_Query", {}},            // opens the query and the connection
            {QKeyCombination(Qt::ControlModifier, Qt::Key_1), "ST_Connection", {}},
            {QKeyCombination(Qt::AltModifier, Qt::Key_1), "Led_connect", {}},          // closes the connection, and the query with it
            {QKeyCombination(Qt::AltModifier, Qt::Key_1), "Led_connect", {}},          // opens it again
            {QKeyCombination(Qt::ControlModifier, Qt::Key_4), "ST_Table", [](WindowDriver &w) { w.type("Ed_Table", "Nalog"); }},
            {QKeyCombination(Qt::AltModifier, Qt::Key_3), "Led_Table", {}},
            {QKeyCombination(Qt::ControlModifier, Qt::Key_5), "ST_DS", {}},
            {QKeyCombination(Qt::AltModifier, Qt::Key_4), "Led_DS", {}},
            {QKeyCombination(Qt::AltModifier, Qt::Key_4), "Led_DS", {}},
            {QKeyCombination(Qt::AltModifier, Qt::Key_3), "Led_Table", {}},
            {QKeyCombination(Qt::ControlModifier, Qt::Key_2), "ST_Command", typeCs("Provider=nowhere")},
            {QKeyCombination(Qt::AltModifier, Qt::Key_0), "Led_Compare", typeCs("Provider=nowhere")}, // writes the edit into the command
            {QKeyCombination(Qt::ControlModifier, Qt::Key_4), "ST_Table", {}},
            {QKeyCombination(Qt::AltModifier, Qt::Key_3), "Led_Table", [](WindowDriver &w) { w.type("Ed_Table", "NoSuchTable"); }}, // a failure box
        };
        const QList<QStringList> clicked = run(steps, false);
        const QList<QStringList> keyed = run(steps, true);
        QCOMPARE(keyed.size(), clicked.size());
        for (qsizetype i = 0; i < clicked.size(); ++i) {
            if (keyed[i] != clicked[i])
                qWarning("after step %lld", qlonglong(i));
            QCOMPARE(keyed[i], clicked[i]);
        }
        // The steps did what they say, so the comparison above meant something.
        QCOMPARE(clicked[2][8], QString("1101"));
        QCOMPARE(clicked[4][8], QString("0001"));
        QCOMPARE(clicked[9][8], QString("1010"));
        QCOMPARE(clicked[13][10], QString("Provider=nowhere"));
        QVERIFY(clicked[15].last().contains("NoSuchTable"));
    }

    // The keys are the window's: none of them takes a place in the Tab order.
    void keysTakeNoFocus()
    {
        WindowDriver w;
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        const QList<QWidget *> chain = w.form.tabChain();
        w.form.Memo_SQL->setFocus();
        QTest::keyClick(w.form.Memo_SQL, Qt::Key_5, Qt::ControlModifier);
        QCOMPARE(SelectedComponent, 5);
        QCOMPARE(w.form.tabChain(), chain);
        for (QWidget *c : chain)
            QVERIFY(!qobject_cast<TStaticText *>(c) && !qobject_cast<TPanel *>(c));
    }
};

QTEST_MAIN(TestKeys)
#include "test_keys.moc"
