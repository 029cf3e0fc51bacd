// Where an edit goes: on every engine, after each edit or delete the
// database holds exactly what was typed in exactly the row shown, or
// nothing changed and the refusal names the field and why. Judged on a
// session of its own; what the tables held before and after is printed.
#include "data_access/errors.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/session.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "tests/data_access/engine_fixture.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace vettrel;

namespace {

// A substring test, so both "postgresql" and "odbc-postgresql" pass; whatever else the suite
// names, "embedded" included, takes the SQLite statements.
bool pgFamily(const EngineProfile &e) { return e.name.contains(u"postgresql"); }

// Drops whatever a previous row of the test left, then builds the tables that need triggers or a
// view. The first drops also cover ep_emp, ep_cur, ep_arch and ep_alias, which commonRows()
// creates without IF NOT EXISTS and which would otherwise fail on the second run. Dropping a table
// takes its triggers with it, so those need no drop of their own.
QStringList sqliteSetUp()
{
    // One table to a statement, as SQLite's DROP TABLE takes a single name. The triggers are
    // declared OF v and set only stamp, so their own update does not fire them again.
    return {
        QStringLiteral("DROP VIEW IF EXISTS ep_view"),
        QStringLiteral("DROP TABLE IF EXISTS ep_emp"), QStringLiteral("DROP TABLE IF EXISTS ep_cur"),
        QStringLiteral("DROP TABLE IF EXISTS ep_arch"), QStringLiteral("DROP TABLE IF EXISTS ep_alias"),
        QStringLiteral("DROP TABLE IF EXISTS ep_trg"), QStringLiteral("DROP TABLE IF EXISTS ep_trgk"),
        QStringLiteral("DROP TABLE IF EXISTS ep_vbase"),
        QStringLiteral("CREATE TABLE ep_trg (id INTEGER PRIMARY KEY, v VARCHAR(20), stamp VARCHAR(40))"),
        QStringLiteral("CREATE TRIGGER ep_trg_after AFTER UPDATE OF v ON ep_trg BEGIN "
                       "UPDATE ep_trg SET stamp = 'trig:' || NEW.v WHERE id = NEW.id; END"),
        QStringLiteral("CREATE TABLE ep_trgk (v VARCHAR(20), stamp VARCHAR(40))"),
        QStringLiteral("CREATE TRIGGER ep_trgk_after AFTER UPDATE OF v ON ep_trgk BEGIN "
                       "UPDATE ep_trgk SET stamp = 'trig:' || NEW.v WHERE v = NEW.v; END"),
        QStringLiteral("CREATE TABLE ep_vbase (id INTEGER PRIMARY KEY, v VARCHAR(20))"),
        QStringLiteral("CREATE VIEW ep_view AS SELECT id, v FROM ep_vbase"),
        QStringLiteral("CREATE TRIGGER ep_view_upd INSTEAD OF UPDATE ON ep_view BEGIN "
                       "UPDATE ep_vbase SET v = NEW.v WHERE id = OLD.id; END"),
    };
}

// The PostgreSQL counterpart of sqliteSetUp(), with the tables only this engine can hold. CASCADE
// matters for ep_par: its child ep_chi is not in the drop list and goes with the parent. The
// trigger functions outlive their tables, hence CREATE OR REPLACE. The view's function returns NEW
// because a NULL from an INSTEAD OF trigger would make the server count no row as updated, while
// the return value of the AFTER triggers is ignored.
QStringList pgSetUp()
{
    // The rows are built so that a misplaced write shows. Both ep_items tables hold key 1, so an
    // update sent to the wrong schema would still find a row. In ep_case both rows have id = 7, so
    // a condition on the unquoted id instead of "ID" would match two rows rather than one.
    return {
        QStringLiteral("DROP VIEW IF EXISTS ep_view"),
        QStringLiteral("DROP TABLE IF EXISTS ep_emp, ep_cur, ep_arch, ep_alias, ep_trg, ep_trgk, ep_vbase, ep_items, "
                       "ep_case, ep_par CASCADE"),
        QStringLiteral("DROP SCHEMA IF EXISTS ep_s2 CASCADE"),
        QStringLiteral("CREATE TABLE ep_trg (id int PRIMARY KEY, v varchar(20), stamp varchar(40))"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ep_trg_f() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN UPDATE ep_trg SET stamp = 'trig:' || NEW.v WHERE id = NEW.id; RETURN NULL; END$$"),
        QStringLiteral("CREATE TRIGGER ep_trg_after AFTER UPDATE OF v ON ep_trg FOR EACH ROW "
                       "WHEN (pg_trigger_depth() = 0) EXECUTE FUNCTION ep_trg_f()"),
        QStringLiteral("CREATE TABLE ep_trgk (v varchar(20), stamp varchar(40))"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ep_trgk_f() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN UPDATE ep_trgk SET stamp = 'trig:' || NEW.v WHERE v = NEW.v; RETURN NULL; END$$"),
        QStringLiteral("CREATE TRIGGER ep_trgk_after AFTER UPDATE OF v ON ep_trgk FOR EACH ROW "
                       "WHEN (pg_trigger_depth() = 0) EXECUTE FUNCTION ep_trgk_f()"),
        QStringLiteral("CREATE TABLE ep_vbase (id int PRIMARY KEY, v varchar(20))"),
        QStringLiteral("CREATE VIEW ep_view AS SELECT id, v FROM ep_vbase"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ep_view_f() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN UPDATE ep_vbase SET v = NEW.v WHERE id = OLD.id; RETURN NEW; END$$"),
        QStringLiteral("CREATE TRIGGER ep_view_upd INSTEAD OF UPDATE ON ep_view FOR EACH ROW EXECUTE FUNCTION ep_view_f()"),
        QStringLiteral("CREATE SCHEMA ep_s2"),
        QStringLiteral("CREATE TABLE ep_items (id int PRIMARY KEY, v varchar(20))"),
        QStringLiteral("CREATE TABLE ep_s2.ep_items (id int PRIMARY KEY, v varchar(20))"),
        QStringLiteral("INSERT INTO ep_items VALUES (1, 'public')"),
        QStringLiteral("INSERT INTO ep_s2.ep_items VALUES (1, 's2')"),
        QStringLiteral(R"(CREATE TABLE ep_case ("ID" int PRIMARY KEY, id int, v varchar(20)))"),
        QStringLiteral("INSERT INTO ep_case VALUES (1, 7, 'a'), (2, 7, 'b')"),
        QStringLiteral("CREATE TABLE ep_par (v varchar(20), n int)"),
        QStringLiteral("CREATE TABLE ep_chi () INHERITS (ep_par)"),
        QStringLiteral("INSERT INTO ep_par VALUES ('p', 1)"),
        QStringLiteral("INSERT INTO ep_chi VALUES ('c', 1)"), // the same ctid as the parent's row
    };
}

// Has to run after either set-up list: it inserts into ep_trg, ep_trgk and ep_vbase, which those
// lists create, and relies on their drops for the tables it creates itself.
QStringList commonRows()
{
    // Values repeat on purpose of the checks: ep_cur and ep_arch share key 1, so a union row's key
    // alone does not tell its table, and ep_alias holds 'x' in both a and b, so only the written
    // column reveals where an edit went. Ann has no boss, so the self-join yields the single row
    // of Bob, with Ann as the other side.
    return {
        QStringLiteral("CREATE TABLE ep_emp (id INTEGER PRIMARY KEY, name VARCHAR(20), dept VARCHAR(20), boss INTEGER)"),
        QStringLiteral("INSERT INTO ep_emp VALUES (1, 'Ann', 'HQ', NULL), (2, 'Bob', 'Sales', 1)"),
        QStringLiteral("CREATE TABLE ep_cur (id INTEGER PRIMARY KEY, status VARCHAR(20))"),
        QStringLiteral("CREATE TABLE ep_arch (id INTEGER PRIMARY KEY, status VARCHAR(20))"),
        QStringLiteral("INSERT INTO ep_cur VALUES (1, 'open')"),
        QStringLiteral("INSERT INTO ep_arch VALUES (1, 'closed')"),
        QStringLiteral("CREATE TABLE ep_alias (id INTEGER PRIMARY KEY, a VARCHAR(20), b VARCHAR(20))"),
        QStringLiteral("INSERT INTO ep_alias VALUES (1, 'x', 'x')"),
        QStringLiteral("INSERT INTO ep_trg VALUES (1, 'a', NULL)"),
        QStringLiteral("INSERT INTO ep_trgk VALUES ('a', NULL), ('b', NULL)"),
        QStringLiteral("INSERT INTO ep_vbase VALUES (1, 'a')"),
    };
}

// EditTwice posts to the same row two times without reopening the dataset, so the second post must
// find a row that the first one, and any trigger, has already changed.
enum class Action { Edit, EditTwice, Delete };

// One scenario, filled by position in kCases, so the order of the members is part of the format.
// An empty `after` means refusal, which is why a delete that succeeds needs a judge query that
// still returns some row: "other schema: delete" reads both ep_items tables and expects
// "public|1|public".
struct EditCase {
    const char *name;
    bool pgOnly;     // a form SQLite has not (schemas, quoted case, inheritance), or reads it cannot tell apart
    QString open;    // "SELECT ..." for a query, else a table's name
    // Zero-based position in the opened dataset, compared as text with findValue.
    int findField;   // the row shown: the one whose field findField reads findValue
    QString findValue;
    Action action;
    // Both stay empty for Action::Delete, which never reads them.
    QString field, value;
    // What the tables hold after (rows "a|b", "; " between); empty: refused,
    // with `refusal` in the text and nothing changed.
    QString after;
    // Matched as a part of the message, so it can name just the field, or the field with the
    // reason.
    QString refusal;
    // Run before and after the edit and compared as one string, so with several rows it needs an
    // ORDER BY to give the same text each time.
    QString judge;   // the rows of the tables concerned, ordered
    // Checked only for writes that succeed, and skipped when empty.
    QString shown = {}; // field=value the row shows after the write: what is stored
};

// The self-joins show the rule at work. The row found is Bob's (e.id 2), joined to Ann (m.id 1).
// Setting boss_dept must change Ann's row, giving "1|Ann|X; 2|Bob|Sales", and that is expected
// only where m.id is among the fields; without it the edit must be refused. The keyless trigger
// case goes from b to c to c2, so the table ends with "c2|trig:c2" and row a untouched. For the
// inherited table the judge reads tableoid, which tells the child's row from the parent's.
const EditCase kCases[] = {
    {"self-join", false, QStringLiteral("SELECT e.id, e.name, m.dept AS boss_dept FROM ep_emp e JOIN ep_emp m ON m.id = e.boss"),
     0, QStringLiteral("2"), Action::Edit, QStringLiteral("boss_dept"), QStringLiteral("X"), {},
     QStringLiteral("«boss_dept»"), QStringLiteral("SELECT id, name, dept FROM ep_emp ORDER BY id")},
    // PostgreSQL's plan tells which read of the table each column comes
    // from; SQLite's refuses both below (the case above).
    {"self-join: the other read's key among the fields", true,
     QStringLiteral("SELECT e.id, e.name, m.id AS boss_id, m.dept AS boss_dept FROM ep_emp e JOIN ep_emp m ON m.id = e.boss"),
     0, QStringLiteral("2"), Action::Edit, QStringLiteral("boss_dept"), QStringLiteral("X"),
     QStringLiteral("1|Ann|X; 2|Bob|Sales"), {}, QStringLiteral("SELECT id, name, dept FROM ep_emp ORDER BY id"),
     QStringLiteral("boss_dept=X")},
    {"self-join: a field of the read whose key is there", true,
     QStringLiteral("SELECT e.id, e.name, m.dept AS boss_dept FROM ep_emp e JOIN ep_emp m ON m.id = e.boss"), 0,
     QStringLiteral("2"), Action::Edit, QStringLiteral("name"), QStringLiteral("Robert"),
     QStringLiteral("1|Ann|HQ; 2|Robert|Sales"), {}, QStringLiteral("SELECT id, name, dept FROM ep_emp ORDER BY id"),
     QStringLiteral("boss_dept=HQ")},
    {"union: edit of the second part", false,
     QStringLiteral("SELECT id, status FROM ep_cur UNION ALL SELECT id, status FROM ep_arch"), 1, QStringLiteral("closed"),
     Action::Edit, QStringLiteral("status"), QStringLiteral("gone"), {}, QStringLiteral("«status»"),
     QStringLiteral("SELECT 'cur', id, status FROM ep_cur UNION ALL SELECT 'arch', id, status FROM ep_arch ORDER BY 1")},
    {"union: delete of the second part", false,
     QStringLiteral("SELECT id, status FROM ep_cur UNION ALL SELECT id, status FROM ep_arch"), 1, QStringLiteral("closed"),
     Action::Delete, {}, {}, {}, QStringLiteral("строку нельзя удалить"),
     QStringLiteral("SELECT 'cur', id, status FROM ep_cur UNION ALL SELECT 'arch', id, status FROM ep_arch ORDER BY 1")},
    {"other schema", true, QStringLiteral("SELECT id, v FROM ep_s2.ep_items"), 0, QStringLiteral("1"), Action::Edit,
     QStringLiteral("v"), QStringLiteral("s2 new"), QStringLiteral("public|1|public; s2|1|s2 new"), {},
     QStringLiteral("SELECT 'public', id, v FROM ep_items UNION ALL SELECT 's2', id, v FROM ep_s2.ep_items ORDER BY 1")},
    {"other schema, a parameter bound", true, QStringLiteral("SELECT id, v FROM ep_s2.ep_items WHERE id = :id"), 0,
     QStringLiteral("1"), Action::Edit, QStringLiteral("v"), QStringLiteral("s2 bound"),
     QStringLiteral("public|1|public; s2|1|s2 bound"), {},
     QStringLiteral("SELECT 'public', id, v FROM ep_items UNION ALL SELECT 's2', id, v FROM ep_s2.ep_items ORDER BY 1")},
    {"other schema: delete", true, QStringLiteral("SELECT id, v FROM ep_s2.ep_items"), 0, QStringLiteral("1"),
     Action::Delete, {}, {}, QStringLiteral("public|1|public"), {},
     QStringLiteral("SELECT 'public', id, v FROM ep_items UNION ALL SELECT 's2', id, v FROM ep_s2.ep_items ORDER BY 1")},
    {"alias", false, QStringLiteral("SELECT id, a AS b FROM ep_alias"), 0, QStringLiteral("1"), Action::Edit,
     QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("1|y|x"), {}, QStringLiteral("SELECT id, a, b FROM ep_alias")},
    {"computed column: its base column beside", false,
     QStringLiteral("SELECT id, name, upper(name) AS shout FROM ep_emp"), 0, QStringLiteral("1"), Action::Edit,
     QStringLiteral("name"), QStringLiteral("Anna"), QStringLiteral("1|Anna|HQ; 2|Bob|Sales"), {},
     QStringLiteral("SELECT id, name, dept FROM ep_emp ORDER BY id")},
    {"computed column: itself", false, QStringLiteral("SELECT id, name, upper(name) AS shout FROM ep_emp"), 0,
     QStringLiteral("1"), Action::Edit, QStringLiteral("shout"), QStringLiteral("ANNA"), {},
     QStringLiteral("«shout» нельзя изменить: оно вычислено"), QStringLiteral("SELECT id, name, dept FROM ep_emp ORDER BY id")},
    {"AFTER trigger, keyed", false, QStringLiteral("SELECT id, v, stamp FROM ep_trg"), 0, QStringLiteral("1"),
     Action::Edit, QStringLiteral("v"), QStringLiteral("new"), QStringLiteral("1|new|trig:new"), {},
     QStringLiteral("SELECT id, v, stamp FROM ep_trg"), QStringLiteral("stamp=trig:new")},
    {"AFTER trigger, keyless, edited twice", false, QStringLiteral("ep_trgk"), 0, QStringLiteral("b"), Action::EditTwice,
     QStringLiteral("v"), QStringLiteral("c"), QStringLiteral("a|NULL; c2|trig:c2"), {},
     QStringLiteral("SELECT v, stamp FROM ep_trgk ORDER BY v"), QStringLiteral("stamp=trig:c2")},
    {"INSTEAD OF view", false, QStringLiteral("ep_view"), 0, QStringLiteral("1"), Action::Edit, QStringLiteral("v"),
     QStringLiteral("through the view"), QStringLiteral("1|through the view"), {}, QStringLiteral("SELECT id, v FROM ep_vbase")},
    {"key \"ID\" beside a column id", true, QStringLiteral("SELECT * FROM ep_case"), 0, QStringLiteral("2"), Action::Edit,
     QStringLiteral("v"), QStringLiteral("b2"), QStringLiteral("1|7|a; 2|7|b2"), {},
     QStringLiteral(R"(SELECT "ID", id, v FROM ep_case ORDER BY "ID")")},
    {"keyless inherited table", true, QStringLiteral("ep_par"), 0, QStringLiteral("c"), Action::Edit, QStringLiteral("n"),
     QStringLiteral("5"), QStringLiteral("ep_chi|c|5; ep_par|p|1"), {},
     QStringLiteral("SELECT CAST(tableoid::regclass AS text), v, n FROM ep_par ORDER BY 1")},
};

// The rows `sql` reads on a session of its own, as text.
QString rowsOf(const EngineProfile &engine, const QString &sql)
{
    // A separate connection sees only what the dataset's own has committed, so an edit left
    // pending there would not count as written.
    auto session = openSession(engine.connectionString, cmUnknown, std::nullopt);
    QString out;
    {
        // The inner block ends the query's life before the session is closed; a query still alive
        // would hold on to the connection.
        QSqlQuery q = session->newQuery(false, true);
        // The error text takes the place of the rows, so a judge query that cannot run is visible
        // in the printed line.
        if (!q.exec(sql))
            return QStringLiteral("<") + q.lastError().text() + u'>';
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            // NULL is spelled out to keep it apart from empty text: an unstamped ep_trgk row reads
            // "a|NULL", not "a|".
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << cells.join(u'|');
        }
        out = rows.join(QStringLiteral("; "));
    }
    session->close();
    return out;
}

// Runs f and turns a thrown Exception into its message; an empty result means f ran to its end.
// Other exception types are not caught here and reach Qt Test.
template <class F>
QString refusal(F &&f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

} // namespace

// Each data row rebuilds its tables and opens its own dataset, so rows do not depend on one
// another and can be run singly by tag.
class TestEditPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Set once before any data row opens an engine, so that data kept under the XDG data
        // directory lands in the temporary one and not in the user's home.
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    }

    // Crosses five engine names with every entry of kCases. Engines that are absent and forms that
    // an engine lacks are still listed and are skipped at run time, so they appear in the report.
    void writesWhereTheRowIs_data()
    {
        // The suite's engines and the embedded default.
        QTest::addColumn<QString>("engine");
        // The index into kCases, not the case itself.
        QTest::addColumn<int>("variant");
        for (const char *engine : {"sqlite", "postgresql", "odbc-sqlite", "odbc-postgresql", "embedded"})
            for (int i = 0; i < int(std::size(kCases)); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QString::fromUtf8(kCases[i].name))))
                    << QString::fromLatin1(engine) << i;
    }

    // Rebuilds the tables, opens the query or table, moves to the wanted row, edits or deletes it,
    // and then judges by rowsOf() on another connection rather than by the dataset's own view. A
    // case passes either as a refusal that left the tables alone or as a write that gave exactly
    // the expected rows.
    void writesWhereTheRowIs()
    {
        QFETCH(QString, engine);
        QFETCH(int, variant);
        const EngineProfile db = engineNamed(engine, dir_.path());
        // Both skips come before the set-up, so nothing is run on an engine that is missing or on
        // a case that does not apply.
        if (!db.skipReason.isEmpty())
            VETTREL_SKIP_MISSING_ENGINE(db.skipReason);
        const EditCase &c = kCases[variant];
        const bool pg = pgFamily(db);
        if (c.pgOnly && !pg)
            QSKIP("SQLite has no such form, or refuses it (the self-join)");
        // Set-up first, then the common rows: the concatenation order is what lets the inserts
        // find their tables.
        for (const QString &sql : (pg ? pgSetUp() : sqliteSetUp()) + commonRows())
            runDirect(db, sql);

        const bool query = c.open.startsWith(QStringLiteral("SELECT"));
        TADOQuery q;
        TADOTable t;
        // Both objects exist, but only the one chosen here is opened. The cast gives the two
        // branches the common base type, without which the conditional would not compile.
        TCustomADODataSet &data = query ? static_cast<TCustomADODataSet &>(q) : t;
        data.setName(query ? QStringLiteral("ADOQuery1") : QStringLiteral("ADOTable1"));
        data.setConnectionString(db.connectionString);
        // Only the bound-parameter case has :id in its text; the value is set on q for the others
        // too.
        q.setParameter(QStringLiteral("id"), 1);
        if (query)
            q.setSQLText(c.open);
        else
            t.setTableName(c.open);
        data.Open();
        // Searches by value because most of the opened queries have no ORDER BY, so a row's
        // position is not fixed. It stops at the first match.
        while (!data.Eof() && data.Fields(c.findField).AsString() != c.findValue)
            data.Next();
        // Past the end there is no row to edit, and a refusal caused by that would be mistaken for
        // the one under test.
        QVERIFY2(!data.Eof(), "the row to edit is not there");

        const QString before = rowsOf(db, c.judge);
        // The whole sequence is inside, so a refusal counts whether it comes from Edit, the
        // assignment, Post or Delete.
        const QString why = refusal([&] {
            if (c.action == Action::Delete) {
                data.Delete();
                return;
            }
            for (int n = 0; n < (c.action == Action::EditTwice ? 2 : 1); ++n) {
                data.Edit();
                // The first pass writes the value as given, the second adds "2": "c", then "c2".
                data.FieldByName(c.field).setAsString(n ? c.value + u'2' : c.value);
                data.Post();
            }
        });
        const QString after = rowsOf(db, c.judge);
        // Printed before the checks, so a failing row shows its tables as well.
        qInfo().noquote() << QStringLiteral("%1 | %2 | before: %3 | after: %4 | %5")
                                 .arg(db.name, QString::fromUtf8(c.name), before, after,
                                      why.isEmpty() ? QStringLiteral("written") : why);
        if (c.after.isEmpty()) {
            QVERIFY2(!why.isEmpty(), "written where it should have been refused");
            QVERIFY2(why.contains(c.refusal), qPrintable(why));
            // A message alone is not enough: the tables must also read as they did before the
            // attempt.
            QCOMPARE(after, before);
            return;
        }
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(after, c.after);
        if (!c.shown.isEmpty()) {
            const QString field = c.shown.section(u'=', 0, 0), value = c.shown.section(u'=', 1);
            // Read from the still open dataset, so it must have picked up what the database
            // stored, such as the trigger's "trig:new" that was never typed.
            QCOMPARE(data.FieldByName(field).AsString(), value);
        }
    }

private:
    // Lives as long as the test object, hence through every data row, and deletes its directory
    // when destroyed.
    QTemporaryDir dir_;
};

QTEST_MAIN(TestEditPlacement)
#include "test_edit_placement.moc"
