// The five data-access components against every engine of the suite.
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "data_access/decimal.h"
#include "data_access/default_connection_string.h"
#include "data_access/errors.h"
#include "tests/data_access/engine_fixture.h"
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>

using namespace vettrel;

namespace {
// The message of the failure `f` raises, checked to be of class E.
template <class E, class F>
QString thrown(F &&f)
{
    // The result is the message or a marker in angle brackets. Many tests therefore check only
    // that it does not start with '<', which means that class E was raised, whatever words the
    // engine chose. E is caught first because it derives from Exception in these tests.
    try {
        f();
    } catch (const E &e) {
        return e.message();
    } catch (const Exception &e) {
        return QStringLiteral("<wrong class> ") + e.message();
    }
    return QStringLiteral("<nothing thrown>");
}

// The dataset puts its name before this text, so the tests compare with "ADOTable1: " or
// "ADOQuery1: " in front; the connection's refusal below carries no name.
const QString OpenDataSet = QStringLiteral("Cannot perform this operation on an open dataset");
const QString NotWhileOpen = QStringLiteral("Operation is not allowed when the object is open.");
// Expected both from Post and from Delete when no stored row matches the one that was read.
const QString LostRow =
    QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.");

// The component set as the window configures it.
struct Components {
    // Members are destroyed in reverse order, so the data source goes before the table it is bound
    // to, and the datasets and the command go before the connection they are linked to.
    TADOConnection connection;
    TADOCommand command;
    TADOQuery query;
    TADOTable table;
    TDataSource source;

    Components()
    {
        // The names matter beyond looks: they begin the error messages the tests compare, such as
        // "ADOQuery1: Missing SQL property", and the login prompt is asked with one.
        connection.setName(QStringLiteral("ADOConnection1"));
        command.setName(QStringLiteral("ADOCommand1"));
        query.setName(QStringLiteral("ADOQuery1"));
        table.setName(QStringLiteral("ADOTable1"));
        source.setName(QStringLiteral("DataSource1"));
        command.setConnection(&connection);
        query.setConnection(&connection);
        // The table is bound to the data source but not linked to the connection; it starts out on
        // a connection string of its own.
        source.setDataSet(&table);
    }
    explicit Components(const EngineProfile &engine) : Components()
    {
        // Only the shared connection gets the engine, and command and query follow through their
        // links. The table keeps its default string until a test gives it another, as openTable
        // does.
        connection.setConnectionString(engine.connectionString);
    }
};

// The query opened on da_items by id with `columns`.
void openItems(TADOQuery &query, const QString &columns = QStringLiteral("id, name"))
{
    // Ordering by id ties row numbers to ids: RecNo 3 is id 3, and the zero-based rowValue(4, 0)
    // is id 5.
    query.setSQLText(QStringLiteral("SELECT %1 FROM da_items ORDER BY id").arg(columns));
    query.Open();
}

// The query opened on da_items (id, name, qty) under `filter`.
void openFilteredItems(TADOQuery &query, const QString &filter)
{
    // Both properties are set while the query is closed, so they take effect in the Open inside
    // openItems.
    query.setFilter(filter);
    query.setFiltered(true);
    openItems(query, QStringLiteral("id, name, qty"));
}

// The table `name` opened on the engine's own connection string.
void openTable(Components &c, const EngineProfile &engine, const QString &name)
{
    // Its own string gives the table a private connection, so a test using this leaves
    // c.connection as it was.
    c.table.setConnectionString(engine.connectionString);
    c.table.setTableName(name);
    c.table.Open();
}

// What a fresh query on the engine reads for one text.
QVariant scalar(const EngineProfile &engine, const QString &sql)
{
    // The separate query and connection make this a witness: it sees what the database holds, not
    // what the dataset under test has in its buffers. Without a row the result is an invalid
    // QVariant, which toInt turns into 0.
    TADOQuery q;
    q.setName(QStringLiteral("Probe"));
    q.setConnectionString(engine.connectionString);
    q.setSQLText(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}
}

class TestComponents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this after each test function and, for those with data, after each of their
    // rows.
    void cleanup();

    void initialValues();
    void linkRule();
    void defaultsOpenOnTheEmbeddedEngine();

    // QtTest calls the slot with the _data suffix first and then the test once for each row it
    // added, so each engine passes or fails on its own.
    void emptyTextIsRefused_data() { addEngineRows(); }
    void emptyTextIsRefused();
    void textWithoutRowsIsRunThenRefused_data() { addEngineRows(); }
    void textWithoutRowsIsRunThenRefused();
    void databaseRefusalsCarryItsText_data() { addEngineRows(); }
    void databaseRefusalsCarryItsText();
    void execSqlLeavesActiveAlone_data() { addEngineRows(); }
    void execSqlLeavesActiveAlone();
    void openConnectionRefusesNewStringOrMode_data() { addEngineRows(); }
    void openConnectionRefusesNewStringOrMode();
    void openDataSetRefusesNewProperties_data() { addEngineRows(); }
    void openDataSetRefusesNewProperties();
    void openOwnStringDataSetMayBeLinked_data() { addEngineRows(); }
    void openOwnStringDataSetMayBeLinked();
    void linkedOpenQueryRefusesOwnString_data() { addEngineRows(); }
    void linkedOpenQueryRefusesOwnString();
    void tableDirect_data() { addEngineRows(); }
    void tableDirect();
    void navigationMovesTheCurrentRow_data() { addEngineRows(); }
    void navigationMovesTheCurrentRow();
    void cellsByIndexLeaveTheCurrentRow_data() { addEngineRows(); }
    void cellsByIndexLeaveTheCurrentRow();
    void unknownFieldNameIsRefused_data() { addEngineRows(); }
    void unknownFieldNameIsRefused();
    void stateAndFieldRefusals_data() { addEngineRows(); }
    void stateAndFieldRefusals();
    void emptyResultHasNoCurrentRow_data() { addEngineRows(); }
    void emptyResultHasNoCurrentRow();
    void clientCursorFetchesEveryRowAtOpen_data() { addEngineRows(); }
    void clientCursorFetchesEveryRowAtOpen();
    void serverCursorFetchesPageByPage_data() { addEngineRows(); }
    void serverCursorFetchesPageByPage();
    void otherStatementsLeaveAHalfReadStreamWhole_data() { addEngineRows(); }
    void otherStatementsLeaveAHalfReadStreamWhole();
    void hugeResultOpensAfterItsFirstPage_data() { addEngineRows(); }
    void hugeResultOpensAfterItsFirstPage();
    void failureWhileReadingOnIsNotTheEnd_data() { addEngineRows(); }
    void failureWhileReadingOnIsNotTheEnd();
    void filterSetWhileInactiveAppliesAtOpen_data() { addEngineRows(); }
    void filterSetWhileInactiveAppliesAtOpen();
    void filterChangedWhileOpenRefilters_data() { addEngineRows(); }
    void filterChangedWhileOpenRefilters();
    void rejectedFilterKeepsTheOldOne_data() { addEngineRows(); }
    void rejectedFilterKeepsTheOldOne();
    void emptyFilterLetsAllRowsThrough_data() { addEngineRows(); }
    void emptyFilterLetsAllRowsThrough();
    void rejectedFilterLeavesFilteredOff_data() { addEngineRows(); }
    void rejectedFilterLeavesFilteredOff();
    void serverCursorFiltersRowsAsTheyArrive_data() { addEngineRows(); }
    void serverCursorFiltersRowsAsTheyArrive();
    void filtersOnStoredCells_data() { addEngineRows(); }
    void filtersOnStoredCells();
    void decimalColumnsReadAsExactDecimals_data() { addEngineRows(); }
    void decimalColumnsReadAsExactDecimals();
    void enableBCDOffReadsDecimalsAsFloats_data() { addEngineRows(); }
    void enableBCDOffReadsDecimalsAsFloats();
    void exactDecimalKeepsEveryDigit_data() { addEngineRows(); }
    void exactDecimalKeepsEveryDigit();
    void decimalsBeyond38Digits_data() { addEngineRows(); }
    void decimalsBeyond38Digits();
    void emptyIsNotNull_data() { addEngineRows(); }
    void emptyIsNotNull();
    void queryParameters_data() { addEngineRows(); }
    void queryParameters();
    void preparedQueryReopensWithNewValues_data() { addEngineRows(); }
    void preparedQueryReopensWithNewValues();
    void commandParametersNeverBecomeSql_data() { addEngineRows(); }
    void commandParametersNeverBecomeSql();
    void readOnlyMode_data() { addEngineRows(); }
    void readOnlyMode();
    void loginPrompt_data() { addEngineRows(); }
    void loginPrompt();
    void keepConnectionOff_data() { addEngineRows(); }
    void keepConnectionOff();
    void passwordNeverShown_data() { addEngineRows(); }
    void passwordNeverShown();
    void postWritesAValueThatLooksLikeSqlAsText_data() { addEngineRows(); }
    void postWritesAValueThatLooksLikeSqlAsText();
    void appendWritesANewRowAtTheEnd_data() { addEngineRows(); }
    void appendWritesANewRowAtTheEnd();
    void deleteRemovesTheCurrentRow_data() { addEngineRows(); }
    void deleteRemovesTheCurrentRow();
    void fieldWritesRefusedWhenNotEditing_data() { addEngineRows(); }
    void fieldWritesRefusedWhenNotEditing();
    void keylessRowIsFoundByItsValues_data() { addEngineRows(); }
    void keylessRowIsFoundByItsValues();
    void queryOnOneTableIsEditableAJoinIsNot_data() { addEngineRows(); }
    void queryOnOneTableIsEditableAJoinIsNot();
    void quotedColumnNameIsAColumnOfItsOwn_data() { addEngineRows(); }
    void quotedColumnNameIsAColumnOfItsOwn();
    void refusedPostKeepsTheEditedValues_data() { addEngineRows(); }
    // This one is defined below, because its rows pair the engines with the ways of leaving a new
    // row.
    void untouchedNewRowIsDropped_data();
    void untouchedNewRowIsDropped();
    void newRowWithAValueIsPosted_data() { addEngineRows(); }
    void newRowWithAValueIsPosted();
    void driverColumnNames_data() { addEngineRows(); }
    void driverColumnNames();
    void refusedPostKeepsTheEditedValues();
    void vanishedRowIsNotWritten_data() { addEngineRows(); }
    void vanishedRowIsNotWritten();
    void duplicateKeyKeepsTheNewRow_data() { addEngineRows(); }
    void duplicateKeyKeepsTheNewRow();
    void dataSource_data() { addEngineRows(); }
    void dataSource();
    void statusReadsWhileServerStopped();
    void sqliteNumbersInDecimalColumns();

private:
    QTemporaryDir dir_;
    // Handed to the library by address in initTestCase, so it has to live as long as connections
    // are opened. While its answer is unset, a prompt counts as cancelled.
    ScriptedLoginPrompter prompter_;
};

void TestComponents::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The embedded instance keeps its catalogs here, not in the user's folder.
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    setLoginPrompter(&prompter_);
}

void TestComponents::cleanup()
{
    // The prompter is shared by the rows. An answer left over from one engine would let the next
    // one log in where loginPrompt expects a cancel first, and old entries would spoil its counts.
    prompter_.answer.reset();
    prompter_.askedFor.clear();
}

void TestComponents::initialValues()
{
    Components c;
    // Spelled out here instead of taken from defaultConnectionString, so that the function and the
    // components are both held against a fixed text.
    const QString cs = QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                      "Initial Catalog=WORK_SQL;Data Source=" VETTREL_SQLSERVER_HOST "\\SQLEXPRESS");
    QCOMPARE(defaultConnectionString(), cs);
    QCOMPARE(c.connection.ConnectionString(), cs);
    QCOMPARE(c.connection.Provider(), QStringLiteral("SQLOLEDB.1"));
    QVERIFY(!c.connection.Connected());
    QVERIFY(!c.connection.LoginPrompt());
    QVERIFY(c.connection.KeepConnection());
    QCOMPARE(c.connection.CursorLocation(), clUseClient);
    QCOMPARE(c.connection.Mode(), cmShareExclusive);

    QCOMPARE(c.command.Connection(), &c.connection);
    QCOMPARE(c.command.ConnectionString(), QString());
    QCOMPARE(c.command.CommandText(), QStringLiteral("select * from Nalog"));
    QVERIFY(c.command.ParamCheck());
    QVERIFY(!c.command.Prepared());

    QCOMPARE(c.query.Connection(), &c.connection);
    // The default text is two lines, the second one empty. SQLText ends each line with CR LF,
    // which gives the two line ends in the next check.
    QCOMPARE(c.query.SQL(), QStringList({QStringLiteral("Select * From GLSGrafic"), QString()}));
    QCOMPARE(c.query.SQLText(), QStringLiteral("Select * From GLSGrafic\r\n\r\n"));
    QCOMPARE(c.query.CursorType(), ctKeyset);

    // The one component that starts unlinked: no connection, but a copy of the default string.
    QCOMPARE(c.table.Connection(), nullptr);
    QCOMPARE(c.table.ConnectionString(), cs);
    QCOMPARE(c.table.TableName(), QStringLiteral("Fin_REESTR"));
    QVERIFY(!c.table.TableDirect());
    QCOMPARE(c.table.CursorType(), ctStatic);
    // The casts give the list one element type; without them the two pointer types differ and the
    // loop would not compile.
    for (TCustomADODataSet *d : {static_cast<TCustomADODataSet *>(&c.query), static_cast<TCustomADODataSet *>(&c.table)}) {
        QVERIFY(!d->Active());
        QCOMPARE(d->State(), dsInactive);
        QCOMPARE(d->CursorLocation(), clUseClient);
        QVERIFY(d->AutoCalcFields());
        QVERIFY(d->EnableBCD());
        QVERIFY(!d->Filtered());
        QCOMPARE(d->Filter(), QString());
    }
    QVERIFY(c.query.ParamCheck());
    QVERIFY(!c.query.Prepared());
    QCOMPARE(c.source.DataSet(), &c.table);
    QVERIFY(c.source.Enabled());
    QVERIFY(c.source.AutoEdit());
}

void TestComponents::linkRule()
{
    // No engine is needed here: the strings are only stored, and the opens below fail before
    // anything is connected.
    Components c;
    // The empty text on a linked component changes nothing.
    c.command.setConnectionString(QString());
    // Still linked, since the empty text is no string of its own that could take the link's place.
    QCOMPARE(c.command.Connection(), &c.connection);
    // Any other text makes it own string and drops the connection.
    c.command.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=x"));
    QCOMPARE(c.command.Connection(), nullptr);
    QCOMPARE(c.command.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=x"));
    // The empty text on an own-string component leaves it unlinked.
    c.command.setConnectionString(QString());
    QCOMPARE(c.command.Connection(), nullptr);
    QCOMPARE(c.command.ConnectionString(), QString());
    // The table starts with an own string; the empty text leaves it unlinked.
    c.table.setConnectionString(QString());
    QCOMPARE(c.table.Connection(), nullptr);
    // With neither a link nor a string there is nothing to connect with, and this message carries
    // no component name.
    QCOMPARE(thrown<EDatabaseError>([&] { c.table.Open(); }), QStringLiteral("Missing Connection or ConnectionString"));
    // Only assigning Connection links again, and empties the own string.
    c.table.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=x"));
    // Link and own string exclude each other: setting the link empties the string, just as setting
    // a string dropped the link above.
    c.table.setConnection(&c.connection);
    QCOMPARE(c.table.ConnectionString(), QString());
    QCOMPARE(c.table.Connection(), &c.connection);
    c.table.setConnection(nullptr);
    QCOMPARE(c.table.Connection(), nullptr);
    // Unlinked: opening and running fail before any text is looked at.
    c.table.setTableName(QString());
    // The table name is empty as well, yet the missing connection is what gets reported.
    // emptyTextIsRefused shows the other half, where a connection is there and the empty name is
    // the complaint.
    QCOMPARE(thrown<EDatabaseError>([&] { c.table.Open(); }), QStringLiteral("Missing Connection or ConnectionString"));
    QCOMPARE(thrown<EDatabaseError>([&] { c.command.Execute(); }), QStringLiteral("Missing Connection or ConnectionString"));
    c.query.setConnection(nullptr);
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.ExecSQL(); }), QStringLiteral("Missing Connection or ConnectionString"));
    QVERIFY(!c.table.Active());
}

void TestComponents::defaultsOpenOnTheEmbeddedEngine()
{
    Components c;
    // Nothing has been configured, so this shows that the initial values are usable as they stand,
    // from connection to query, table and command.
    c.connection.Open();
    QVERIFY(c.connection.Connected());
    c.query.Open();
    QVERIFY(c.query.Active());
    QVERIFY(c.query.FieldCount() > 0);
    c.table.Open(); // on its own private connection
    QVERIFY(c.table.Active());
    QVERIFY(c.table.RecordCount() > 0);
    // The default command text is a SELECT, and -1 stands for having no count of changed rows.
    QCOMPARE(c.command.Execute(), -1); // the row set is released unread

    // The work area's start text copies a table of another catalog: it runs, then yields no rows.
    c.query.setSQLText(QStringLiteral("SELECT * INTO DUBL_contract FROM ALARM..[ALARM_contract]\r\n"));
    // The refusal comes after the statement has run: the count below finds the copied table and
    // rows in it.
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.Open(); }),
             QStringLiteral("ADOQuery1: CommandText does not return a result set"));
    QVERIFY(!c.query.Active());
    c.query.setSQLText(QStringLiteral("select count(*) from DUBL_contract"));
    c.query.Open();
    QVERIFY(c.query.Fields(0).Value().toInt() > 0);
}

// An empty text opens the shared connection first, which stays open.
void TestComponents::emptyTextIsRefused()
{
    USE_ENGINE(db);
    Components c(db);
    c.command.setCommandText(QString());
    QCOMPARE(thrown<EDatabaseError>([&] { c.command.Execute(); }), QStringLiteral("ADOCommand1: Missing CommandText property"));
    // This order is the rule: connecting comes first and the look at the text second, so the
    // failed Execute has still opened the connection.
    QVERIFY(c.connection.Connected());
    c.query.setSQLText(QString());
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.Open(); }), QStringLiteral("ADOQuery1: Missing SQL property"));
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.ExecSQL(); }), QStringLiteral("ADOQuery1: Missing SQL property"));
    // Given a string of its own, the table gets past the connection check and comes to the missing
    // name.
    c.table.setConnectionString(db.connectionString);
    c.table.setTableName(QString());
    QCOMPARE(thrown<EDatabaseError>([&] { c.table.Open(); }), QStringLiteral("ADOTable1: Missing TableName property"));
}

void TestComponents::textWithoutRowsIsRunThenRefused()
{
    USE_ENGINE(db);
    Components c(db);
    // Whether a text returns rows is known only once it has run, so Open on an UPDATE changes the
    // data and then fails. The 11 read back at the end proves the change stayed.
    c.query.setSQLText(QStringLiteral("UPDATE da_items SET qty = 11 WHERE id = 1"));
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.Open(); }),
             QStringLiteral("ADOQuery1: CommandText does not return a result set"));
    QVERIFY(!c.query.Active());
    QCOMPARE(scalar(db, QStringLiteral("SELECT qty FROM da_items WHERE id = 1")).toInt(), 11);
}

void TestComponents::databaseRefusalsCarryItsText()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("SELECT * FROM da_no_such_table"));
    const QString refused = thrown<EOleException>([&] { c.query.Open(); });
    // Each engine words its refusal differently; what they share is the name of the missing table,
    // which must reach the user.
    QVERIFY2(refused.contains(QStringLiteral("da_no_such_table")), qPrintable(refused));
    QVERIFY(!c.query.Active());
    c.command.setCommandText(QStringLiteral("SELEC 1"));
    QVERIFY(!thrown<EOleException>([&] { c.command.Execute(); }).startsWith(u'<'));
}

void TestComponents::execSqlLeavesActiveAlone()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("UPDATE da_items SET qty = 0 WHERE id <= 2"));
    // The result is the number of changed rows, ids 1 and 2, and running a text this way does not
    // make the query active.
    QCOMPARE(c.query.ExecSQL(), 2);
    QVERIFY(!c.query.Active());
}

// The provider refuses a new string or mode on an open connection.
void TestComponents::openConnectionRefusesNewStringOrMode()
{
    USE_ENGINE(db);
    Components c(db);
    c.connection.Open();
    QCOMPARE(thrown<EOleException>([&] { c.connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=y")); }),
             NotWhileOpen);
    QCOMPARE(thrown<EOleException>([&] { c.connection.setMode(cmRead); }), NotWhileOpen);
    // The refused assignment must leave the old value in place.
    QCOMPARE(c.connection.Mode(), cmShareExclusive);
    // What an open connection reads back may lack the password, as passwordNeverShown checks, and
    // it still has to count as unchanged here.
    c.connection.setConnectionString(c.connection.ConnectionString()); // the same text changes nothing
}

void TestComponents::openDataSetRefusesNewProperties()
{
    USE_ENGINE(db);
    Components c(db);
    openTable(c, db, QStringLiteral("da_items"));
    // The four setters share one refusal, and the checks after them make sure that none changed
    // its property or closed the table.
    const QString refusal = QStringLiteral("ADOTable1: ") + OpenDataSet;
    QCOMPARE(thrown<EDatabaseError>([&] { c.table.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=z")); }), refusal);
    QCOMPARE(thrown<EDatabaseError>([&] { c.table.setTableName(QStringLiteral("da_big")); }), refusal);
    QCOMPARE(thrown<EDatabaseError>([&] { c.table.setCursorLocation(clUseServer); }), refusal);
    QCOMPARE(thrown<EDatabaseError>([&] { c.table.setTableDirect(true); }), refusal);
    QCOMPARE(c.table.ConnectionString(), db.connectionString);
    QCOMPARE(c.table.TableName(), QStringLiteral("da_items"));
    QCOMPARE(c.table.CursorLocation(), clUseClient);
    QVERIFY(!c.table.TableDirect());
    QVERIFY(c.table.Active());
    // The rows are still there too, so a refused setter has not disturbed the open result.
    QCOMPARE(c.table.RecordCount(), 5);
    // The same values are accepted silently.
    c.table.setConnectionString(db.connectionString);
    c.table.setTableName(QStringLiteral("da_items"));
}

// Linking an open own-string dataset is accepted; it stays open.
void TestComponents::openOwnStringDataSetMayBeLinked()
{
    USE_ENGINE(db);
    Components c(db);
    openTable(c, db, QStringLiteral("da_items"));
    c.table.setConnection(&c.connection);
    QVERIFY(c.table.Active());
    // The link empties the own string even on an open table, while the rows already read stay.
    QCOMPARE(c.table.ConnectionString(), QString());
    QCOMPARE(c.table.RecordCount(), 5);
    c.table.Close();
    // The table went on with its private connection until it was closed; only this new Open uses
    // the link, which is why the shared connection is now connected.
    c.table.Open(); // now on the shared connection
    QVERIFY(c.connection.Connected());
}

// Linked and open: an own string is refused and the link stays; the empty
// one changes nothing. The query closes on every write of its text, the
// same text included.
void TestComponents::linkedOpenQueryRefusesOwnString()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items"));
    c.query.Open();
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.setConnectionString(db.connectionString); }),
             QStringLiteral("ADOQuery1: ") + OpenDataSet);
    // An own string was refused a moment ago, but the empty text is accepted without effect on the
    // link or the open result.
    c.query.setConnectionString(QString());
    QCOMPARE(c.query.Connection(), &c.connection);
    QVERIFY(c.query.Active());
    c.query.setSQLText(c.query.SQLText());
    QVERIFY(!c.query.Active());
}

void TestComponents::tableDirect()
{
    USE_ENGINE(db);
    Components c(db);
    c.table.setConnection(&c.connection);
    // Written in upper case on purpose: the helpers know the table as da_items, so the result
    // depends on how the name is put into the statement.
    c.table.setTableName(QStringLiteral("DA_ITEMS"));
    // Direct: the name goes in as written, so the engine folds its case.
    c.table.setTableDirect(true);
    c.table.Open();
    QCOMPARE(c.table.RecordCount(), 5);
    c.table.Close();
    // Otherwise it is quoted as an identifier, which keeps its case where the engine does.
    c.table.setTableDirect(false);
    // Where quoted names keep their case, "DA_ITEMS" and da_items are two tables and the open must
    // fail; elsewhere they are the same one.
    if (db.quotedNamesKeepCase) {
        QVERIFY(!thrown<EOleException>([&] { c.table.Open(); }).startsWith(u'<'));
        QVERIFY(!c.table.Active());
    } else {
        c.table.Open();
        QCOMPARE(c.table.RecordCount(), 5);
    }
    // Quoting keeps a name one identifier; direct hands the text on as written.
    c.table.Close();
    c.table.setTableName(QStringLiteral("da_items WHERE id > 3"));
    // In quotes the whole text is the name of one table, which does not exist. Written directly,
    // the condition takes effect and leaves ids 4 and 5, hence the count of 2 below.
    QVERIFY(!thrown<EOleException>([&] { c.table.Open(); }).startsWith(u'<'));
    c.table.setTableDirect(true);
    c.table.Open();
    QCOMPARE(c.table.RecordCount(), 2);
}

void TestComponents::navigationMovesTheCurrentRow()
{
    USE_ENGINE(db);
    Components c(db);
    // The spy is in place before the open, so the first positioning can be counted along with the
    // moves.
    QSignalSpy moved(&c.query, &TCustomADODataSet::currentRowChanged);
    openItems(c.query);
    QCOMPARE(c.query.RecordCount(), 5);
    QCOMPARE(c.query.RecNo(), 1);
    QVERIFY(c.query.Bof());
    QVERIFY(!c.query.Eof());
    // The column was selected as id, so this also shows that field names are found whatever their
    // case.
    QCOMPARE(c.query.FieldByName(QStringLiteral("ID")).Value().toInt(), 1);
    QCOMPARE(c.query.Fields(1).FieldName(), QStringLiteral("name"));
    c.query.Next();
    QCOMPARE(c.query.Fields(1).AsString(), QStringLiteral("beta"));
    QVERIFY(!c.query.Bof());
    // From row 2 only rows 3, 4 and 5 lie ahead: a move stops at the last row, returns the
    // distance really covered and sets Eof.
    QCOMPARE(c.query.MoveBy(10), 3);
    QVERIFY(c.query.Eof());
    QCOMPARE(c.query.Fields(1).AsString(), QStringLiteral("Альфа"));
    // At the end already, so Next stays on row 5 and does not step past it.
    c.query.Next();
    QVERIFY(c.query.Eof());
    QCOMPARE(c.query.RecNo(), 5);
    c.query.Prior();
    QCOMPARE(c.query.RecNo(), 4);
    // Moving back clears Eof. The next move then covers 3 of its 10 steps, from row 4 to row 1,
    // and sets Bof in the same way.
    QVERIFY(!c.query.Eof());
    QCOMPARE(c.query.MoveBy(-10), -3);
    QVERIFY(c.query.Bof());
    c.query.Prior();
    QCOMPARE(c.query.RecNo(), 1);
    c.query.Last();
    QCOMPARE(c.query.RecNo(), 5);
    QVERIFY(c.query.Eof());
    c.query.setRecNo(3);
    QCOMPARE(c.query.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("gamma"));
    c.query.First();
    QCOMPARE(c.query.RecNo(), 1);
    // Seven of the calls above change the row: Next, MoveBy, Prior, MoveBy, Last, setRecNo and
    // First. With the positioning at open that makes eight, and more signals than that are
    // allowed.
    QVERIFY(moved.count() >= 8);
}

void TestComponents::cellsByIndexLeaveTheCurrentRow()
{
    USE_ENGINE(db);
    Components c(db);
    openItems(c.query);
    // Rows are counted from 0 here and from 1 in RecNo. The grid can read cells like this without
    // moving the user's row.
    QCOMPARE(c.query.rowValue(4, 0).toInt(), 5);
    QCOMPARE(c.query.RecNo(), 1);
}

void TestComponents::unknownFieldNameIsRefused()
{
    USE_ENGINE(db);
    Components c(db);
    openItems(c.query);
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.FieldByName(QStringLiteral("nope")); }),
             QStringLiteral("ADOQuery1: Поле «nope» не найдено"));
}

void TestComponents::stateAndFieldRefusals()
{
    USE_ENGINE(db);
    Components c(db);
    // Each case acts on a freshly opened query and must end in exactly this message. The value %1x
    // looks like a placeholder of QString::arg, so it would come out mangled if the message were
    // filled in one more time after the value went in.
    const struct {
        const char *what;
        std::function<void()> act;
        QString message;
    } cases[] = {
        {"closed", [&] { c.query.Close(); c.query.First(); }, QStringLiteral("ADOQuery1: Набор данных закрыт")},
        {"field number", [&] { c.query.Fields(99); }, QStringLiteral("ADOQuery1: Нет поля с номером 99")},
        {"not editing", [&] { c.query.Fields(1).setAsString(QStringLiteral("x")); },
         QStringLiteral("ADOQuery1: Набор данных не в режиме правки или вставки")},
        {"value the type does not read", [&] { c.query.Edit(); c.query.Fields(0).setAsString(QStringLiteral("%1x")); },
         QStringLiteral("«%1x» — недопустимое значение для поля «id»")},
        {"nothing to delete", [&] { c.query.setSQLText(QStringLiteral("SELECT id FROM da_items WHERE id < 0")); c.query.Open(); c.query.Delete(); },
         QStringLiteral("ADOQuery1: Набор данных пуст")},
    };
    for (const auto &k : cases) {
        // Opening by openItems also puts the usual text back, because the last case replaces it
        // with one that finds no rows.
        openItems(c.query);
        QCOMPARE(thrown<EDatabaseError>(k.act), k.message);
        // A refused value leaves the query in editing, which has to be given up before closing;
        // the case that closed the query has nothing to cancel.
        if (c.query.Active())
            c.query.Cancel();
        c.query.Close();
    }
}

void TestComponents::emptyResultHasNoCurrentRow()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items WHERE id < 0"));
    c.query.Open();
    QVERIFY(c.query.IsEmpty());
    QVERIFY(c.query.Bof() && c.query.Eof());
    // With no row to stand on the number is -1, while Bof and Eof are both true, so loops in
    // either direction end at once.
    QCOMPARE(c.query.RecNo(), -1);
    QCOMPARE(c.query.RecordCount(), 0);
}

void TestComponents::clientCursorFetchesEveryRowAtOpen()
{
    USE_ENGINE(db);
    Components c(db);
    openTable(c, db, QStringLiteral("da_big"));
    QCOMPARE(c.table.RecordCount(), bigRows());
    // The two counts agree right after the open, so nothing is left to fetch when the user
    // scrolls.
    QCOMPARE(c.table.fetchedRowCount(), bigRows());
    QVERIFY(!c.table.canFetchMore());
}

void TestComponents::serverCursorFetchesPageByPage()
{
    USE_ENGINE(db);
    Components c(db);
    const int page = TCustomADODataSet::PageSize;
    // The cursor location has to be chosen before openTable, since an open dataset refuses to
    // change it.
    c.table.setCursorLocation(clUseServer);
    QSignalSpy pages(&c.table, &TCustomADODataSet::rowsFetched);
    openTable(c, db, QStringLiteral("da_big"));
    QCOMPARE(c.table.fetchedRowCount(), page);
    // The total is unknown while rows may still follow, and -1 says so.
    QCOMPARE(c.table.RecordCount(), -1);
    QCOMPARE(c.table.MoveBy(page + 44), page + 44);
    // From row 1, page + 44 steps lead to row page + 45, which lies in the second page; so exactly
    // one more page is read.
    QCOMPARE(c.table.RecNo(), page + 45);
    QCOMPARE(c.table.fetchedRowCount(), 2 * page);
    // The page read by the open itself is not announced, which leaves one signal for the one the
    // move needed.
    QCOMPARE(pages.count(), 1);
    // Rows already fetched stay: the grid can scroll back.
    c.table.First();
    QCOMPARE(c.table.Fields(1).AsString(), QStringLiteral("r1"));
    // Index page + 1 counts from 0 and is therefore row page + 2, whose text is "r" with that
    // number. It lies in the second page, still kept after going back to the first row.
    QCOMPARE(c.table.rowValue(page + 1, 1).toString(), QStringLiteral("r%1").arg(page + 2));
    c.table.Last();
    // Last reads the remaining pages, and only then is the total known.
    QCOMPARE(c.table.RecordCount(), bigRows());
    QCOMPARE(c.table.Fields(0).Value().toInt(), bigRows());
}

void TestComponents::otherStatementsLeaveAHalfReadStreamWhole()
{
    USE_ENGINE(db);
    Components c(db);
    c.table.setCursorLocation(clUseServer);
    c.table.setTableName(QStringLiteral("da_big"));
    c.table.setConnection(&c.connection);
    // The table is linked, so its unfinished stream shares one connection with the command and the
    // query below. Some drivers drop or block such a stream when another statement runs.
    c.table.Open();
    c.command.setCommandText(QStringLiteral("UPDATE da_items SET qty = 5 WHERE id = 5"));
    c.command.Execute();
    c.query.setSQLText(QStringLiteral("SELECT COUNT(*) FROM da_items"));
    c.query.Open();
    QCOMPARE(c.query.Fields(0).Value().toInt(), 5);
    c.query.Close();
    // The rest is read only now, after both statements; the count and the last row's text show
    // that no row was lost or skipped.
    c.table.Last();
    QCOMPARE(c.table.RecordCount(), bigRows());
    QCOMPARE(c.table.Fields(1).AsString(), QStringLiteral("r%1").arg(bigRows()));
}

void TestComponents::hugeResultOpensAfterItsFirstPage()
{
    USE_ENGINE(db);
    Components c(db);
    const int page = TCustomADODataSet::PageSize;
    c.query.setCursorLocation(clUseServer);
    c.query.setSQLText(db.hugeQuery);
    c.query.Open();
    // A page and no more has been read, so the open does not depend on the size of the result.
    QCOMPARE(c.query.fetchedRowCount(), page);
    QVERIFY(c.query.canFetchMore());
    c.query.fetchMore();
    QCOMPARE(c.query.fetchedRowCount(), 2 * page);
    // The query numbers its rows from 1, so the last cell of the second page, index 2 * page - 1,
    // has to hold 2 * page. A page read twice or skipped would show here.
    QCOMPARE(c.query.rowValue(2 * page - 1, 0).toLongLong(), 2 * page);
    // Closed with most of the result unread: the stream has to be given up, not read to its end.
    c.query.Close();
    QVERIFY(!c.query.Active());
}

// The rows read before a failure are kept, but they are not the result:
// the count stays unknown and no move passes them for the end.
void TestComponents::failureWhileReadingOnIsNotTheEnd()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setCursorLocation(clUseServer);
    c.query.setSQLText(db.failsAtRow300);
    // With a driver that reads ahead the failure can come out of Open itself; there is no
    // half-read result to test then, so the row is skipped.
    try {
        c.query.Open();
    } catch (const EOleException &) {
        QSKIP("this driver reads the whole result at open: the failure comes there");
    }
    QCOMPARE(c.query.fetchedRowCount(), TCustomADODataSet::PageSize);
    QVERIFY(thrown<EOleException>([&] { c.query.Last(); }) != QStringLiteral("<nothing thrown>"));
    // Rows 1..299 come before the failure; a driver reading in blocks drops the failed block.
    const int read = c.query.fetchedRowCount();
    QVERIFY2(read >= TCustomADODataSet::PageSize && read <= 299, qPrintable(QString::number(read)));
    // The failed move must not leave the dataset on some row in the middle: it stays where it was
    // before the call.
    QCOMPARE(c.query.RecNo(), 1);
    QCOMPARE(c.query.RecordCount(), -1);
    QVERIFY(!c.query.canFetchMore());

    const QString refusal = QStringLiteral("ADOQuery1: Остальные строки результата не прочитаны: чтение прервалось. "
                                           "Закройте набор данных и откройте его снова.");
    // The second attempt does not go back to the broken stream. The dataset remembers the failure
    // and refuses in its own words, with another exception class than the first time.
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.Last(); }), refusal);
    QCOMPARE(c.query.RecNo(), 1);
    // Standing on the last row that was read, Next has nowhere to go. It has to refuse instead of
    // setting Eof, which a loop would take for a complete result.
    c.query.setRecNo(read);
    QCOMPARE(c.query.Fields(0).Value().toInt(), read);
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.Next(); }), refusal);
    QVERIFY(!c.query.Eof());
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.MoveBy(5); }), refusal);
    // A move of 5 that cannot be made in full is not made in part either.
    QCOMPARE(c.query.RecNo(), read);
    c.query.Prior();
    // The rows already read remain usable backwards.
    QCOMPARE(c.query.RecNo(), read - 1);
    // Opened again, it reads afresh.
    c.query.Close();
    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items ORDER BY id"));
    c.query.Open();
    c.query.Last();
    QVERIFY(c.query.RecordCount() > 0);
}

void TestComponents::filterSetWhileInactiveAppliesAtOpen()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("SELECT id, name, qty FROM da_items ORDER BY id"));
    // Switched on while inactive: only stored, in force at the next open.
    c.query.setFilter(QStringLiteral("qty >= 20"));
    c.query.setFiltered(true);
    QVERIFY(!c.query.Active());
    c.query.Open();
    // Ids 2, 3 and 5 are not assumed here beyond the count of three and the first row, id 2, on
    // which the query now stands.
    QCOMPARE(c.query.RecordCount(), 3);
    QCOMPARE(c.query.Fields(0).Value().toInt(), 2);
}

void TestComponents::filterChangedWhileOpenRefilters()
{
    USE_ENGINE(db);
    Components c(db);
    openFilteredItems(c.query, QStringLiteral("qty >= 20"));
    c.query.Last();
    c.query.setFilter(QStringLiteral("name = 'ALPHA' OR name = 'альфа'"));
    // The comparison ignores case, in Cyrillic as well: 'ALPHA' finds alpha in row 1 and 'альфа'
    // finds Альфа in row 5.
    QCOMPARE(c.query.RecordCount(), 2);
    // The query stood on the last row before; a new filter starts again at the first row that
    // passes.
    QCOMPARE(c.query.RecNo(), 1);
    QCOMPARE(c.query.Fields(0).Value().toInt(), 1);
    // The same text or flag again changes nothing: the row stays where it is.
    c.query.Next();
    // Created after the real change, so it counts only what the two repeated assignments cause,
    // which has to be nothing.
    QSignalSpy reloaded(&c.query, &TCustomADODataSet::rowsReloaded);
    c.query.setFilter(c.query.Filter());
    c.query.setFiltered(true);
    QCOMPARE(c.query.RecNo(), 2);
    QCOMPARE(reloaded.count(), 0);
}

void TestComponents::rejectedFilterKeepsTheOldOne()
{
    USE_ENGINE(db);
    Components c(db);
    openFilteredItems(c.query, QStringLiteral("name = 'ALPHA' OR name = 'альфа'"));
    // Two kinds of mistake are tried, a text that does not parse and, after it, a column that does
    // not exist. Both must be found before the old filter is given up.
    const QString bad = thrown<EOleException>([&] { c.query.setFilter(QStringLiteral("qty >>> 1")); });
    QVERIFY(!bad.startsWith(u'<'));
    QVERIFY(!thrown<EOleException>([&] { c.query.setFilter(QStringLiteral("nope = 1")); }).startsWith(u'<'));
    QCOMPARE(c.query.Filter(), QStringLiteral("name = 'ALPHA' OR name = 'альфа'"));
    // The rows have to match the filter that is still reported, so the two that passed before are
    // still there.
    QCOMPARE(c.query.RecordCount(), 2);
}

void TestComponents::emptyFilterLetsAllRowsThrough()
{
    USE_ENGINE(db);
    Components c(db);
    openFilteredItems(c.query, QStringLiteral("name = 'ALPHA' OR name = 'альфа'"));
    // Switching the flag off shows the five rows without touching the text; below, an empty text
    // with the flag on has the same effect.
    c.query.setFiltered(false);
    QCOMPARE(c.query.RecordCount(), 5);
    c.query.setFilter(QString());
    c.query.setFiltered(true);
    QCOMPARE(c.query.RecordCount(), 5);
}

void TestComponents::rejectedFilterLeavesFilteredOff()
{
    USE_ENGINE(db);
    Components c(db);
    openItems(c.query);
    // While the flag is off the text is stored without being checked, so this line does not fail;
    // the mistake comes to light when filtering is switched on.
    c.query.setFilter(QStringLiteral("(("));
    QVERIFY(!thrown<EOleException>([&] { c.query.setFiltered(true); }).startsWith(u'<'));
    // If the flag stayed on after the refusal, the dataset would claim to be filtered while
    // showing unfiltered rows.
    QVERIFY(!c.query.Filtered());
}

void TestComponents::serverCursorFiltersRowsAsTheyArrive()
{
    USE_ENGINE(db);
    Components c(db);
    c.table.setCursorLocation(clUseServer);
    c.table.setFilter(QStringLiteral("id > 700"));
    c.table.setFiltered(true);
    openTable(c, db, QStringLiteral("da_big"));
    // The first 700 rows fail the filter, which is more than a page, so the open has to read on
    // until a row passes instead of showing an empty first page.
    QCOMPARE(c.table.Fields(0).Value().toInt(), 701);
    c.table.Last();
    // The count is of the rows that passed, not of those fetched.
    QCOMPARE(c.table.RecordCount(), bigRows() - 700);
}

// The filter reads the rows as the dataset stores them: decimals at their
// scale, NULLs, texts, and an edited cell with its new value.
void TestComponents::filtersOnStoredCells()
{
    USE_ENGINE(db);
    Components c(db);
    c.table.setConnectionString(db.connectionString);
    c.table.setTableName(QStringLiteral("da_items"));
    const auto ids = [&] {
        QStringList out;
        for (c.table.First(); !c.table.Eof(); c.table.Next())
            out << c.table.FieldByName(QStringLiteral("id")).AsString();
        // Sorted so that the order in which the engine returns the table does not matter; the ids
        // have one digit, so sorting them as text is enough.
        out.sort();
        return out.join(u',');
    };
    c.table.setFilter(QStringLiteral("amount < 1"));
    c.table.setFiltered(true);
    c.table.Open();
    // 0.05 and -7.25 pass; row 3, whose amount is NULL, does not count as less than 1.
    QCOMPARE(ids(), QStringLiteral("2,4"));
    c.table.setFilter(QStringLiteral("amount = 1234.5 OR qty = Null"));
    // 1234.5 has to equal the stored 1234.50 in spite of the different scale, and "= Null" finds
    // the row without a quantity.
    QCOMPARE(ids(), QStringLiteral("1,4"));
    c.table.setFilter(QStringLiteral("name LIKE 'АЛЬ*' AND amount > 99.98"));
    QCOMPARE(ids(), QStringLiteral("5"));

    // Leaves id 2 as the one visible row, so Edit below works on it without any navigation.
    c.table.setFilter(QStringLiteral("id = 2"));
    c.table.Edit();
    c.table.FieldByName(QStringLiteral("amount")).setAsString(QStringLiteral("500.25"));
    c.table.FieldByName(QStringLiteral("name")).setAsString(QStringLiteral("Бета"));
    c.table.Post();
    c.table.setFilter(QStringLiteral("amount > 500.2 AND name LIKE 'бет*'"));
    // Both conditions hold for the new values alone: 500.25 is above 500.2, and the new name Бета
    // matches бет* without regard to case. A filter still reading the old cells would find
    // nothing.
    QCOMPARE(ids(), QStringLiteral("2"));
}

void TestComponents::decimalColumnsReadAsExactDecimals()
{
    USE_ENGINE(db);
    if (!db.decimalsReported)
        QSKIP("the driver reports DECIMAL columns as text");
    Components c(db);
    openItems(c.query, QStringLiteral("amount"));
    // One reference serves for the whole test: the field reads from the current row, so its value
    // changes with each Next.
    TField &amount = c.query.Fields(0);
    QCOMPARE(amount.DataType(), ftBCD);
    QCOMPARE(amount.Value().typeId(), qMetaTypeId<Decimal>());
    // The zero at the end comes from the scale of the column; a double would give 1234.5.
    QCOMPARE(amount.AsString(), QStringLiteral("1234.50"));
    c.query.Next();
    QCOMPARE(amount.AsString(), QStringLiteral("0.05"));
    c.query.Next();
    QVERIFY(amount.IsNull());
    c.query.Next();
    QCOMPARE(amount.AsString(), QStringLiteral("-7.25"));
}

void TestComponents::enableBCDOffReadsDecimalsAsFloats()
{
    USE_ENGINE(db);
    if (!db.decimalsReported)
        QSKIP("the driver reports DECIMAL columns as text");
    Components c(db);
    // Set before the open, as the field's type is fixed by then.
    c.query.setEnableBCD(false);
    openItems(c.query, QStringLiteral("amount"));
    QCOMPARE(c.query.Fields(0).DataType(), ftFloat);
    QCOMPARE(c.query.Fields(0).Value().typeId(), int(QMetaType::Double));
    // 1234.5 has an exact binary form, so the comparison cannot fail through rounding.
    QCOMPARE(c.query.Fields(0).Value().toDouble(), 1234.5);
}

void TestComponents::exactDecimalKeepsEveryDigit()
{
    USE_ENGINE(db);
    if (!db.decimalsReported || !db.exactDecimals)
        QSKIP("the engine keeps no exact decimals, or the driver reports them as text");
    // Eighteen digits are more than a double carries, so a rounding step on the way would change
    // the last ones. The value is written outside the dataset, which leaves reading as the thing
    // tested.
    runDirect(db, QStringLiteral("UPDATE da_items SET amount = 1234567890123456.78 WHERE id = 1"));
    Components c(db);
    openItems(c.query, QStringLiteral("amount"));
    QCOMPARE(c.query.Fields(0).AsString(), QStringLiteral("1234567890123456.78"));
}

// PostgreSQL's numeric goes far past 38 digits; every digit is shown.
void TestComponents::decimalsBeyond38Digits()
{
    USE_ENGINE(db);
    if (!db.exactDecimals)
        QSKIP("the engine keeps no exact decimals");
    // In turn: 71 decimals, where the single digit is easily lost; 45 digits before the point with
    // a sign; exactly 38 digits; and a short value whose last zero must stay.
    const QStringList values{QStringLiteral("0.") + QString(70, u'0') + u'1',
                             u'-' + QString(45, u'9') + QStringLiteral(".25"),
                             QString(38, u'9'), QStringLiteral("12.50")};
    QStringList columns;
    for (const QString &v : values)
        columns << QStringLiteral("CAST('%1' AS NUMERIC)").arg(v);
    Components c(db);
    for (const TCursorLocation location : {clUseClient, clUseServer}) {
        c.query.setCursorLocation(location);
        c.query.setSQLText(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
        c.query.Open();
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(c.query.Fields(i).DataType(), ftBCD);
            QCOMPARE(c.query.Fields(i).AsString(), values[i]);
        }
        // The cursor location cannot change on an open dataset, so the query is closed before the
        // next round.
        c.query.Close();
    }
}

// An empty text or blob is a value, not NULL: read back, and written as one.
void TestComponents::emptyIsNotNull()
{
    USE_ENGINE(db);
    // The end of the name is compared so that the ODBC profile, odbc-postgresql, counts as well;
    // both need PostgreSQL's type and literal for bytes.
    const bool pg = db.name.endsWith(u"postgresql");
    runDirect(db, QStringLiteral("DROP TABLE IF EXISTS da_empty"));
    runDirect(db, QStringLiteral("CREATE TABLE da_empty (id INTEGER PRIMARY KEY, t TEXT, b %1, n INTEGER)")
                      .arg(pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")));
    // Row 1 holds the empty values and row 2 the NULLs, so a reader that mixes them up fails on
    // one of the two.
    runDirect(db, QStringLiteral("INSERT INTO da_empty VALUES (1, '', %1, 0), (2, NULL, NULL, 0)")
                      .arg(pg ? QStringLiteral("''::bytea") : QStringLiteral("x''")));
    Components c(db);
    // The whole loop body is a try block, so a refusal anywhere is reported with the database's
    // text; QFAIL then leaves the test.
    for (const TCursorLocation location : {clUseClient, clUseServer}) try {
        c.query.setCursorLocation(location);
        c.query.setSQLText(QStringLiteral("SELECT id, t, b, n FROM da_empty ORDER BY id"));
        c.query.Open();
        QVERIFY(!c.query.Fields(1).IsNull() && !c.query.Fields(2).IsNull());
        QCOMPARE(c.query.Fields(1).Value().toString(), QString());
        QCOMPARE(c.query.Fields(2).Value().toByteArray(), QByteArray());
        // An edit beside them finds the row by them.
        c.query.Edit();
        // Each of the three fields gets a value, so the Post has to write a text and a blob where
        // empty ones were.
        c.query.Fields(3).setValue(1);
        c.query.Fields(1).setValue(QStringLiteral("x"));
        c.query.Fields(2).setValue(QByteArray("y"));
        c.query.Post();
        c.query.Next();
        // The second row must still read as NULL after the first has been edited and posted.
        QVERIFY(c.query.Fields(1).IsNull() && c.query.Fields(2).IsNull());
        c.query.Edit();
        c.query.Fields(1).setValue(QString()); // a value, if an empty one, as an editor gives it
        c.query.Fields(2).setValue(QByteArray());
        c.query.Post();
        c.query.Close();
        // Asked of the database itself: t = '' is not true for NULL, so the count is 1 only if
        // both columns hold empty values.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_empty WHERE t = '' AND b IS NOT NULL AND id = 2")).toInt(), 1);
        // Puts both rows back as they were in t and b, because the round with the other cursor
        // location expects the same start.
        runDirect(db, QStringLiteral("UPDATE da_empty SET t = '', b = %1 WHERE id = 1").arg(pg ? QStringLiteral("''::bytea") : QStringLiteral("x''")));
        runDirect(db, QStringLiteral("UPDATE da_empty SET t = NULL, b = NULL WHERE id = 2"));
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestComponents::queryParameters()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("SELECT name FROM da_items WHERE id = :id OR name = :Name"));
    // The missing values are noticed before anything is sent, and the message lists them in the
    // order of the text, spelled as written there.
    QCOMPARE(thrown<EDatabaseError>([&] { c.query.Open(); }),
             QStringLiteral("ADOQuery1: Не заданы значения параметров: id, Name"));
    c.query.setParameter(QStringLiteral("id"), 3);
    // No name is empty, so the second condition matches nothing and the row found is due to id
    // alone.
    c.query.setParameter(QStringLiteral("Name"), QString());
    c.query.Open();
    QCOMPARE(c.query.Fields(0).AsString(), QStringLiteral("gamma"));
}

void TestComponents::preparedQueryReopensWithNewValues()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("SELECT name FROM da_items WHERE id = :id OR name = :Name"));
    c.query.setParameter(QStringLiteral("Name"), QString());
    c.query.setPrepared(true);
    // Coming back to 4 after 2 shows that a prepared statement takes the new value each time: a
    // kept result would give beta in the last round.
    for (int id : {4, 2, 4}) {
        c.query.setParameter(QStringLiteral("id"), id);
        c.query.Open();
        QCOMPARE(c.query.Fields(0).AsString(), id == 4 ? QStringLiteral("delta") : QStringLiteral("beta"));
        c.query.Close();
    }
}

void TestComponents::commandParametersNeverBecomeSql()
{
    USE_ENGINE(db);
    Components c(db);
    c.command.setCommandText(QStringLiteral("UPDATE da_items SET qty = :q WHERE id = :id"));
    // The names come without the colon, in the order in which they stand in the text.
    QCOMPARE(c.command.ParameterNames(), QStringList({QStringLiteral("q"), QStringLiteral("id")}));
    c.command.setParameter(QStringLiteral("q"), 77);
    c.command.setParameter(QStringLiteral("id"), 5);
    c.command.setPrepared(true);
    QCOMPARE(c.command.Execute(), 1);
    // Only id is set anew; q keeps its 77 from the first run, and so two rows hold 77 afterwards.
    c.command.setParameter(QStringLiteral("id"), 4);
    QCOMPARE(c.command.Execute(), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_items WHERE qty = 77")).toInt(), 2);
    // A value never becomes SQL.
    c.command.setParameter(QStringLiteral("q"), QStringLiteral("1; DROP TABLE da_items"));
    // The outcome is deliberately not checked: an engine may refuse this text for a number column
    // or store it. What counts is that the table and its five rows are still there.
    thrown<EOleException>([&] { c.command.Execute(); });
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_items")).toInt(), 5);
}

void TestComponents::readOnlyMode()
{
    USE_ENGINE(db);
    Components c(db);
    // Chosen while the connection is closed; an open one refuses a new mode.
    c.connection.setMode(cmRead);
    c.command.setCommandText(QStringLiteral("INSERT INTO da_items (id, name) VALUES (9, 'x')"));
    QVERIFY(!thrown<EOleException>([&] { c.command.Execute(); }).startsWith(u'<'));
    c.query.setSQLText(QStringLiteral("SELECT id, name FROM da_items ORDER BY id"));
    c.query.Open();
    QCOMPARE(c.query.RecordCount(), 5);
    // Edit is allowed, since it only changes the dataset's copy; the refusal comes from the
    // database at Post, and the query then stays in editing.
    c.query.Edit();
    c.query.Fields(1).setAsString(QStringLiteral("changed"));
    QVERIFY(!thrown<EOleException>([&] { c.query.Post(); }).startsWith(u'<'));
    QCOMPARE(c.query.State(), dsEdit);
    c.query.Cancel();
    c.query.Close();
    // Closed before the check, which then reads through a connection of its own what was really
    // stored.
    c.connection.Close();
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_items WHERE name = 'changed' OR id = 9")).toInt(), 0);
}

void TestComponents::loginPrompt()
{
    USE_ENGINE(db);
    Components c(db);
    // An engine without logins has no such variant, so its full string serves; the prompt is asked
    // there all the same.
    const QString cs = db.withoutCredentials.isEmpty() ? db.connectionString : db.withoutCredentials;
    c.connection.setConnectionString(cs);
    c.connection.setLoginPrompt(true);

    // Cancel: the connect fails like a refusal and the connection stays closed.
    QCOMPARE(thrown<EOleException>([&] { c.connection.setConnected(true); }), QStringLiteral("Вход в базу данных отменён."));
    QVERIFY(!c.connection.Connected());
    // The entry is the component's name, a bar, and what follows it, which is empty here.
    QCOMPARE(prompter_.askedFor, QStringList(QStringLiteral("ADOConnection1|")));
    // A linked dataset asks through the same prompt.
    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items"));
    QVERIFY(!thrown<EOleException>([&] { c.query.Open(); }).startsWith(u'<'));
    QCOMPARE(prompter_.askedFor.size(), 2);

    prompter_.answer = LoginCredentials{db.userName, db.password};
    // The third prompt, and the first one answered: two were cancelled before it.
    c.query.Open();
    QVERIFY(c.connection.Connected());
    QCOMPARE(c.query.RecordCount(), 5);
    c.connection.setConnected(true); // already open: no prompt
    QCOMPARE(prompter_.askedFor.size(), 3);
    c.query.Close();
    c.connection.Close();
    // The credentials from the last time are not reused: closing and opening again raises the
    // count from 3 to 4.
    c.connection.Open(); // every connect asks, the answered one too
    QCOMPARE(prompter_.askedFor.size(), 4);
    c.connection.Close();

    // Off: no prompt.
    c.connection.setLoginPrompt(false);
    prompter_.askedFor.clear();
    // Where a password is needed, the string used in this test lacks it, so opening without a
    // prompt can be tried only on engines that need none.
    if (db.withoutCredentials.isEmpty()) {
        c.connection.Open();
        QVERIFY(prompter_.askedFor.isEmpty());
    }
}

void TestComponents::keepConnectionOff()
{
    USE_ENGINE(db);
    Components c(db);
    c.connection.Open();
    c.connection.setKeepConnection(false);
    QVERIFY(!c.connection.Connected()); // nothing linked is active: closes at once

    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items"));
    c.query.Open();
    // The query's Open brings the connection up again on its own, and closing the query below
    // takes it down.
    QVERIFY(c.connection.Connected());
    c.command.setCommandText(QStringLiteral("UPDATE da_items SET qty = 1 WHERE id = 1"));
    c.command.Execute();
    QVERIFY(c.connection.Connected()); // the query still needs it
    c.query.Close();
    QVERIFY(!c.connection.Connected());

    c.command.Execute();
    // Nothing else is using the connection now, so Execute opens it, runs and closes it; a moment
    // ago the open query held it.
    QVERIFY(!c.connection.Connected());
    c.command.setCommandText(QStringLiteral("SELEC"));
    thrown<EOleException>([&] { c.command.Execute(); });
    // The failure paths need the same check as the others, or one refused statement would leave
    // the connection open for good.
    QVERIFY(!c.connection.Connected()); // after a failed run too
    c.query.setSQLText(QStringLiteral("SELECT * FROM da_nothing"));
    thrown<EOleException>([&] { c.query.Open(); });
    QVERIFY(!c.connection.Connected()); // and after a failed open
    c.query.setSQLText(QStringLiteral("UPDATE da_items SET qty = 3 WHERE id = 1"));
    QCOMPARE(c.query.ExecSQL(), 1);
    QVERIFY(!c.connection.Connected()); // ExecSQL as Execute

    c.connection.setKeepConnection(true);
    c.command.setCommandText(QStringLiteral("UPDATE da_items SET qty = 2 WHERE id = 1"));
    c.command.Execute();
    QVERIFY(c.connection.Connected());

    // Switched off while a linked dataset is open: the connection waits for its close.
    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items"));
    // Two ways to have an active linked dataset: opened through the link, or opened on its own
    // string and linked afterwards. The connection has to know about both.
    for (const bool linkedWhileOpen : {false, true}) {
        c.connection.setKeepConnection(true);
        if (linkedWhileOpen) // opened on its own string, then linked: linked all the same
            c.query.setConnectionString(db.connectionString);
        c.query.Open();
        // In the first round the link is already this one; in the second this call makes it while
        // the query is open.
        c.query.setConnection(&c.connection);
        // In the second round the query runs on its private connection, so the shared one has to
        // be opened here before it can be seen waiting.
        c.connection.Open();
        c.connection.setKeepConnection(false);
        QVERIFY2(c.connection.Connected(), linkedWhileOpen ? "linked while open" : "opened linked");
        c.query.Close();
        QVERIFY2(!c.connection.Connected(), linkedWhileOpen ? "linked while open" : "opened linked");
    }

    // Components on their own strings run no check: an opened connection stays open.
    c.connection.Open();
    // KeepConnection is still off from the loop, so a check after Execute or Close would shut the
    // shared connection. The own string takes the command out of that.
    c.command.setConnectionString(db.connectionString);
    c.command.Execute();
    c.table.setConnectionString(db.connectionString);
    c.table.setTableName(QStringLiteral("da_items"));
    c.table.Open();
    c.table.Close();
    QVERIFY(c.connection.Connected());
}

void TestComponents::passwordNeverShown()
{
    USE_ENGINE(db);
    if (db.password.isEmpty())
        QSKIP("the engine takes no password");
    // Nor does anything the libraries print name it.
    static QStringList printed;
    // A handler without captures is needed for the plain function pointer Qt takes, so the list is
    // static; it therefore outlives a row and has to be emptied first.
    printed.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { printed << m; });
    // The checks below can return early, and the guard puts the old handler back then too. It
    // stands before the components, so whatever they print while being destroyed is still caught.
    const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
    Components c(db);
    c.connection.Open();
    QVERIFY(!c.connection.ConnectionString().contains(db.password));
    QVERIFY(!c.connection.ConnectionString().contains(QStringLiteral("Password"), Qt::CaseInsensitive));
    c.connection.Close();
    // With Persist Security Info=True the string reads back as given.
    QString persisted = db.connectionString;
    persisted.replace(QStringLiteral("Persist Security Info=False"), QStringLiteral("Persist Security Info=True"));
    // Makes sure the replacement found its text; otherwise the checks after it would say nothing
    // about the True setting.
    QVERIFY(persisted != db.connectionString);
    c.connection.setConnectionString(persisted);
    c.connection.Open();
    QCOMPARE(c.connection.ConnectionString(), persisted);
    c.connection.Close();

    // The process id makes the text unlikely to turn up in a message by chance.
    const QString wrong = QStringLiteral("Wr0ngSecret-%1").arg(QCoreApplication::applicationPid());
    c.connection.setConnectionString(db.withoutCredentials
                                     + QStringLiteral(";User ID=%1;Password=%2").arg(db.userName, wrong));
    const QString refused = thrown<EOleException>([&] { c.connection.Open(); });
    QVERIFY(!refused.startsWith(u'<'));
    QVERIFY(!refused.contains(wrong));
    QVERIFY(!c.connection.Connected());
    // Looks over what was printed in the good connects and the refused one, for the real password
    // as well as the wrong one.
    for (const QString &m : std::as_const(printed))
        QVERIFY2(!m.contains(wrong) && !m.contains(db.password), qPrintable(m));
}

void TestComponents::postWritesAValueThatLooksLikeSqlAsText()
{
    USE_ENGINE(db);
    Components c(db);
    QSignalSpy states(&c.table, &TCustomADODataSet::stateChanged);
    openTable(c, db, QStringLiteral("da_items"));
    // Pasted into a statement, the quote would end the text and the rest would run as a second
    // statement, with the comment marks hiding what is left.
    const QString hostile = QStringLiteral("'); DROP TABLE da_items; --");
    c.table.Edit();
    QCOMPARE(c.table.State(), dsEdit);
    c.table.FieldByName(QStringLiteral("name")).setAsString(hostile);
    c.table.FieldByName(QStringLiteral("amount")).setAsString(QStringLiteral("10.10"));
    c.table.Post();
    QCOMPARE(c.table.State(), dsBrowse);
    QCOMPARE(states.count(), 3); // open, Edit, Post
    QCOMPARE(c.table.FieldByName(QStringLiteral("name")).AsString(), hostile);
    // Read back by another query, so it shows the stored text and not the edited cell; the count
    // after it shows that the table survived.
    QCOMPARE(scalar(db, QStringLiteral("SELECT name FROM da_items WHERE id = 1")).toString(), hostile);
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_items")).toInt(), 5);
}

void TestComponents::appendWritesANewRowAtTheEnd()
{
    USE_ENGINE(db);
    Components c(db);
    QSignalSpy states(&c.table, &TCustomADODataSet::stateChanged);
    openTable(c, db, QStringLiteral("da_items"));
    c.table.Append();
    QCOMPARE(c.table.State(), dsInsert);
    // Counted from 0, this is the place after the five existing rows.
    QCOMPARE(c.table.insertPosition(), 5);
    c.table.FieldByName(QStringLiteral("id")).setValue(6);
    c.table.FieldByName(QStringLiteral("name")).setAsString(QStringLiteral("новый"));
    c.table.Post();
    QCOMPARE(states.count(), 3); // open, Append, Post
    QCOMPARE(c.table.RecordCount(), 6);
    // After Post the new row is an ordinary one and stays current, as number 6.
    QCOMPARE(c.table.RecNo(), 6);
    QCOMPARE(scalar(db, QStringLiteral("SELECT name FROM da_items WHERE id = 6")).toString(), QStringLiteral("новый"));
}

void TestComponents::deleteRemovesTheCurrentRow()
{
    USE_ENGINE(db);
    Components c(db);
    openTable(c, db, QStringLiteral("da_items"));
    c.table.Next(); // id 2
    c.table.Delete();
    QCOMPARE(c.table.RecordCount(), 4);
    // The row after the deleted one becomes current: id 2 goes and id 3 takes its place.
    QCOMPARE(c.table.FieldByName(QStringLiteral("id")).Value().toInt(), 3);
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_items WHERE id = 2")).toInt(), 0);
}

void TestComponents::fieldWritesRefusedWhenNotEditing()
{
    USE_ENGINE(db);
    Components c(db);
    openTable(c, db, QStringLiteral("da_items"));
    QVERIFY(!thrown<EDatabaseError>([&] { c.table.Fields(1).setValue(QStringLiteral("x")); }).startsWith(u'<'));
}

// A table without a key: the row is found by all its values.
void TestComponents::keylessRowIsFoundByItsValues()
{
    USE_ENGINE(db);
    Components c(db);
    openTable(c, db, QStringLiteral("da_nokey"));
    c.table.setRecNo(2);
    c.table.Edit();
    c.table.FieldByName(QStringLiteral("b")).setAsString(QStringLiteral("zwei"));
    c.table.Post();
    // The row with 'two-bis' must not be touched: a search by fewer values than the row has could
    // hit it as well.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_nokey WHERE b = 'two-bis'")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_nokey WHERE b = 'zwei'")).toInt(), 1);
}

void TestComponents::queryOnOneTableIsEditableAJoinIsNot()
{
    USE_ENGINE(db);
    Components c(db);
    c.query.setSQLText(QStringLiteral("SELECT id, qty FROM da_items WHERE id = 3"));
    c.query.Open();
    c.query.Edit();
    // The result has one table and holds its key id, which is enough to write back through a
    // query.
    c.query.Fields(1).setValue(333);
    c.query.Post();
    QCOMPARE(scalar(db, QStringLiteral("SELECT qty FROM da_items WHERE id = 3")).toInt(), 333);
    // A join: each side through its own key among the fields; da_notes'
    // is not there, so its note is refused, naming it and why.
    c.query.setSQLText(QStringLiteral("SELECT i.id, n.note FROM da_items i JOIN da_notes n ON n.item_id = i.id"));
    c.query.Open();
    c.query.Edit();
    // Edit itself succeeds, because the other side of the join can be written through its key. The
    // refusal belongs to the field and comes when a value is set.
    const QString join = thrown<EDatabaseError>([&] { c.query.Fields(1).setValue(QStringLiteral("x")); });
    QVERIFY2(join.startsWith(QStringLiteral("ADOQuery1: поле «note» нельзя изменить: в запросе нет ключа таблицы «da_notes»")),
             qPrintable(join));
    c.query.Cancel();
    QCOMPARE(c.query.State(), dsBrowse);
}

// Each column name is one identifier: a name in quotes of its own, beside
// the same name unquoted, is written as that column and no other.
void TestComponents::quotedColumnNameIsAColumnOfItsOwn()
{
    USE_ENGINE(db);
    runDirect(db, QStringLiteral("DROP TABLE IF EXISTS da_odd"));
    // Inside a quoted name a doubled quote stands for one, so the third column's name is q with
    // the quotes as part of it. Without care in quoting, a write to it would land in the plain q.
    runDirect(db, QStringLiteral(R"(CREATE TABLE da_odd (id INTEGER PRIMARY KEY, q VARCHAR(10), """q""" VARCHAR(10)))"));
    runDirect(db, QStringLiteral("INSERT INTO da_odd VALUES (1, 'q', 'quoted')"));
    Components c(db);
    openTable(c, db, QStringLiteral("da_odd"));
    c.table.Edit();
    c.table.Fields(2).setAsString(QStringLiteral("QUOTED")); // Qt's SQLite driver drops the quotes from its name
    c.table.Post();
    // Reads both columns at once: q must keep its value while the quoted one has the new text.
    QCOMPARE(scalar(db, QStringLiteral(R"(SELECT q || '|' || """q""" FROM da_odd)")).toString(),
             QStringLiteral("q|QUOTED"));
}

namespace {
// The ways of leaving a new row, each after what it needs in force.
struct LeavingNewRow {
    QString name;
    // An empty before means that nothing has to be set up first.
    std::function<void(TADOTable &)> before, leave;
};
const QList<LeavingNewRow> &leavingNewRow()
{
    // The position in this list is the link between the two users: the data function names the
    // rows in this order, and the test picks its way by the same number.
    static const QList<LeavingNewRow> ways{
        {QStringLiteral("First"), {}, [](TADOTable &t) { t.First(); }},
        {QStringLiteral("Filtered on"), {},
         [](TADOTable &t) {
             // Setting the text alone does nothing here, as the flag is still off; the second call
             // is what filters again and so leaves the new row.
             t.setFilter(QStringLiteral("a > 0"));
             t.setFiltered(true);
         }},
        {QStringLiteral("Filtered off"),
         [](TADOTable &t) {
             // The filter has to be on before the new row is begun, so that switching it off is
             // the step that leaves it.
             t.setFilter(QStringLiteral("a > 0"));
             t.setFiltered(true);
         },
         [](TADOTable &t) { t.setFiltered(false); }},
        {QStringLiteral("a second Append"), {}, [](TADOTable &t) { t.Append(); }},
        {QStringLiteral("Close and Open"), {},
         [](TADOTable &t) {
             t.Close();
             t.Open();
         }},
    };
    return ways;
}
}

void TestComponents::untouchedNewRowIsDropped_data()
{
    QStringList names;
    // Only the names are handed on, so the rows can be told apart in the output; the functions
    // stay in the list.
    for (const LeavingNewRow &way : leavingNewRow())
        names << way.name;
    addEngineRows(names);
}

// Filtering, moving or closing with a new row nobody wrote into wrote an
// empty row the user never typed; a row with a value is still posted.
void TestComponents::untouchedNewRowIsDropped()
{
    USE_ENGINE(db);
    QFETCH(int, variant);
    const LeavingNewRow &way = leavingNewRow()[variant];
    Components c(db);
    openTable(c, db, QStringLiteral("da_nokey"));
    // Counted before the Append and again after leaving; the table has no key, so an empty row
    // would be accepted by the database and show up as one more.
    const int rows = scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_nokey")).toInt();
    // Calling an empty std::function throws, so the ways without a set-up are passed over.
    if (way.before)
        way.before(c.table);
    c.table.Append();
    way.leave(c.table);
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_nokey")).toInt(), rows);
}

void TestComponents::newRowWithAValueIsPosted()
{
    USE_ENGINE(db);
    Components c(db);
    openTable(c, db, QStringLiteral("da_nokey"));
    c.table.Append();
    // A single value is enough to make the row the user's own; b stays unset.
    c.table.FieldByName(QStringLiteral("a")).setValue(77);
    // No Post is called: leaving the row has to write it, in contrast to the untouched row above.
    c.table.First();
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM da_nokey WHERE a = 77")).toInt(), 1);
}

// Column names as the driver hands them back: sqliteodbc cut "i.j" to "j"
// (an edit of i.j then went to j) and read "Сумма" with junk after a NUL.
void TestComponents::driverColumnNames()
{
    USE_ENGINE(db);
    runDirect(db, QStringLiteral("DROP TABLE IF EXISTS da_names"));
    // The second name begins with the whole of the first, so a name cut short would make the two
    // columns look alike.
    runDirect(db, QStringLiteral(R"(CREATE TABLE da_names (id INTEGER PRIMARY KEY, "Сумма" VARCHAR(10), "Сумма ✓" VARCHAR(10)))"));
    runDirect(db, QStringLiteral("INSERT INTO da_names VALUES (1, 'u', 'w')"));
    runDirect(db, QStringLiteral("DROP TABLE IF EXISTS da_dots"));
    runDirect(db, QStringLiteral(R"(CREATE TABLE da_dots (id INTEGER PRIMARY KEY, "i.j" VARCHAR(10), j VARCHAR(10)))"));
    // Equal values in both columns mean that a wrong column cannot be noticed when reading, only
    // by which of them an edit changes.
    runDirect(db, QStringLiteral("INSERT INTO da_dots VALUES (1, 'same', 'same')"));
    Components c(db);
    c.table.setConnectionString(db.connectionString);
    c.table.setTableName(QStringLiteral("da_names"));
    c.table.Open();
    QCOMPARE(c.table.Fields(1).FieldName(), QStringLiteral("Сумма"));
    QCOMPARE(c.table.Fields(2).FieldName(), QStringLiteral("Сумма ✓"));
    c.table.Edit();
    c.table.Fields(1).setAsString(QStringLiteral("v"));
    c.table.Post();
    // The concatenation gives vw only if the edit went to the first column and left the second at
    // w.
    QCOMPARE(scalar(db, QStringLiteral(R"(SELECT "Сумма" || "Сумма ✓" FROM da_names)")).toString(), QStringLiteral("vw"));

    c.table.Close();
    c.table.setTableName(QStringLiteral("da_dots"));
    c.table.Open();
    // What the driver reports decides the expectation: with the full name the edit has to reach
    // that column.
    if (c.table.Fields(1).FieldName() == QStringLiteral("i.j")) {
        c.table.Edit();
        c.table.Fields(1).setAsString(QStringLiteral("EDT"));
        c.table.Post();
        QCOMPARE(scalar(db, QStringLiteral(R"(SELECT "i.j" FROM da_dots)")).toString(), QStringLiteral("EDT"));
    } else {
        // The driver cut the name: two fields name one column, so no edit.
        const QString refused = thrown<EDatabaseError>([&] { c.table.Edit(); });
        // With the cut name two fields would be called j, so Edit is refused, and the message has
        // to name the column in question.
        QVERIFY2(refused.contains(QStringLiteral("«j»")), qPrintable(refused));
    }
    // Holds on both paths: j was never the column asked for and must be unchanged.
    QCOMPARE(scalar(db, QStringLiteral("SELECT j FROM da_dots")).toString(), QStringLiteral("same"));
}

// The database refuses: the row stays in editing with the user's values.
void TestComponents::refusedPostKeepsTheEditedValues()
{
    USE_ENGINE(db);
    Components c(db);
    openItems(c.query, QStringLiteral("id, name, qty"));
    c.query.Edit();
    // The NULL name is what the database turns down; the quantity beside it is valid and shows
    // whether the rest of the edit survives.
    c.query.Fields(1).setValue(QVariant());
    c.query.Fields(2).setValue(42);
    QVERIFY(!thrown<EOleException>([&] { c.query.Post(); }).startsWith(u'<'));
    // Staying in editing lets the user correct the value and post again.
    QCOMPARE(c.query.State(), dsEdit);
    QVERIFY(c.query.Fields(1).IsNull());
    QCOMPARE(c.query.Fields(2).Value().toInt(), 42);
    QCOMPARE(c.query.rowValue(0, 2).toInt(), 42); // the grid shows the values being edited
    c.query.Cancel();
    // Cancel drops the edited copy and brings back the row as it was read.
    QCOMPARE(c.query.Fields(1).AsString(), QStringLiteral("alpha"));
}

// The row went away behind the dataset's back: neither an edit nor a
// delete hits another row.
void TestComponents::vanishedRowIsNotWritten()
{
    USE_ENGINE(db);
    Components c(db);
    openItems(c.query, QStringLiteral("id, name, qty"));
    c.query.setRecNo(3);
    // Done on another connection while the query still holds the row in its buffer, as another
    // user might do it.
    runDirect(db, QStringLiteral("DELETE FROM da_items WHERE id = 3"));
    c.query.Edit();
    c.query.Fields(2).setValue(99);
    // The UPDATE matches no row, which the engine itself does not count as an error; the dataset
    // has to turn that into a refusal, or the edit would be lost without notice.
    QCOMPARE(thrown<EOleException>([&] { c.query.Post(); }), LostRow);
    QCOMPARE(c.query.State(), dsEdit);
    QCOMPARE(c.query.Fields(2).Value().toInt(), 99);
    c.query.Cancel();
    // After the Cancel the same stale row is still current, and deleting it must fail in the same
    // way.
    QCOMPARE(thrown<EOleException>([&] { c.query.Delete(); }), LostRow);
}

// A duplicate key on insert is refused and the new row's values stay.
void TestComponents::duplicateKeyKeepsTheNewRow()
{
    USE_ENGINE(db);
    Components c(db);
    openItems(c.query, QStringLiteral("id, name, qty"));
    c.query.Insert();
    // Id 1 is already in the table, so the key of the new row collides.
    c.query.Fields(0).setValue(1);
    c.query.Fields(1).setValue(QStringLiteral("dup"));
    QVERIFY(!thrown<EOleException>([&] { c.query.Post(); }).startsWith(u'<'));
    // Still inserting, not browsing: the user can change the id and post once more.
    QCOMPARE(c.query.State(), dsInsert);
    QCOMPARE(c.query.Fields(1).AsString(), QStringLiteral("dup"));
}

void TestComponents::dataSource()
{
    USE_ENGINE(db);
    Components c(db);
    QSignalSpy rebound(&c.source, &TDataSource::dataSetChanged);
    QSignalSpy active(&c.source, &TDataSource::activeChanged);
    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items"));
    c.query.Open();
    // The query opened before it was bound, so its signal went past the data source.
    QCOMPARE(active.count(), 0); // the table is bound, not the query
    c.source.setDataSet(&c.query);
    QCOMPARE(rebound.count(), 1);
    // Rows are shown when the data source is enabled and its dataset is open; the next lines take
    // away one condition and then the other.
    QVERIFY(c.source.showsRows());
    c.source.setEnabled(false);
    QVERIFY(!c.source.showsRows());
    c.source.setEnabled(true);
    QVERIFY(c.source.showsRows());
    c.query.Close();
    QCOMPARE(active.count(), 1);
    QVERIFY(!c.source.showsRows());
    c.source.setDataSet(&c.query); // the same dataset: bound afresh, still forwarded once
    QCOMPARE(rebound.count(), 2);
    c.query.Open();
    // If binding the same dataset again had connected its signal a second time, this one open
    // would have raised the count by two.
    QCOMPARE(active.count(), 2);
    c.query.Close();
    c.source.setDataSet(&c.table);
    c.query.Open();
    // The third signal came from the Close before the rebinding; the Open after it must add none.
    QCOMPARE(active.count(), 3); // the old dataset no longer reaches the data source
    c.source.setAutoEdit(false);
    QVERIFY(!c.source.AutoEdit());
}

void TestComponents::statusReadsWhileServerStopped()
{
    const QString ctl = qEnvironmentVariable("VETTREL_PG_CTL"), dir = qEnvironmentVariable("VETTREL_PG_DIR");
    // The macro skips in a run by hand and fails where engines are required; both leave the test
    // before anything is stopped.
    if (ctl.isEmpty() || dir.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_PG_CTL not set: no PostgreSQL server to stop"));
    const EngineProfile engine = engineNamed(QStringLiteral("postgresql"), dir_.path());
    // This test takes no engine row, so it has to build its tables itself.
    createTables(engine);
    Components c(engine);
    c.table.setConnectionString(engine.connectionString);
    c.table.setTableName(QStringLiteral("da_items"));
    c.query.setSQLText(QStringLiteral("SELECT id FROM da_items"));
    // Connection and datasets are opened before the server is stopped, because opening needs its
    // answers and would hang.
    c.connection.Open();
    c.query.Open();
    c.table.Open();

    // Runs the control script and returns its exit code; the watchdog calls it from its own thread
    // as well.
    auto pg = [&](const char *what) { return QProcess::execute(QStringLiteral("bash"), {ctl, QString::fromLatin1(what), dir}); };
    QCOMPARE(pg("suspend"), 0);
    // Resumes in every case; and if a read waited for the server, the watchdog
    // wakes it up and the test fails.
    std::atomic<bool> done{false}, fired{false};
    std::thread watchdog([&] {
        // 200 waits of 50 ms give the reads about ten seconds, and done ends the wait early.
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            // Marked before the server is woken, so the main thread, which can go on only after
            // that, finds the flag set.
            fired = true;
            pg("resume");
        }
    });
    // The destructor runs even when a check below returns early. It is declared after the
    // components and so runs before theirs, which means the server is awake again when they close
    // their connections.
    struct Resume {
        std::function<void()> f;
        ~Resume() { f(); }
    } resume{[&] {
        // The flag is set first so that the watchdog stops within one wait. Joining comes before
        // resuming, so the two threads do not run the script at the same time, and a thread left
        // unjoined would end the program.
        done = true;
        watchdog.join();
        pg("resume");
    }};

    // Only properties are read, no data: each has to be answered from what the components already
    // know, without asking the server.
    for (int i = 0; i < 100; ++i) {
        QVERIFY(c.connection.Connected());
        QVERIFY(!c.connection.ConnectionString().isEmpty());
        QCOMPARE(c.command.ConnectionString(), QString());
        QVERIFY(c.query.Active());
        QVERIFY(c.table.Active());
        QCOMPARE(c.query.ConnectionString(), QString());
        QCOMPARE(c.table.ConnectionString(), engine.connectionString);
        QVERIFY(c.source.Enabled());
    }
    // A read that waited would still return once the watchdog had woken the server, so the flag is
    // what gives it away.
    QVERIFY2(!fired, "a status read waited for the stopped server");
}

// SQLite keeps a DECIMAL(18,2) value as a REAL or an INTEGER; the dataset
// reads it as SQLite's own text of the number would read, whichever of its
// paths (the number itself, or its text) a value takes.
void TestComponents::sqliteNumbersInDecimalColumns()
{
    // Works on an SQLite file of its own in the temporary directory, so it runs once and not for
    // each engine.
    TADOQuery q;
    q.setName(QStringLiteral("ADOQuery1"));
    q.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir_.filePath(QStringLiteral("dec.db")));
    q.setSQLText(QStringLiteral("CREATE TABLE d (id INTEGER PRIMARY KEY, v DECIMAL(18,2))"));
    q.ExecSQL();
    // Each pair is the SQL put into the INSERT and the text expected when it is read. SQLite
    // evaluates the first part and chooses how to store it, so 0.1 + 0.2 arrives as a REAL and 12
    // as an INTEGER.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("1.005"), QStringLiteral("1.005")}, // more digits than the scale: kept, first
        {QStringLiteral("0.1 + 0.2"), QStringLiteral("0.30")}, // 0.30000000000000004 as a double
        {QStringLiteral("12"), QStringLiteral("12.00")},       // kept as an INTEGER
        {QStringLiteral("-0.05"), QStringLiteral("-0.05")},
        {QStringLiteral("0.125"), QStringLiteral("0.125")},    // a tie at the scale is not rounded
        {QStringLiteral("1234567890123.45"), QStringLiteral("1234567890123.45")},   // 15 digits
        {QStringLiteral("12345678901234.56"), QStringLiteral("12345678901234.60")}, // 16: as SQLite writes it
        {QStringLiteral("-9007199254740993"), QStringLiteral("-9007199254740993.00")}, // beyond a double
        {QStringLiteral("NULL"), QString()},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // The index serves as the id, which lets the SELECT below return the rows in the order of
        // the list.
        q.setSQLText(QStringLiteral("INSERT INTO d VALUES (%1, %2)").arg(i).arg(cases[i].first));
        q.ExecSQL();
    }
    for (const TCursorLocation location : {clUseClient, clUseServer}) {
        q.setCursorLocation(location);
        q.setSQLText(QStringLiteral("SELECT v FROM d ORDER BY id"));
        q.Open();
        QCOMPARE(q.Fields(0).DataType(), ftBCD);
        for (const auto &[value, shown] : cases) {
            // Fewer rows than cases would otherwise compare the last row again and again.
            QVERIFY(!q.Eof());
            // The value is put into the message, since one loop covers the whole list; for NULL
            // the expected text is empty.
            QVERIFY2(q.Fields(0).AsString() == shown, qPrintable(value + QStringLiteral(" read as ") + q.Fields(0).AsString()));
            q.Next();
        }
        // The next round changes cursor location, which an open dataset refuses.
        q.Close();
    }
}

// Makes a main with a QCoreApplication, so no display is needed. The moc file is included after it
// because the test class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestComponents)
#include "test_components.moc"
