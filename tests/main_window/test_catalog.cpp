// The catalog window (F11) through the real window: the tables of the
// connection the user chose, read from the engine's own catalog, with
// columns, key, row identity and why a table cannot be written; it copies
// names and leaves the main window as it was.
#include "tests/main_window/pg_window.h"
#include "tests/main_window/window_driver.h"

#include "data_access/tadoconnection.h"
#include "feedback/catalog_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

using namespace vettrel;

namespace {

// Every control of the main window as a person could tell it changed.
QStringList mainWindowState(TForm1 &f)
{
    // One string per widget, so a failed comparison points at the widget that differs. A visible
    // edit at 10,20 sized 100 by 25 and holding abc ends in |1|10,20,100,25|abc after its name.
    QStringList out;
    for (QWidget *w : f.findChildren<QWidget *>()) {
        // The catalog window is a child of the form, so findChildren returns its widgets too.
        // Without this test, opening the catalog would by itself change the snapshot.
        if (w->window() != &f)
            continue;
        QString s = w->objectName() + u'|' + QString::number(w->isVisible());
        // Positions are relative to the parent widget and the form itself is not in the list, so
        // moving the whole window leaves the snapshot equal.
        const QRect g = w->geometry();
        s += QStringLiteral("|%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            s += u'|' + e->text();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            s += u'|' + m->toPlainText();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            s += u'|' + b->text() + QString::number(b->isChecked());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            s += u'|' + QString::number(c->currentIndex());
        else if (auto *p = qobject_cast<TPanel *>(w))
            s += u'|' + QString::number(p->Color().value());
        out << s;
    }
    // The last entry catches a catalog that opens or closes the shared connection while reading.
    out << QString::number(f.ADOConnection1->Connected());
    return out;
}

// The match is exact and case-sensitive, over top-level items only. It returns null when the table
// is absent, so callers verify the result before using it.
QTreeWidgetItem *tableNamed(QTreeWidget *tree, const QString &name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i);
    return nullptr;
}

// A table's columns as "name type null".
QStringList columnsOf(QTreeWidgetItem *table)
{
    // Tree order is kept, so comparing the lists checks the order of columns as well. A column
    // declared NOT NULL is expected to end in "нет".
    QStringList out;
    for (int i = 0; i < table->childCount(); ++i)
        out << table->child(i)->text(0) + u' ' + table->child(i)->text(1) + u' ' + table->child(i)->text(2);
    return out;
}

} // namespace

class TestCatalog : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

private slots:
    // QTemporaryDir removes its folder when destroyed, so the member holds it until the whole
    // suite has run.
    void initTestCase() { data_ = useFreshDataFolder(); }

    void listsTablesColumnsKeysAndRefusals_data()
    {
        // The last two columns are fragments looked for in the details text: the engine's row
        // identifier and its reason for refusing writes to a view.
        QTest::addColumn<bool>("pg");
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QStringList>("keyedColumns");
        QTest::addColumn<QString>("rowId");
        QTest::addColumn<QString>("viewRefusal");
        // The view joins two tables, which makes it unwritable in both engines without triggers.
        // The key column is expected as not nullable though its DDL says only PRIMARY KEY.
        QTest::newRow("embedded")
            << false
            << "CREATE TABLE cat_keyed (id INTEGER PRIMARY KEY, name NVARCHAR(20) NOT NULL, note VARCHAR(20));\n"
               "CREATE TABLE cat_nokey (a INT);\n"
               "CREATE VIEW cat_view AS SELECT k.id, n.a FROM cat_keyed k, cat_nokey n"
            << QStringList{"id INTEGER нет", "name NVARCHAR(20) нет", "note VARCHAR(20) да"} << "rowid"
            << "триггеры INSTEAD OF";
        // The server keeps its tables between runs, so leftovers are dropped first, the view
        // before the tables it depends on. Types are expected in the server's own spelling:
        // varchar(20) comes back as character varying(20).
        QTest::newRow("postgresql")
            << true
            << "DROP VIEW IF EXISTS cat_view; DROP TABLE IF EXISTS cat_keyed, cat_nokey;\n"
               "CREATE TABLE cat_keyed (id integer PRIMARY KEY, name text NOT NULL, note varchar(20));\n"
               "CREATE TABLE cat_nokey (a integer);\n"
               "CREATE VIEW cat_view AS SELECT k.id, n.a FROM cat_keyed k, cat_nokey n"
            << QStringList{"id integer нет", "name text нет", "note character varying(20) да"} << "ctid"
            << "PostgreSQL сам не пишет";
    }

    void listsTablesColumnsKeysAndRefusals()
    {
        QFETCH(bool, pg);
        QFETCH(QString, ddl);
        QFETCH(QStringList, keyedColumns);
        QFETCH(QString, rowId);
        QFETCH(QString, viewRefusal);
        WindowDriver w;
        TForm1 &f = w.form;
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The check for a server sits inside this branch so that the embedded row runs without
        // one. The new string must be in place before the DDL runs, or the tables would be created
        // elsewhere.
        if (pg) {
            REQUIRE_PG();
            w.click("ST_Connection");
            w.type("Ed_CS", pgString(qEnvironmentVariable("VETTREL_PG_PASSWORD")));
            w.click("Led_Compare");
        }
        w.writeText("ST_Command", ddl);
        // Running the DDL also opens ADOConnection1, the session whose tables the catalog is then
        // expected to list.
        w.click("Button1");
        QCOMPARE(w.dialogs.take(), QStringList());
        QVERIFY(f.ADOConnection1->Connected());
        w.click("ST_Table");
        // Taken after the last step that is meant to change the window, so the later comparison
        // sees only what the catalog did.
        const QStringList before = mainWindowState(f);

        f.move(0, 0); // room beside it on the test's small screen
        QTest::keyClick(&f, Qt::Key_F11);
        auto *catalog = f.findChild<CatalogWindow *>();
        QVERIFY(catalog && catalog->isVisible());
        QVERIFY(!catalog->frameGeometry().intersects(f.frameGeometry()));
        QCOMPARE(catalog->sourceBox()->currentText(), QString("ADOConnection1"));
        QTreeWidget *tree = catalog->tree();

        QTreeWidgetItem *keyed = tableNamed(tree, "cat_keyed");
        QVERIFY(keyed);
        QCOMPARE(keyed->text(1), QString("таблица"));
        QCOMPARE(columnsOf(keyed), keyedColumns);
        tree->setCurrentItem(keyed->child(1)); // a column shows its table's details
        QString details = catalog->details()->text();
        // The key serves as row identity here, so the text names id twice: as primary key and as
        // the way a row is found.
        QVERIFY2(details.contains("Первичный ключ: id.") && details.contains("по ключу (id)")
                     && details.contains("Записать в неё можно."),
                 qPrintable(details));

        QTreeWidgetItem *nokey = tableNamed(tree, "cat_nokey");
        QVERIFY(nokey);
        tree->setCurrentItem(nokey);
        details = catalog->details()->text();
        // With no key, the row is found by the engine's own identifier instead: rowid in the
        // embedded row, ctid in the PostgreSQL one.
        QVERIFY2(details.contains("Первичного ключа нет.") && details.contains("Идентификатор строки: " + rowId)
                     && details.contains("по идентификатору " + rowId),
                 qPrintable(details));

        QTreeWidgetItem *view = tableNamed(tree, "cat_view");
        QVERIFY(view);
        QCOMPARE(view->text(1), QString("представление"));
        // The view selects k.id and n.a, hence two columns.
        QCOMPARE(view->childCount(), 2);
        tree->setCurrentItem(view);
        details = catalog->details()->text();
        QVERIFY2(details.contains("Записать нельзя: представление") && details.contains(viewRefusal), qPrintable(details));

        // Names to the clipboard: a table's and a column's.
        tree->setCurrentItem(keyed);
        // The table's name goes through the keyboard shortcut and the column's through copyName(),
        // so both ways in are covered. A column yields its bare name, without table or type.
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("cat_keyed"));
        tree->setCurrentItem(keyed->child(2));
        catalog->copyName();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("note"));

        // Compared while the catalog is still open, after browsing and copying.
        QCOMPARE(mainWindowState(f), before);
        // This time the key goes to the catalog itself. Closing must only hide the window, since
        // the pointer is used again right after.
        QTest::keyClick(catalog, Qt::Key_F11);
        QVERIFY(!catalog->isVisible());
        QCOMPARE(w.dialogs.take(), QStringList());
    }

    // A dataset's own connection string is a source of its own, read on a
    // session of the window's; a string that cannot connect is said so.
    // F11 on the main window opens the catalog and closes it again, one
    // window for the whole session.
    void f11TogglesOneCatalogWindow()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The third round shows that a closed catalog comes back. The count stays at one in the
        // hidden round too, so the window is kept and reused, not created anew.
        for (const bool shown : {true, false, true}) {
            QTest::keyClick(&f, Qt::Key_F11);
            const QList<CatalogWindow *> windows = f.findChildren<CatalogWindow *>();
            QCOMPARE(windows.size(), 1);
            QCOMPARE(windows.first()->isVisible(), shown);
            // An opened catalog may take the activation, so the main window gets it back before
            // the next key press.
            f.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f));
        }
    }

    void readsADatasetsOwnConnection()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_F11);
        auto *catalog = f.findChild<CatalogWindow *>();
        QVERIFY(catalog->isVisible());
        // The table carries the embedded default's string at start; the
        // shared connection stays closed.
        const int own = catalog->sourceBox()->findText("ADOTable1 (своя строка подключения)");
        // findText gives -1 when no entry has this text.
        QVERIFY(own >= 0);
        catalog->sourceBox()->setCurrentIndex(own);
        catalog->refresh();
        QVERIFY(tableNamed(catalog->tree(), "Nalog"));
        QCOMPARE(columnsOf(tableNamed(catalog->tree(), "Nalog")).first(), QString("Nalog_ID INTEGER нет"));
        // Reading through the table's own string must not open the shared connection as a side
        // effect.
        QVERIFY(!f.ADOConnection1->Connected());

        // Nothing is expected to listen on this local port, so connecting fails without a real
        // server. The password is distinctive enough to be searched for in the message.
        f.ADOConnection1->setConnectionString("Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=x;User ID=u;Password=Secret-77");
        catalog->sourceBox()->setCurrentIndex(0);
        catalog->refresh();
        // The tables listed from the previous source must be gone, or they would pass for those of
        // the failed one.
        QCOMPARE(catalog->tree()->topLevelItemCount(), 0);
        QVERIFY2(catalog->status()->text().startsWith("Каталог ADOConnection1 не прочитан: "), qPrintable(catalog->status()->text()));
        // The status carries the reason for the failure, which must not repeat the password from
        // the connection string.
        QVERIFY(!catalog->status()->text().contains("Secret-77"));
        // The failure is told in the status text alone, with no dialog.
        QCOMPARE(w.dialogs.take(), QStringList());
    }
};

QTEST_MAIN(TestCatalog)
#include "test_catalog.moc"
