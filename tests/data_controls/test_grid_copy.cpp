// Ctrl+C and Ctrl+Shift+C in the grid: the selected cells on the clipboard
// as tab-separated text, on the embedded engine and on PostgreSQL.
#include "tests/data_controls/grid_fixture.h"

#include "data_controls/tab_separated.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QtTest>

using namespace vettrel;

namespace {
enum { Id, Name, Amount, Qty, Born };

QString copied(GridRig &rig, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(rig.grid, Qt::Key_C, modifiers);
    return QGuiApplication::clipboard()->text();
}
} // namespace

class TestGridCopy : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void cellsAreQuotedOnlyWhenTheyMustBe()
    {
        QCOMPARE(tabSeparated({{"a", "", "Альфа"}, {"1.50", "x y"}}), QString("a\t\tАльфа\n1.50\tx y"));
        QCOMPARE(tabSeparated({{"tab\there", "line\nbreak", "say \"hi\"", "cr\r"}}),
                 QString("\"tab\there\"\t\"line\nbreak\"\t\"say \"\"hi\"\"\"\t\"cr\r\""));
        QCOMPARE(tabSeparated({}), QString());
    }

    void copiesTheSelection_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    void copiesTheSelection()
    {
        USE_GRID_ENGINE(e);
        GridRig rig(e);
        rig.table.Open();
        // The current cell alone, as the grid shows it; a NULL is empty.
        rig.click(0, Amount);
        QCOMPARE(copied(rig), QString("1234.50"));
        QCOMPARE(copied(rig, Qt::ControlModifier | Qt::ShiftModifier), QString("amount\n1234.50"));
        rig.click(2, Amount);
        QCOMPARE(copied(rig), QString());
        QVERIFY(rig.dialogs.shown.isEmpty());
        QVERIFY(rig.table.State() == dsBrowse); // copying edits nothing

        // Whole rows, in the order the columns are shown.
        rig.grid->setOptions(rig.grid->Options() | TDBGridOption::dgRowSelect | TDBGridOption::dgMultiSelect);
        rig.click(0, Id);
        QTest::mouseClick(rig.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          rig.grid->visualRect(rig.model().index(1, Id)).center());
        QCOMPARE(copied(rig), QString("1\talpha\t1234.50\t10\t2024-03-01\n2\tbeta\t0.05\t20\t"));
        rig.grid->horizontalHeader()->moveSection(Name, 0);
        QCOMPARE(copied(rig, Qt::ControlModifier | Qt::ShiftModifier),
                 QString("name\tid\tamount\tqty\tborn\nalpha\t1\t1234.50\t10\t2024-03-01\nbeta\t2\t0.05\t20\t"));

        // Cells apart: the rows and columns they stand in, the other cells
        // where those cross left empty.
        rig.grid->setOptions(rig.grid->Options() & ~TDBGridOptions(TDBGridOption::dgRowSelect));
        rig.click(0, Qty);
        QTest::mouseClick(rig.grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          rig.grid->visualRect(rig.model().index(4, Id)).center());
        QCOMPARE(copied(rig), QString("\t10\n5\t"));
    }
};

QTEST_MAIN(TestGridCopy)
#include "test_grid_copy.moc"
