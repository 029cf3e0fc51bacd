// Ctrl+End on a server cursor goes to the table's last row, not the last one
// fetched so far: the dataset reads on to the end, watched (and cancellable)
// as every long operation is. On the embedded engine and on PostgreSQL.
#include "tests/data_controls/grid_fixture.h"

#include "data_access/statement_trace.h"

#include <QtTest>

using namespace vettrel;

namespace {
constexpr int Rows = 3000; // a dozen pages, and past the rows between two looks at Cancel

// Stands in for the person at the progress window: presses Cancel at the
// first look while `cancel` is on.
class CancelAnswer : public StatementObserver {
public:
    bool cancel = false;
    int asked = 0;
    CancelAnswer() { addStatementObserver(this); }
    ~CancelAnswer() override { removeStatementObserver(this); }
    void statementChanged(const StatementEvent &) override {}
    bool statementWorking(const StatementEvent &) override
    {
        ++asked;
        return cancel;
    }
};

void makeLongTable(const EngineProfile &e)
{
    runDirect(e, QStringLiteral("DROP TABLE IF EXISTS gr_long"));
    runDirect(e, QStringLiteral("CREATE TABLE gr_long (id INTEGER PRIMARY KEY, v VARCHAR(20))"));
    runDirect(e, QStringLiteral("INSERT INTO gr_long (id, v) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                "FROM c WHERE x < %1) SELECT x, 'row ' || x FROM c").arg(Rows));
}
void openOnServer(GridRig &rig)
{
    rig.table.setCursorLocation(clUseServer);
    rig.table.Open();
    QCoreApplication::processEvents();
}
} // namespace

class TestGridLastRow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void ctrlEndReadsToTheEnd_data() { engines(); }
    void ctrlEndReadsToTheEnd();
    void cancelledReadStaysAndReadsOnLater_data() { engines(); }
    void cancelledReadStaysAndReadsOnLater();

private:
    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    QTemporaryDir dir_;
};

void TestGridLastRow::ctrlEndReadsToTheEnd()
{
    USE_GRID_ENGINE(e);
    makeLongTable(e);
    GridRig rig(e, QStringLiteral("gr_long"));
    openOnServer(rig);
    QCOMPARE(rig.table.fetchedRowCount(), TCustomADODataSet::PageSize);
    rig.click(0, 1);

    CancelAnswer watcher;
    rig.key(Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.texts().join(u'\n')));
    QCOMPARE(rig.table.RecNo(), Rows);
    QCOMPARE(rig.table.RecordCount(), Rows);
    QCOMPARE(rig.model().rowCount(), Rows);
    QCOMPARE(rig.grid->currentIndex().row(), Rows - 1);
    QCOMPARE(rig.grid->currentIndex().column(), 1);
    QCOMPARE(rig.cell(Rows - 1, 1), QStringLiteral("row %1").arg(Rows));
    QCOMPARE(rig.table.FieldByName(QStringLiteral("id")).Value().toInt(), Rows);
    QVERIFY(rig.grid->viewport()->rect().intersects(rig.grid->visualRect(rig.grid->currentIndex())));
    // The reading was watched, as the progress window watches it.
    QVERIFY(watcher.asked > 0);

    // A row being edited is posted on the way, as on any move.
    rig.table.Close();
    rig.table.Open();
    QCoreApplication::processEvents();
    rig.typeInto(0, 1, QStringLiteral("edited"));
    rig.key(Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.texts().join(u'\n')));
    QCOMPARE(scalar(e, QStringLiteral("SELECT v FROM gr_long WHERE id = 1")).toString(), QStringLiteral("edited"));
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(rig.table.RecNo(), Rows);
    QCOMPARE(rig.grid->currentIndex().row(), Rows - 1);
}

void TestGridLastRow::cancelledReadStaysAndReadsOnLater()
{
    USE_GRID_ENGINE(e);
    makeLongTable(e);
    GridRig rig(e, QStringLiteral("gr_long"));
    openOnServer(rig);
    CancelAnswer person;
    person.cancel = true;
    const auto cancelled = [&](int attempt) {
        rig.dialogs.shown.clear();
        const int asked = person.asked;
        rig.key(Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY2(person.asked > asked, qPrintable(QStringLiteral("attempt %1 was not watched").arg(attempt)));
        QCOMPARE(rig.dialogs.texts().size(), 1);
        QVERIFY2(rig.dialogs.texts().first().startsWith(cancelledText()), qPrintable(rig.dialogs.texts().first()));
        // The grid stays on its row; the rows read so far stay shown.
        QCOMPARE(rig.table.RecNo(), 1);
        QCOMPARE(rig.grid->currentIndex().row(), 0);
        QVERIFY(rig.table.fetchedRowCount() > TCustomADODataSet::PageSize);
        QVERIFY(rig.table.fetchedRowCount() < Rows);
        QCOMPARE(rig.model().rowCount(), rig.table.fetchedRowCount());
    };
    cancelled(1);
    // An engine whose cursor outlives the cancel reads on later, watched and
    // cancellable again; one whose cursor the cancel ended keeps what it read
    // and says the rest is not read, never passing those rows for the end.
    const int read = rig.table.fetchedRowCount();
    const bool readsOn = rig.table.canFetchMore();
    if (readsOn)
        cancelled(2);
    person.cancel = false;
    rig.dialogs.shown.clear();
    rig.key(Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    if (!readsOn) {
        QCOMPARE(rig.dialogs.texts().size(), 1);
        QVERIFY2(rig.dialogs.texts().first().contains(QStringLiteral("Остальные строки результата не прочитаны")),
                 qPrintable(rig.dialogs.texts().first()));
        QCOMPARE(rig.table.RecNo(), 1);
        QCOMPARE(rig.table.RecordCount(), -1);
        QCOMPARE(rig.model().rowCount(), read);
        return;
    }
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.texts().join(u'\n')));
    QCOMPARE(rig.table.RecNo(), Rows);
    QCOMPARE(rig.model().rowCount(), Rows);
    QCOMPARE(rig.grid->currentIndex().row(), Rows - 1);
    QCOMPARE(rig.cell(Rows - 1, 1), QStringLiteral("row %1").arg(Rows));
}

QTEST_MAIN(TestGridLastRow)
#include "test_grid_last_row.moc"
