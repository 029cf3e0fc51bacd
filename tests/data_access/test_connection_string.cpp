/*
 * Checks how connection strings are read, written back, edited and stripped of their passwords. Qt
 * Test runs each _data slot first to fill a table of named rows, then calls the slot of the same
 * name once per row, which takes its values by column name through QFETCH. Accepted texts go
 * through parse, toString and parse again, so the quoting on output is held to the rules for
 * input; refused texts must throw from both parse and connectionStringWithoutPassword. The edits
 * test changes one object step by step, so the order of its lines matters.
 */
#include "data_access/connection_string.h"
#include "data_access/errors.h"
#include <QTest>

using namespace vettrel;

using Pairs = QList<std::pair<QString, QString>>;
// QTest stores column values by metatype, so Pairs has to be declared as one. The alias also keeps
// the comma between the template arguments out of the macro call.
Q_DECLARE_METATYPE(Pairs)

class TestConnectionString : public QObject {
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Pairs>("pairs");
        QTest::newRow("default string")
            << QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                              "Initial Catalog=WORK_SQL;Data Source=(localdb)\\SQLEXPRESS")
            << Pairs{{"Provider", "SQLOLEDB.1"}, {"Integrated Security", "SSPI"}, {"Persist Security Info", "False"},
                     {"Initial Catalog", "WORK_SQL"}, {"Data Source", "(localdb)\\SQLEXPRESS"}};
        QTest::newRow("spaces around keys and values, inner spaces kept")
            << QStringLiteral("  User ID =  Иван  Петров  ; Data Source= a b ")
            << Pairs{{"User ID", "Иван  Петров"}, {"Data Source", "a b"}};
        // Inside quotes ; and = lose their meaning and outer spaces belong to the value; the other
        // quote kind works the same way.
        QTest::newRow("quoted values keep ; = and outer spaces")
            << QStringLiteral("Password=\" a;b=c \";Extended Properties='DSN=x;UID=y'")
            << Pairs{{"Password", " a;b=c "}, {"Extended Properties", "DSN=x;UID=y"}};
        QTest::newRow("doubled quotes inside quotes")
            << QStringLiteral("a=\"say \"\"hi\"\"\";b='it''s';c=\"it's\"")
            << Pairs{{"a", "say \"hi\""}, {"b", "it's"}, {"c", "it's"}};
        QTest::newRow("quote inside an unquoted value is plain text")
            << QStringLiteral("a=O'Brien;b=x\"y") << Pairs{{"a", "O'Brien"}, {"b", "x\"y"}};
        // The third pair overwrites the value of the first but keeps its spelling and place:
        // Provider stays ahead of x and is not renamed to PROVIDER.
        QTest::newRow("last duplicate wins, case-insensitive key, first place kept")
            << QStringLiteral("Provider=A;x=1;PROVIDER=B") << Pairs{{"Provider", "B"}, {"x", "1"}};
        QTest::newRow("empty pairs and trailing semicolons ignored")
            << QStringLiteral(";;a=1;; ;b=2;") << Pairs{{"a", "1"}, {"b", "2"}};
        QTest::newRow("empty value") << QStringLiteral("a=;b=\"\"") << Pairs{{"a", ""}, {"b", ""}};
        // A doubled = in a key stands for one literal =, so the key is a=b and the third = is the
        // separator.
        QTest::newRow("doubled = in a key") << QStringLiteral("a==b=c") << Pairs{{"a=b", "c"}};
        // The space between the two = signs keeps them from being read as a doubled one: the first
        // ends the key, the second opens the value.
        QTest::newRow("value starting with =") << QStringLiteral("a= =b") << Pairs{{"a", "=b"}};
        QTest::newRow("empty text") << QString() << Pairs{};
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(Pairs, pairs);
        const ConnectionString cs = ConnectionString::parse(text);
        QCOMPARE(cs.pairs(), pairs);
        // What toString writes reads back to the same pairs.
        QCOMPARE(ConnectionString::parse(cs.toString()).pairs(), pairs);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where");
        // Positions count characters from 1. Here a=1; takes 1 to 4 and Password= takes 5 to 13,
        // so 14 is the opening quote, not the end of the text where the closing one is missed.
        QTest::newRow("unterminated quote") << QStringLiteral("a=1;Password=\"se;cret") << QStringLiteral("символ 14");
        QTest::newRow("key without =") << QStringLiteral("a=1;Provider") << QStringLiteral("символ 5");
        QTest::newRow("key without = before ;") << QStringLiteral("Provider;a=1") << QStringLiteral("символ 1");
        // The ; at 12 ends the value, so cret is read as a key without = and reported at its first
        // character, 13.
        QTest::newRow("password split by an unquoted ;") << QStringLiteral("Password=se;cret") << QStringLiteral("символ 13");
        QTest::newRow("text after the closing quote") << QStringLiteral("Password='x'y;b=1")
                                                      << QStringLiteral("символ 13");
        QTest::newRow("value without key") << QStringLiteral(" =x") << QStringLiteral("символ 2");
        // The %1 in the key must not be taken for a placeholder when the message is built; the
        // position must still come out as 4, the opening quote.
        QTest::newRow("key holding %1") << QStringLiteral("%1=\"x") << QStringLiteral("символ 4");
    }
    void refuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, where);
        try {
            ConnectionString::parse(text);
            QFAIL("parsed");
        } catch (const EOleException &e) {
            QVERIFY2(e.message().contains(where), qPrintable(e.message()));
            // The message never repeats a value: it might be the password.
            QVERIFY(!e.message().contains(u"secret") && !e.message().contains(u"cret"));
        }
        // Stripping throws on the same texts instead of returning something that may still hold a
        // password. Only nested text is treated differently: see the unreadable row in
        // withoutPassword_data.
        QVERIFY_THROWS_EXCEPTION(EOleException, connectionStringWithoutPassword(text));
    }

    void edits()
    {
        ConnectionString cs = ConnectionString::parse(QStringLiteral("Provider=SQLite;Data Source=a.db"));
        // Lookups trim the key and ignore its case.
        QVERIFY(cs.contains(QStringLiteral(" data source ")));
        QCOMPARE(cs.value(QStringLiteral("DATA SOURCE")), QStringLiteral("a.db"));
        QCOMPARE(cs.value(QStringLiteral("missing")), QString());
        // Setting an existing key replaces its value in place and keeps the stored spelling Data
        // Source; a new key such as Mode goes to the end.
        cs.setValue(QStringLiteral("data source"), QStringLiteral("my ;file"));
        cs.setValue(QStringLiteral("Mode"), QStringLiteral("Read"));
        QCOMPARE(cs.toString(), QStringLiteral("Provider=SQLite;Data Source=\"my ;file\";Mode=Read"));
        cs.remove(QStringLiteral("PROVIDER"));
        // Removing a key that is not there changes nothing and does not throw.
        cs.remove(QStringLiteral("absent"));
        QCOMPARE(cs.toString(), QStringLiteral("Data Source=\"my ;file\";Mode=Read"));
        // Both quote kinds inside: doubled quotes.
        cs.setValue(QStringLiteral("x"), QStringLiteral(" 'a\"b' "));
        QCOMPARE(ConnectionString::parse(cs.toString()).value(QStringLiteral("x")), QStringLiteral(" 'a\"b' "));
    }

    void withoutPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The rest of the text is kept character by character, odd spacing included, so this is
        // not a parse followed by toString, which would normalize it.
        QTest::newRow("middle") << QStringLiteral("Provider=X; User ID = u ;Password=p;Data Source=h")
                                << QStringLiteral("Provider=X; User ID = u ;Data Source=h");
        QTest::newRow("first and last, PWD too") << QStringLiteral("pwd=1;a = b;PASSWORD=\"x;y\"")
                                                 << QStringLiteral("a = b");
        QTest::newRow("trailing ; and empty pairs kept as written")
            << QStringLiteral("a=1;;Password='p';") << QStringLiteral("a=1;;");
        QTest::newRow("no password: unchanged") << QStringLiteral(" a=1 ;; ") << QStringLiteral(" a=1 ;; ");
        QTest::newRow("only the password") << QStringLiteral("Password=p") << QString();
        // The value of Extended Properties is itself a connection string, so a password inside it
        // is removed too and the value is quoted again because a ; remains.
        QTest::newRow("inside Extended Properties")
            << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=x;UID=u;PWD=p\";Mode=Read")
            << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=x;UID=u\";Mode=Read");
        QTest::newRow("nested, single quotes, and outside too")
            << QStringLiteral("Password=a;Extended Properties='Driver={X};password=\"b;c\";Server=h'")
            << QStringLiteral("Extended Properties=\"Driver={X};Server=h\"");
        // Each level is rewritten from the inside out. Once PWD=p is gone, a=1 needs no quotes,
        // and neither does the outer value, since it no longer holds a ;.
        QTest::newRow("nested twice")
            << QStringLiteral("Extended Properties=\"Extended Properties='a=1;PWD=p'\"")
            << QStringLiteral("Extended Properties=Extended Properties=a=1");
        QTest::newRow("nothing left of the nested text") << QStringLiteral("a=1;Extended Properties=\"PWD=p\"")
                                                         << QStringLiteral("a=1");
        // PWD has no = here, so the nested text cannot be split into pairs. As it names a password
        // key, the whole Extended Properties pair is dropped rather than risk leaking it.
        QTest::newRow("unreadable nested text that may hold one goes whole")
            << QStringLiteral("a=1;Extended Properties=\"Excel 8.0;PWD\"") << QStringLiteral("a=1");
        QTest::newRow("nested text naming no password key: as written")
            << QStringLiteral("a=1;Extended Properties='DSN=x;PWDPolicy=1'")
            << QStringLiteral("a=1;Extended Properties='DSN=x;PWDPolicy=1'");
        // This nested text is unreadable too, as Excel 8.0 has no =, but it names no password key,
        // so it stays with its single quotes.
        QTest::newRow("nested text without one: as written")
            << QStringLiteral("a=1;Extended Properties='Excel 8.0;HDR=Yes'")
            << QStringLiteral("a=1;Extended Properties='Excel 8.0;HDR=Yes'");
    }
    void withoutPassword()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(connectionStringWithoutPassword(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestConnectionString)
#include "test_connection_string.moc"
