// The window as keyboard and screen-reader users meet it: where Tab lands,
// what the grid marks without the focus, what the accessibility interface
// reads out, and the texts under a dark desktop palette.
#include "tests/main_window/dark_palette.h"
#include "tests/main_window/window_driver.h"

#include "data_access/tadoconnection.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"

#include <QAccessible>
#include <QApplication>
#include <QRadioButton>

using namespace vettrel;

class TestAccess : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

    static QAccessibleInterface *reader(QWidget *w)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface)
            qFatal("no accessible interface for %s", qPrintable(w->objectName()));
        return iface;
    }
    static QString nameOf(QWidget *w) { return reader(w)->text(QAccessible::Name); }
    static QString valueOf(QWidget *w) { return reader(w)->text(QAccessible::Value); }

    static QWidget *tabFrom(QWidget *w, Qt::Key key = Qt::Key_Tab)
    {
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget();
    }

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }

    // RG_Table starts on item 1: Tab and Shift+Tab both land there, Space
    // changes nothing, and Tab from it leaves the group.
    void tabLandsOnTheCheckedItem()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.RG_Table->ItemIndex(), 1);
        QCOMPARE(tabFrom(f.CheckBox4), f.RG_Table->button(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.RG_Table->ItemIndex(), 1);
        QCOMPARE(f.ADOTable1->Connection(), nullptr);
        QCOMPARE(tabFrom(f.RG_Table->button(1)), f.Ed_Table);
        QCOMPARE(tabFrom(f.Ed_Table, Qt::Key_Backtab), f.RG_Table->button(1));
        QCOMPARE(tabFrom(f.RG_Table->button(1), Qt::Key_Backtab), f.CheckBox4);

        // A selection made by code moves the landing place with it.
        f.RG_Table->setItemIndex(0);
        QCOMPARE(tabFrom(f.CheckBox4), f.RG_Table->button(0));
        QCOMPARE(tabFrom(f.Ed_Table, Qt::Key_Backtab), f.RG_Table->button(0));
        // The arrow keys still move the selection within the group.
        QTest::keyClick(f.RG_Table->button(0), Qt::Key_Down);
        QCOMPARE(f.RG_Table->ItemIndex(), 1);
        QCOMPARE(tabFrom(f.CheckBox4), f.RG_Table->button(1));
        QVERIFY(w.dialogs.take().isEmpty());
    }

    // Without dgAlwaysShowSelection the current cell is painted as any other
    // once the focus has gone elsewhere.
    void gridMarksTheCurrentCellOnlyWithTheFocus()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        QVERIFY(QTest::qWaitForWindowActive(&f));
        w.openTable(QStringLiteral("Nalog"));
        w.click("ST_DS");
        QVERIFY(f.DBGrid1->isVisible());
        const QRect cell = f.DBGrid1->visualRect(f.DBGrid1->model()->index(1, 0));
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.DBGrid1->currentIndex().row(), 1);
        const QPoint corner = cell.topLeft() + QPoint(2, 2);
        const auto colourAt = [&] { return f.DBGrid1->viewport()->grab().toImage().pixelColor(corner); };
        const QColor base = f.DBGrid1->palette().color(QPalette::Base);
        QVERIFY(f.DBGrid1->hasFocus());
        QVERIFY(colourAt() != base);
        f.Ed_CS->setFocus();
        QCOMPARE(colourAt(), base);
        f.DBGrid1->setOptions(f.DBGrid1->Options() | TDBGridOption::dgAlwaysShowSelection);
        QVERIFY(colourAt() != base);
        QVERIFY(w.dialogs.take().isEmpty());
    }

    // Every control has a name: its caption, its hint, else its objectName.
    void everyControlHasAName()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        QStringList unnamed;
        for (QWidget *c : f.findChildren<QWidget *>())
            if ((dynamic_cast<TControl *>(c) || qobject_cast<QRadioButton *>(c)) && nameOf(c).isEmpty())
                unnamed << c->objectName();
        QCOMPARE(unnamed, QStringList());
        const QList<std::pair<QWidget *, QString>> names{
            {f.Button1, "EXECUTE"},
            {f.RG_Table, "Соединение через"},
            {f.RG_Table->button(1), "ConnectedString"},
            {f.CheckBox10, "AutoEdit"},
            {f.Property_Table, "ADOTable"},
            {f.Led_Compare, "Строка отличается от ConnectionString компонента"},
            {f.Ed_CS, "Запрос на подключение"},
            {f.Ed_Table, "TableName"},
            {f.Memo_SQL, "Редактор"},
            {f.DBGrid1, "Сетка данных"},
            {f.Led_connect, "ADOConnection1: соединение закрыто"},
            {f.Led_Table_con, "ADOTable1: своя строка подключения"},
            {f.Led_Query_con, "ADOQuery1: без своей строки подключения"},
            {f.ST_Connection, "ADOConnection"},
        };
        for (const auto &[control, name] : names)
            QCOMPARE(nameOf(control), name);
        QCOMPARE(reader(f.Property_Table)->role(), QAccessible::Pane);
    }

    // The lamps and hot spots are buttons that say what the lamp shows, and
    // a press through the interface is a click.
    void lampsAndHotSpotsReadTheirState()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        w.tick();
        for (QWidget *c : {static_cast<QWidget *>(f.Led_connect), static_cast<QWidget *>(f.Led_DS),
                           static_cast<QWidget *>(f.ST_Connection), static_cast<QWidget *>(f.ST_Command)})
            QCOMPARE(reader(c)->role(), QAccessible::Button);
        QCOMPARE(valueOf(f.Led_connect), QString("закрыто"));
        QVERIFY(reader(f.Led_connect)->state().checkable);
        QVERIFY(!reader(f.Led_connect)->state().checked);
        QCOMPARE(valueOf(f.ST_Connection), QString("закрыто"));
        QCOMPARE(valueOf(f.Led_DS), QString("включено"));
        QCOMPARE(valueOf(f.ST_Command), QString());

        // Pressing the hot spot selects the connection; pressing its lamp opens it.
        QAccessibleActionInterface *spot = reader(f.ST_Connection)->actionInterface();
        QVERIFY(spot && spot->actionNames().contains(QAccessibleActionInterface::pressAction()));
        spot->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.Ed_CS->Text(), f.ADOConnection1->ConnectionString());
        reader(f.Led_connect)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        w.tick();
        QVERIFY(f.ADOConnection1->Connected());
        QCOMPARE(valueOf(f.Led_connect), QString("открыто"));
        QVERIFY(reader(f.Led_connect)->state().checked);
        QCOMPARE(valueOf(f.ST_Connection), QString("открыто"));
        QCOMPARE(nameOf(f.Led_connect), QString("ADOConnection1: соединение открыто"));
        QCOMPARE(reader(f.ST_Connection)->text(QAccessible::Description), QString("ADOConnection1: соединение открыто"));
        QCOMPARE(nameOf(f.Memo_SQL), QString("Редактор: ConnectionString ADOConnection1"));
        QCOMPARE(nameOf(f.Led_CS), QString("Выбран ADOConnection1"));
        // A lamp without a handler offers no press.
        QVERIFY(!reader(f.Led_Query_con)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(w.dialogs.take().isEmpty());
    }

    // Only the panel on top shows; the ones beneath it say so.
    void coveredPanelsAreNotShowing()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        const auto showing = [&] {
            QStringList names;
            for (TPanel *p : {f.Property_Connection, f.Property_Command, f.Property_Query, f.Property_Table, f.Property_DS})
                if (!reader(p)->state().invisible)
                    names << p->objectName();
            return names;
        };
        QCOMPARE(showing(), QStringList{"Property_Table"});
        QVERIFY(!reader(f.Led_connect)->state().invisible);
        w.click("ST_Connection");
        QCOMPARE(showing(), QStringList{"Property_Connection"});
        w.click("ST_DS");
        QCOMPARE(showing(), QStringList{"Property_DS"});
    }

    // Under a dark desktop palette every text keeps the contrast the layout
    // gave it: dark text on the fixed light fields, and a light face under
    // the fixed dark texts of buttons and the combo box.
    void darkPaletteKeepsTextsReadable_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("text");
        QTest::addColumn<int>("face");
        using P = QPalette;
        QTest::newRow("editor") << "Memo_SQL" << int(P::Text) << int(P::Base);
        QTest::newRow("grid") << "DBGrid1" << int(P::Text) << int(P::Base);
        QTest::newRow("connection string") << "Ed_CS" << int(P::Text) << int(P::Base);
        QTest::newRow("table name") << "Ed_Table" << int(P::Text) << int(P::Base);
        QTest::newRow("Label1 on its panel") << "Label1" << int(P::WindowText) << -1;
        QTest::newRow("mode") << "ComboBox1" << int(P::Text) << int(P::Base);
        QTest::newRow("show filter") << "Button4" << int(P::ButtonText) << int(P::Button);
        QTest::newRow("write query") << "But_Rec" << int(P::ButtonText) << int(P::Button);
    }
    void darkPaletteKeepsTextsReadable()
    {
        QFETCH(QString, control);
        QFETCH(int, text);
        QFETCH(int, face);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkDesktopPalette());
        {
            TForm1 form;
            auto *w = form.findChild<QWidget *>(control);
            QVERIFY(w);
            const QPalette &pal = w->palette();
            QVERIFY2(pal.color(QPalette::ColorRole(text)).lightness() < 130, qPrintable(pal.color(QPalette::ColorRole(text)).name()));
            if (face >= 0)
                QVERIFY2(pal.color(QPalette::ColorRole(face)).lightness() > 180, qPrintable(pal.color(QPalette::ColorRole(face)).name()));
            // The table name keeps the panel's crimson.
            if (control == "Ed_Table")
                QCOMPARE(pal.color(QPalette::Text), QColor(128, 0, 64));
            // What it shows: the editor's text is drawn in dark ink.
            if (control == "Memo_SQL") {
                w->setVisible(true);
                const QImage shot = w->grab().toImage();
                int darkest = 255;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width() - 20; ++x)
                        darkest = qMin(darkest, shot.pixelColor(x, y).lightness());
                QVERIFY(darkest < 60);
            }
        }
        QApplication::setPalette(before);
    }
};

QTEST_MAIN(TestAccess)
#include "test_access.moc"
