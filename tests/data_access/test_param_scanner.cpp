// Which :name parameters ParamCheck finds in an SQL text.
#include "data_access/param_scanner.h"

#include <QtTest>

using namespace vettrel;

// Table-driven check of scanParameters(): each row gives an SQL text, the names expected and
// whether dollar quoting applies, and one test body compares them. Names come in order of first
// appearance, and repeats differing only in case fold into the first spelling, so :Id, :id, :ID2
// gives Id and ID2.
class TestParamScanner : public QObject {
    Q_OBJECT

private slots:
    void scans_data();
    void scans();
};

void TestParamScanner::scans_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("dollarQuotes");
    // Rows that leave out the last member scan with dollarQuotes false. The flag also governs E''
    // escapes: with it, \' stays inside the string; without it, the string ends there and :x is
    // found.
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
    // The SQL itself names the row, so a failure shows its text; fromUtf8 keeps the Cyrillic names
    // intact.
    for (const auto &c : cases)
        QTest::newRow(c.sql) << QString::fromUtf8(c.sql) << c.names << c.dollarQuotes;
}

void TestParamScanner::scans()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(bool, dollarQuotes);
    // Comparing whole lists checks order and spelling too.
    QCOMPARE(scanParameters(sql, dollarQuotes), names);
}

QTEST_APPLESS_MAIN(TestParamScanner)
#include "test_param_scanner.moc"
