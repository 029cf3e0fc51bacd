/*
 * Makes small tables on a given engine and drives a real data grid over them with simulated clicks
 * and keys. The tables must exist before a rig's dataset is opened; the rig joins dataset, source
 * and grid in a shown window but leaves the dataset closed for the test to open. Messages go to
 * the rig's scripted dialogs, installed for as long as the rig lives. Values are read back on a
 * session apart from the grid's, so a test sees what is stored and not the grid's own copy.
 */
#include "tests/data_controls/grid_fixture.h"
#include "data_access/providers/open_session.h"

#include "app/failure_report.h"
#include "controls/event_guard.h"
#include "data_controls/tdbgriddelegate.h"
#include "data_access/errors.h"
#include "data_access/providers/session.h"
#include "data_access/tfield.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace vettrel;

TMsgDlgBtn ScriptedDialogs::show(const MessageRequest &request)
{
    shown << request;
    // With no answer left the message is still recorded and gets OK, so an unscripted box does not
    // stop a test.
    if (answers.empty())
        return TMsgDlgBtn::mbOK;
    const TMsgDlgBtn b = answers.front();
    answers.pop_front();
    return b;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const MessageRequest &r : shown)
        out << r.text;
    return out;
}

void createGridTables(const EngineProfile &engine)
{
    const QStringList statements{
        QStringLiteral("DROP TABLE IF EXISTS gr_notes"),
        QStringLiteral("DROP TABLE IF EXISTS gr_items"),
        QStringLiteral("CREATE TABLE gr_items (id INTEGER PRIMARY KEY, name VARCHAR(100) NOT NULL, "
                       "amount DECIMAL(18,2), qty INTEGER, born DATE)"),
        QStringLiteral("INSERT INTO gr_items VALUES (1, 'alpha', 1234.50, 10, '2024-03-01'), "
                       "(2, 'beta', 0.05, 20, NULL), (3, '', NULL, 30, NULL), (4, 'delta', -7.25, NULL, NULL), "
                       "(5, 'Альфа', 99.99, 50, NULL)"),
        QStringLiteral("CREATE TABLE gr_notes (id INTEGER PRIMARY KEY, item_id INTEGER, note VARCHAR(40))"),
        QStringLiteral("INSERT INTO gr_notes VALUES (1, 1, 'first'), (2, 2, 'second')"),
    };
    for (const QString &sql : statements)
        runDirect(engine, sql);
}

QVariant scalar(const EngineProfile &engine, const QString &sql)
{
    auto session = openSession(engine.connectionString, cmUnknown, std::nullopt);
    QVariant v;
    {
        // The query lives in its own block so that it is destroyed before the session closes; Qt
        // wants no query left on a connection being closed.
        QSqlQuery q = session->newQuery(true, true);
        if (!q.exec(sql) || !q.next())
            throw EOleException(q.lastError().text());
        v = q.value(0);
    }
    session->close();
    return v;
}

GridRig::GridRig(const EngineProfile &engine, const QString &tableName)
{
    table.setName(QStringLiteral("ADOTable1"));
    query.setName(QStringLiteral("ADOQuery1"));
    source.setName(QStringLiteral("DataSource1"));
    table.setConnectionString(engine.connectionString);
    table.setTableName(tableName);
    query.setConnectionString(engine.connectionString);
    source.setDataSet(&table);
    setMessageDialogs(&dialogs);
    setFailureHandler(showDefaultFailure);

    window.resize(760, 240);
    grid = new TDBGrid(&window);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setGeometry(8, 8, 742, 168);
    grid->setDataSource(&source);
    other = new QLineEdit(&window);
    other->setGeometry(8, 190, 200, 21);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("window not exposed");
    QApplication::setActiveWindow(&window);
    grid->setFocus();
}

GridRig::~GridRig()
{
    // The dialogs object is a member of the rig, so the pointer installed in the constructor is
    // cleared here, before the members are destroyed.
    setFailureHandler(nullptr);
    setMessageDialogs(nullptr);
}

QString GridRig::cell(int row, int column) const
{
    TDBGridDelegate shown(grid);
    return shown.displayText(model().data(model().index(row, column)), QLocale());
}

void GridRig::click(int row, int column)
{
    const QModelIndex index = model().index(row, column);
    // The rectangle of a cell scrolled out of view lies outside the viewport, and the click would
    // miss it.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void GridRig::typeInto(int row, int column, const QString &text)
{
    click(row, column);
    if (text.isEmpty())
        return;
    // toLatin1 gives 0 for a character outside Latin-1. For "zeta" the z goes to the grid and
    // "eta" to the editor; for a Cyrillic text an x opens the editor, is cleared, and the whole
    // text follows. If no editor opens, the rest is not typed.
    QTest::keyClick(grid, text.at(0).toLatin1() ? text.at(0).toLatin1() : 'x');
    if (QLineEdit *e = editor()) {
        if (!text.at(0).toLatin1()) // a key QTest cannot name: type the text whole
            e->clear();
        QTest::keyClicks(e, text.at(0).toLatin1() ? text.mid(1) : text);
    }
}

void GridRig::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = editor() ? static_cast<QWidget *>(editor()) : grid;
    QTest::keyClick(target, k, modifiers);
}

QLineEdit *GridRig::editor() const
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != other
        ? qobject_cast<QLineEdit *>(QApplication::focusWidget()) : nullptr;
}
