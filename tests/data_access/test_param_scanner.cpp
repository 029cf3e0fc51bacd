// Which :name parameters ParamCheck finds in an SQL text.
#include "data_access/param_scanner.h"

#include <QtTest>

using namespace vettrel;

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row, so
// renaming one of a pair means renaming the other.
class TestParamScanner : public QObject {
    Q_OBJECT

private slots:
    void scans_data();
    void scans();
    void followsTransactions_data();
    void followsTransactions();
};

void TestParamScanner::scans_data()
{
    // Columns are filled by position in the row stream below and fetched by name and type in
    // scans(), so all three places change together.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("dollarQuotes");
    // Names are expected in order of first appearance, in the first spelling met, and repeats are
    // matched without regard to case, Cyrillic included: ":Id, :id, :ID2" gives Id and ID2. A
    // colon counts only with a name character right after it, so "a : b" gives nothing while
    // "10:30" gives "30". Rows that omit dollarQuotes run with it false.
    const struct { const char *sql; QStringList names; bool dollarQuotes = false; } cases[] = {
        {"", {}},
        {"select * from t where a = :a and b = :B or c = :a", {"a", "B"}},
        {"insert into t values (:Id, :id, :ID2)", {"Id", "ID2"}},
        {"where n = :Имя and m = :имя and k=:_x1", {"Имя", "_x1"}},
        {"select ':q1', \":q2\", [col:q3], 'it''s :q4' from t where x = :yes", {"yes"}},
        {"-- :c1\nselect :d /* :c2\n :c3 */ , :f -- :c4", {"d", "f"}},
        {"select x::int, y::numeric(10,2) from t where z = :p", {"p"}},
        {"begin x := 1; :v := 2; end", {"v"}},
        {"select : , :, a : b, 10:30", {"30"}},
        {"select 'unterminated :a", {}},
        {"select /* unterminated :a", {}},
        {"select [unterminated :a", {}},
        {"select :a-- :b\r:c", {"a", "c"}},
        // PostgreSQL's dollar-quoted and escape strings are text.
        {"select $$ :x $$, :y", {"y"}, true},
        {"select $fn$ :x $$ :z $fn$ || :y", {"y"}, true},
        {"select E'it\\'s :x', e'\\\\', :y", {"y"}, true},
        {"select $1, x$y$ || :a, $ :b, $unterminated$ :c", {"a", "b"}, true},
        {"select :a, $ab $$ :b", {"a"}, true},
        {"select name$ from t where x$ = :p", {"p"}, true},
        {"select E'it\\'s :x'", {"x"}}, // other engines: the string ends at \'
    };
    for (const auto &c : cases)
        QTest::newRow(c.sql) << QString::fromUtf8(c.sql) << c.names << c.dollarQuotes;
}

void TestParamScanner::scans()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(bool, dollarQuotes);
    // The list comparison is exact, so a wrong order, a kept duplicate or a changed spelling fails
    // too.
    QCOMPARE(scanParameters(sql, dollarQuotes), names);
}

// Whether a text leaves a transaction open, as an ODBC session follows the
// user's texts, by the leading words of each statement only.
void TestParamScanner::followsTransactions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("dialect"); // 0 SQLite, 1 PostgreSQL, 2 SQL Server
    // Several rows guard against splitting at the wrong semicolon: cut at each one, the CREATE
    // TRIGGER text would leave a statement led by END and wrongly give false. "COMMIT; BEGIN"
    // closes and then reopens, so it ends true.
    const struct { const char *sql; bool before, after; int dialect = 0; } cases[] = {
        {"BEGIN", false, true},
        {"  -- why\n /* now */ begin transaction;", false, true},
        {"BEGIN IMMEDIATE TRANSACTION", false, true},
        {"START TRANSACTION ISOLATION LEVEL SERIALIZABLE", false, true, 1},
        {"select 'BEGIN'", false, false},
        {"COMMIT", true, false},
        {"end transaction", true, false},
        {"ROLLBACK", true, false},
        {"ROLLBACK TO SAVEPOINT a", true, true},
        {"rollback transaction to a", true, true},
        {"ABORT", true, false, 1},
        {"COMMIT PREPARED 'x'", true, true, 1},
        {"PREPARE TRANSACTION 'x'", true, false, 1},
        {"BEGIN; INSERT INTO t VALUES (1); COMMIT", false, false},
        {"COMMIT; BEGIN", true, true},
        {"INSERT INTO t VALUES ('; COMMIT')", true, true},
        {"DO $$BEGIN PERFORM 1; END$$", true, true, 1},
        {"CREATE TRIGGER t AFTER INSERT ON x BEGIN SELECT 1; END", true, true},
        // Transact-SQL: bare BEGIN and END are a block's.
        {"BEGIN SELECT 1 END", false, false, 2},
        {"BEGIN TRAN", false, true, 2},
        {"IF 1 = 1 BEGIN SELECT 1 END", true, true, 2},
        {"COMMIT TRANSACTION", true, false, 2},
    };
    // Both flags are bool, so Qt's type check would not notice them swapped here.
    for (const auto &c : cases)
        QTest::newRow(c.sql) << QString::fromUtf8(c.sql) << c.before << c.after << c.dialect;
}

void TestParamScanner::followsTransactions()
{
    QFETCH(QString, sql);
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(int, dialect);
    // Dialect 1 sets the first flag and 2 the second; 0, the default, leaves both false.
    QCOMPARE(transactionOpenAfter(sql, before, {dialect == 1, dialect == 2}), after);
}

// No application object is created, which is enough because both tests only call functions on
// strings.
QTEST_APPLESS_MAIN(TestParamScanner)
#include "test_param_scanner.moc"
