// The grid over server-side cursors: a ten-million-row table shows its first
// screen after one page, scrolling fetches page by page, and a half-read
// cursor on the embedded engine lets other connections write.
#include "tests/data_controls/grid_fixture.h"

#include <QScrollBar>
#include <QtTest>

namespace {
constexpr qint64 HugeRows = 10'000'000;
constexpr int Page = TCustomADODataSet::PageSize;
}

class TestGridLarge : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tenMillionRowsPageByPage();
    void halfReadCursorLetsOthersWrite();
    void insertIntoHalfReadPostgreSqlCursor();

private:
    QTemporaryDir dir_;
    EngineProfile huge_;
};

void TestGridLarge::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    huge_.name = QStringLiteral("sqlite");
    huge_.connectionString = QStringLiteral("Provider=SQLite;Data Source=%1/huge.db").arg(dir_.path());
    runDirect(huge_, QStringLiteral("CREATE TABLE huge (id INTEGER PRIMARY KEY, v TEXT)"));
    runDirect(huge_, QStringLiteral("INSERT INTO huge WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                    "WHERE x < %1) SELECT x, 'row ' || x FROM c").arg(HugeRows));
    QCOMPARE(scalar(huge_, QStringLiteral("SELECT COUNT(*) FROM huge")).toLongLong(), HugeRows);
}

void TestGridLarge::tenMillionRowsPageByPage()
{
    GridRig rig(huge_, QStringLiteral("huge"));
    rig.table.setCursorLocation(clUseServer);
    rig.table.Open();
    QCoreApplication::processEvents();

    // The first screen is there after the first page alone.
    QCOMPARE(rig.table.fetchedRowCount(), Page);
    QCOMPARE(rig.table.RecordCount(), -1);
    QCOMPARE(rig.model().rowCount(), Page);
    QCOMPARE(rig.cell(0, 1), QStringLiteral("row 1"));
    QVERIFY(rig.grid->rowAt(rig.grid->viewport()->height() - 1) < 20);

    // Paging down through the keys reaches the second page, and only that.
    while (rig.table.RecNo() < Page + 5)
        rig.key(Qt::Key_PageDown);
    QCoreApplication::processEvents();
    QVERIFY2(rig.table.fetchedRowCount() <= 3 * Page, qPrintable(QString::number(rig.table.fetchedRowCount())));
    QCOMPARE(rig.cell(rig.table.RecNo() - 1, 1), QStringLiteral("row %1").arg(rig.table.RecNo()));

    // Dragging the scroll bar to its end asks for one page more each time.
    const int before = rig.table.fetchedRowCount();
    QScrollBar *bar = rig.grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QCOMPARE(rig.table.fetchedRowCount(), before + Page);
    QCOMPARE(rig.model().rowCount(), before + Page);
    QCOMPARE(rig.cell(before + Page - 1, 1), QStringLiteral("row %1").arg(before + Page));
}

void TestGridLarge::halfReadCursorLetsOthersWrite()
{
    EngineProfile embedded;
    embedded.name = QStringLiteral("embedded");
    embedded.connectionString = QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                               "Initial Catalog=WORK_SQL;Data Source=(localdb)\\SQLEXPRESS");
    runDirect(embedded, QStringLiteral("DROP TABLE IF EXISTS gr_pages"));
    runDirect(embedded, QStringLiteral("CREATE TABLE gr_pages (id INTEGER PRIMARY KEY, v VARCHAR(20))"));
    runDirect(embedded, QStringLiteral("INSERT INTO gr_pages WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                       "FROM c WHERE x < %1) SELECT x, 'r' || x FROM c").arg(3 * Page));
    GridRig rig(embedded, QStringLiteral("gr_pages"));
    rig.table.setCursorLocation(clUseServer);
    rig.table.Open();
    QVERIFY(rig.table.canFetchMore()); // the cursor stands half-read

    // Another connection writes meanwhile, and the grid's own post goes through too.
    runDirect(embedded, QStringLiteral("INSERT INTO gr_pages VALUES (100000, 'other')"));
    runDirect(embedded, QStringLiteral("UPDATE gr_pages SET v = 'changed' WHERE id = 2"));
    QCOMPARE(scalar(embedded, QStringLiteral("SELECT COUNT(*) FROM gr_pages")).toInt(), 3 * Page + 1);
    rig.typeInto(0, 1, QStringLiteral("mine"));
    rig.key(Qt::Key_Down);
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.texts().join(u'\n')));
    QCOMPARE(scalar(embedded, QStringLiteral("SELECT v FROM gr_pages WHERE id = 1")).toString(), QStringLiteral("mine"));
    QCOMPARE(rig.cell(0, 1), QStringLiteral("mine"));
    // The rest of the pages still come from the cursor.
    rig.table.Last();
    QCOMPARE(rig.table.RecNo(), 3 * Page);
}

// PostgreSQL's server cursor reads on its own session: an insert over it
// commits at once without reading the rest, which comes from the cursor
// afterwards and keeps the new row in its place.
void TestGridLarge::insertIntoHalfReadPostgreSqlCursor()
{
    const EngineProfile e = engineNamed(QStringLiteral("postgresql"), dir_.path());
    if (!e.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(e.skipReason);
    runDirect(e, QStringLiteral("DROP TABLE IF EXISTS gr_pages"));
    runDirect(e, QStringLiteral("CREATE TABLE gr_pages (id INTEGER PRIMARY KEY, v VARCHAR(20))"));
    runDirect(e, QStringLiteral("INSERT INTO gr_pages SELECT x, 'r' || x FROM generate_series(1, %1) AS g(x)").arg(3 * Page));
    GridRig rig(e, QStringLiteral("gr_pages"));
    rig.table.setCursorLocation(clUseServer);
    rig.table.Open();
    QCOMPARE(rig.model().rowCount(), Page);
    rig.click(2, 0);
    rig.key(Qt::Key_Insert);
    QCOMPARE(rig.table.State(), dsInsert);
    QCOMPARE(rig.model().pendingRow(), 2);
    rig.typeInto(2, 0, QStringLiteral("100000"));
    rig.key(Qt::Key_Tab);
    QTest::keyClicks(rig.editor(), QStringLiteral("new"));
    rig.key(Qt::Key_Up);
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.texts().join(u'\n')));
    QCOMPARE(rig.model().rowCount(), Page + 1);
    QCOMPARE(rig.cell(2, 1), QStringLiteral("new"));
    QCOMPARE(rig.cell(3, 1), QStringLiteral("r3"));
    QCOMPARE(rig.table.RecNo(), 2);
    QCOMPARE(scalar(e, QStringLiteral("SELECT v FROM gr_pages WHERE id = 100000")).toString(), QStringLiteral("new"));
    rig.table.Last();
    QCOMPARE(rig.model().rowCount(), 3 * Page + 1);
    QCOMPARE(rig.cell(3 * Page, 1), QStringLiteral("r%1").arg(3 * Page));
    QCOMPARE(rig.cell(2, 1), QStringLiteral("new"));
}

QTEST_MAIN(TestGridLarge)
#include "test_grid_large.moc"
