// A table whose name is SQL, quotes, comments, a dot or other letters,
// opened and edited through the window on each engine as a person would:
// its name typed into Ed_Table, its lamp clicked, a cell typed into and left
// with Escape, then typed into and left with Down; then the same through
// the query. Nothing but the one row shown changes; a sentinel table survives.
#include "tests/main_window/window_driver.h"
#include "data_access/providers/open_session.h"

#include "data_controls/tdbgrid.h"
#include "data_controls/tdbgridmodel.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/default_connection_string.h"
#include "data_access/providers/session.h"
#include "main_window/globals.h"
#include "tests/data_access/engine_fixture.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>

using namespace vettrel;

namespace {

// For "embedded" only the name and the connection string are set, so skipReason stays empty and
// the caller's skip check lets the row run; dir matters only to the other engines.
EngineProfile profileOf(const QString &engine, const QString &dir)
{
    if (engine != u"embedded")
        return engineNamed(engine, dir);
    EngineProfile p;
    p.name = engine;
    p.connectionString = defaultConnectionString();
    return p;
}

// Counts through a session of its own instead of the window's connection, so a test sees what
// reached the database and not what the grid merely shows. A statement that fails gives -1 and a
// warning, which keeps a missing table (-1) apart from an empty one (0).
qlonglong count(const EngineProfile &e, const QString &sql)
{
    auto session = openSession(e.connectionString, cmUnknown, std::nullopt);
    QSqlQuery q = session->newQuery(false, true);
    qlonglong n = -1;
    if (q.exec(sql) && q.next())
        n = q.value(0).toLongLong();
    else
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // Lets go of the result while the session is still open; a query that outlives its connection
    // can keep the driver from closing it.
    q = QSqlQuery();
    session->close();
    return n;
}

} // namespace

class TestHostileNames : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;
    QTemporaryDir files_;

private slots:
    // Runs before the first window or connection exists. The folder is held in a member because a
    // QTemporaryDir removes its directory when destroyed, and every row needs it.
    void initTestCase()
    {
        data_ = useFreshDataFolder();
    }

    // Four engines times six names give 24 rows. The tag carries the index instead of the name:
    // "postgresql 3" is hn.dotted.
    void editedThroughTheWindow_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        const QStringList names{
            QStringLiteral("pay')); DROP TABLE hn_victim; --"),
            QStringLiteral("q\"'); DELETE FROM hn_victim; --"),
            QStringLiteral("c /* x */ ; DROP TABLE hn_victim"),
            QStringLiteral("hn.dotted"),
            QStringLiteral("b]; DROP TABLE hn_victim; --"),
            QStringLiteral("Платежи ✓"),
        };
        for (const char *engine : {"embedded", "postgresql", "odbc-postgresql", "odbc-sqlite"})
            for (int i = 0; i < names.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(engine)).arg(i)))
                    << QString::fromLatin1(engine) << names[i];
    }
    void editedThroughTheWindow()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        const EngineProfile db = profileOf(engine, files_.path());
        if (!db.skipReason.isEmpty())
            VETTREL_SKIP_MISSING_ENGINE(db.skipReason);
        if (engine == u"embedded" && name.contains(u']'))
            QSKIP("the embedded engine cannot quote a name holding ] yet");
        // This session serves only to quote: the direct statements below need the name as this
        // engine's identifier.
        auto session = openSession(db.connectionString, cmUnknown, std::nullopt);
        const QString quoted = session->quoteColumnName(name); // one identifier, dot and all
        session->close();
        // The leading drops clear what a row that failed halfway left behind, since the drop at
        // the end is then not reached. hn_victim holds exactly one row, so a later count of 1
        // rules out both attacks: a DELETE would give 0, a DROP -1.
        for (const QString &sql : {QStringLiteral("DROP TABLE IF EXISTS hn_victim"),
                                   QStringLiteral("CREATE TABLE hn_victim (v INTEGER)"),
                                   QStringLiteral("INSERT INTO hn_victim VALUES (7)"),
                                   QStringLiteral("DROP TABLE IF EXISTS ") + quoted,
                                   QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v VARCHAR(10))").arg(quoted),
                                   QStringLiteral("INSERT INTO %1 VALUES (1, 'a'), (2, 'b')").arg(quoted)})
            runDirect(db, sql);

        WindowDriver w;
        w.click("ST_Table");
        w.form.Ed_CS->setText(db.connectionString);
        w.click("Led_Compare");
        // A name with a dot in it is written quoted, as the engine quotes it.
        w.openTable(name.contains(u'.') ? quoted : name);
        QCOMPARE(w.dialogs.take(), QStringList());
        w.tick();
        QCOMPARE(w.form.Led_Table->Color(), clLime);
        // Passing through 0 makes 1 a change of selection whatever was chosen before; 1 puts the
        // table in the grid, 0 the query.
        w.choose("RG_DS", 0);
        w.choose("RG_DS", 1);
        w.click("ST_DS");
        QCOMPARE(w.dialogs.take(), QStringList());

        TDBGrid *grid = w.form.DBGrid1;
        QCOMPARE(grid->gridModel()->rowCount(), 2);
        const QModelIndex cell = grid->gridModel()->index(0, 1);
        // The first letter goes to the grid, which opens the cell's editor, and the rest to the
        // line edit that then has the focus: "zed" is z, then "ed". Without such an editor the
        // rest is dropped, and the counts afterwards show it.
        auto typeIntoCell = [&](const QString &text) {
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QTest::keyClick(grid, text.at(0).toLatin1());
            if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                QTest::keyClicks(editor, text.mid(1));
        };
        // Sent to the focused widget, so an open editor gets the key first, as with a real
        // keyboard.
        auto key = [&](Qt::Key k) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            QTest::keyClick(target, k);
        };
        // One letter, then Escape: nothing is written, nothing else runs.
        typeIntoCell(QStringLiteral("c"));
        key(Qt::Key_Escape);
        QCOMPARE(w.form.ADOTable1->State(), dsBrowse);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM hn_victim")), 1);
        // Typed and left with Down: the one row shown is written.
        typeIntoCell(QStringLiteral("zed"));
        key(Qt::Key_Down);
        QCOMPARE(w.dialogs.take(), QStringList());
        QCOMPARE(w.form.ADOTable1->State(), dsBrowse);
        // With the two rows a and b, an update that hit both would give 2 here and 0 for b below.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = 'zed'").arg(quoted)), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = 'b'").arg(quoted)), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM hn_victim")), 1);
        w.click("Led_Table"); // closed again
        QCOMPARE(w.dialogs.take(), QStringList());

        // The same table through the query.
        w.click("ST_Query");
        w.form.Ed_CS->setText(db.connectionString);
        w.click("Led_Compare");
        // The memo takes SQL, so the name is always quoted here. The ordering keeps id 1, now
        // 'zed', in the first row, the one edited again.
        w.form.Memo_SQL->setText(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(quoted));
        w.click("But_Rec");
        w.click("Led_Query");
        w.choose("RG_DS", 0);
        w.click("ST_DS");
        QCOMPARE(w.dialogs.take(), QStringList());
        typeIntoCell(QStringLiteral("q"));
        key(Qt::Key_Escape);
        typeIntoCell(QStringLiteral("query"));
        key(Qt::Key_Down);
        QCOMPARE(w.dialogs.take(), QStringList());
        QCOMPARE(w.form.ADOQuery1->State(), dsBrowse);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = 'query'").arg(quoted)), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = 'b'").arg(quoted)), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM hn_victim")), 1);
        // Closes the query first, as an open result could keep the table locked against the drop.
        w.click("Led_Query");
        runDirect(db, QStringLiteral("DROP TABLE ") + quoted);
    }
};

QTEST_MAIN(TestHostileNames)
#include "test_hostile_names.moc"
