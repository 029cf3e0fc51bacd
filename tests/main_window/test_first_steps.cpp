// The README's "First steps", walked through the window as written there:
// a demo table in the grid, an own query, then the connection moved to the
// PostgreSQL server the test command starts.
#include "tests/data_access/engine_fixture.h"
#include "tests/main_window/window_driver.h"

#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"

using namespace vettrel;

class TestFirstSteps : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

    // The query's SQL replaced in the editor, written back, the query opened.
    static void openOwnQuery(WindowDriver &w, const QString &sql)
    {
        w.click("ST_Query");
        w.form.Memo_SQL->setFocus();
        w.form.Memo_SQL->selectAll();
        QTest::keyClick(w.form.Memo_SQL, Qt::Key_Delete);
        w.typeIntoMemo(sql);
        w.click("But_Rec");
        w.tick();
        w.click("Led_Query");
    }

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }

    void walk()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        // 1. A demo table: its name in the ADOTable panel, then its red lamp.
        w.openTable(QStringLiteral("Nalog"));
        QVERIFY(f.ADOTable1->Active());
        // 2. The DataSource tile shows it in the grid: the data source starts on the table.
        w.click("ST_DS");
        QVERIFY(f.DBGrid1->isVisible());
        QCOMPARE(f.DBGrid1->model()->rowCount(), 8);

        // 3. Own SQL: the ADOQuery tile, the editor, "Записать запрос", the query's lamp.
        openOwnQuery(w, QStringLiteral("SELECT Name, Rate FROM Nalog WHERE Valid_From >= '2004-01-01'"));
        QVERIFY(f.ADOQuery1->Active());
        QVERIFY(f.ADOConnection1->Connected()); // the query runs on the shared connection
        // ... and in the grid: DataSet "ADOTable", then "ADOQuery".
        w.click("ST_DS");
        w.choose("RG_DS", 1);
        w.choose("RG_DS", 0);
        QCOMPARE(f.DataSource1->DataSet(), f.ADOQuery1);
        QCOMPARE(f.DBGrid1->model()->rowCount(), 5);
        QCOMPARE(f.DBGrid1->model()->columnCount(), 2);
        QVERIFY(w.dialogs.take().isEmpty());

        // 4. PostgreSQL: the ADOConnection tile, its string in the edit, the compare lamp.
        const EngineProfile pg = engineNamed(QStringLiteral("postgresql"), data_->path());
        if (!pg.skipReason.isEmpty())
            VETTREL_SKIP_MISSING_ENGINE(pg.skipReason);
        w.click("ST_Connection");
        w.type("Ed_CS", pg.connectionString);
        w.click("Led_Compare");
        QCOMPARE(f.ADOConnection1->ConnectionString(), pg.connectionString);
        QVERIFY(!f.ADOQuery1->Active()); // closed with its connection
        w.tick();
        w.click("Led_connect");
        QVERIFY(f.ADOConnection1->Connected());
        openOwnQuery(w, QStringLiteral("SELECT current_database() AS db, version() AS server"));
        QVERIFY(f.ADOQuery1->Active());
        w.click("ST_DS");
        QCOMPARE(f.DBGrid1->model()->rowCount(), 1);
        QVERIFY(f.DBGrid1->model()->index(0, 1).data().toString().startsWith("PostgreSQL"));
        QVERIFY(w.dialogs.take().isEmpty());
    }
};

QTEST_MAIN(TestFirstSteps)
#include "test_first_steps.moc"
