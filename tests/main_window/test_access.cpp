// The window as keyboard and screen-reader users meet it: where Tab lands,
// what the grid marks without the focus, what the accessibility interface
// reads out, and the texts under a dark desktop palette.
#include "dark_palette.h"
#include "window_driver.h"

#include "data_access/ado_table.h"
#include "data_access/data_source.h"

#include <QApplication>
#include <QRadioButton>

class TestAccess : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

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
        w.type("Ed_Table", QStringLiteral("Nalog"));
        w.tick();
        w.click("Led_Table");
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
