// The ODBC block cursor fills the row store exactly as Qt's cursor does,
// value for value, over values chosen to break a bound buffer, on both
// ODBC drivers the test command registers.
#include "data_access/tadoquery.h"
#include "data_access/decimal.h"
#include "data_access/precise_time.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/row_cursor.h"
#include "tests/data_access/engine_fixture.h"
#include <QtTest>
#include <cmath>
#include <clocale>
#include <ctime>

using namespace vettrel;

namespace {

const QString kTable = QStringLiteral("odbc_cursor_values");

// (sqliteodbc garbles characters beyond the BMP in a statement's text, so
// SQLite makes them itself.)
// Rows past a rowset and a page, local times at and beside summer-time
// transitions and outside 1970-2037, texts of every length up to past 64 KiB
// in UTF-16 with characters of one to four UTF-8 bytes, so cells outgrow
// their buffers in every block, and hostile single values beside them.
QStringList sqliteRows()
{
    return {
        QStringLiteral("DROP TABLE IF EXISTS %1"),
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, i INTEGER, big BIGINT, r REAL, d DECIMAL(20,4), "
                       "t VARCHAR(20), lt TEXT, b BLOB, dt DATE, ts TIMESTAMP, tm TIME, f BIT, tiny TINYINT)"),
        QStringLiteral("INSERT INTO %1 (id) VALUES (1)"),
        QStringLiteral("INSERT INTO %1 VALUES (2, 0, 0, 0.0, 0, '', '', X'', '2020-02-29', '2020-01-15 10:00:00', "
                       "'00:00:00', 0, 0)"),
        QStringLiteral("INSERT INTO %1 VALUES (3, 1099511627776, 9223372036854775807, 1e308, 12345678.1234, "
                       "'longer than its declared twenty', 'Ünïcødé ' || char(128512) || ' текст', X'00FF0000', '1899-12-30', "
                       "'2020-01-15 10:00:00.123456', '23:59:59.999999', 1, 255)"),
        QStringLiteral("INSERT INTO %1 VALUES (4, -2147483648, -9223372036854775808, -1e999, -0.0001, 'x', "
                       "replace(hex(zeroblob(20000)), '00', 'я' || char(128512)), zeroblob(70000), 'not a date', "
                       "'2020-01-15 10:00:00.5', '12:30:45.123', 2, -1)"),
        QStringLiteral("INSERT INTO %1 (id, ts) VALUES (5, '2021-03-28 02:30:00'), (6, '2021-10-31 02:30:00.25'), "
                       "(7, '1965-06-01 12:00:00'), (8, '2050-06-01 12:00:00'), (9, '2021-03-27T02:30:00.1'), (10, '2021-07-01 12:00:00')"),
        QStringLiteral("INSERT INTO %1 (id, lt, b, ts) WITH RECURSIVE c(x) AS (SELECT 11 UNION ALL SELECT x + 1 FROM c "
                       "WHERE x < 2600) SELECT x, substr(replace(hex(zeroblob(2000)), '00', 'aé€' || char(128512)), 1, x * 37 % 3001), "
                       "randomblob(x * 13 % 600), '2021-03-04 05:06:' || printf('%02d', x % 60) FROM c"),
    };
}

QStringList postgresRows()
{
    return {
        QStringLiteral("DROP TABLE IF EXISTS %1"),
        QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, i int, big bigint, r double precision, "
                       "d numeric(30,6), n numeric, t varchar(20), lt text, b bytea, dt date, ts timestamp, "
                       "tz timestamptz, tm time, sm smallint, flag boolean, u uuid)"),
        QStringLiteral("INSERT INTO %1 (id) VALUES (1)"),
        QStringLiteral("INSERT INTO %1 VALUES (2, 0, 0, 0, 0, 0, '', '', '', '2020-02-29', '2020-01-15 10:00:00', "
                       "'2020-01-15 10:00:00+00', '00:00:00', 0, false, '00000000-0000-0000-0000-000000000000')"),
        QStringLiteral("INSERT INTO %1 VALUES (3, 2147483647, 9223372036854775807, 'NaN', "
                       "123456789012345678901234.123456, 'NaN', 'twenty chars exactly', 'Ünïcødé 😀 текст', "
                       "'\\x00ff0000', '0001-01-01', '2020-01-15 10:00:00.123456', '2020-01-15 10:00:00.654321+03', "
                       "'23:59:59.999999', -32768, true, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11')"),
        QStringLiteral("INSERT INTO %1 VALUES (4, -2147483648, -9223372036854775808, '-Infinity', -0.000001, "
                       "1234567890123456789012345678901234567890.0123456789, 'x', repeat('я😀', 20000), "
                       "decode(repeat('00ff', 35000), 'hex'), '9999-12-31', '2020-01-15 10:00:00.5', "
                       "'1970-01-01 00:00:00+00', '12:30:45.123', 32767, NULL, NULL)"),
        QStringLiteral("INSERT INTO %1 (id, ts) VALUES (5, '2021-03-28 02:30:00'), (6, '2021-10-31 02:30:00.25'), "
                       "(7, '1965-06-01 12:00:00'), (8, '2050-06-01 12:00:00'), (9, '2021-03-27 02:30:00.1'), (10, '2021-07-01 12:00:00')"),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN m money, ADD COLUMN iv interval, ADD COLUMN js json, "
                       "ADD COLUMN ip inet, ADD COLUMN arr int[], ADD COLUMN r4 real, ADD COLUMN tt timetz, "
                       "ADD COLUMN ch char(5)"),
        QStringLiteral("UPDATE %1 SET m = 1234.56, iv = '1 day 02:03:04.5', js = '{\"a\": [1, \"я\"]}', "
                       "ip = '192.168.0.1/24', arr = '{1,2,NULL}', r4 = 0.1, tt = '12:00:00.123456+03', ch = 'ab' "
                       "WHERE id = 3"),
        QStringLiteral("UPDATE %1 SET m = -0.01, iv = '-3 months', r4 = 'NaN', ch = '' WHERE id = 4"),
        QStringLiteral("INSERT INTO %1 (id, lt, b, ts, d) SELECT x, substr(repeat('aé€😀', 1000), 1, x * 37 % 3001), "
                       "decode(substr(repeat('00ff10', 400), 1, 2 * (x * 13 % 600)), 'hex'), "
                       "timestamp '2021-03-04 05:06:00' + x * interval '1.000001 second', x / 7.0 "
                       "FROM generate_series(11, 2600) AS g(x)"), // past psqlODBC's second trip of 1024

    };
}

struct Filled {
    RowStore store;
    std::vector<QVariant> rowIds;
    int failedAfter = -1; // rows read before a failure; -1: none
    QString failure;
};

// Reads `sql` on a session of its own into a store, through the session's
// own cursor or through Qt's, the last column as the row identity.
class Reader {
public:
    Reader(const EngineProfile &engine, const QString &sql, bool exactDecimals, bool throughQt)
        : session_(openSession(engine.connectionString, cmUnknown, std::nullopt)),
          query_(std::make_shared<QSqlQuery>(session_->newQuery(exactDecimals, true)))
    {
        if (!query_->exec(session_->nativeSql(sql)))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query_->lastError().text()));
        columns_ = session_->describeColumns(*query_, exactDecimals);
        columns_.removeLast();
        QList<ColumnSpec> specs;
        for (const ColumnDescription &c : std::as_const(columns_))
            specs.append({c.name, c.type, c.typeFromData});
        out.store.reset(specs);
        cursor_ = throughQt ? session_->Session::openCursor(query_) : session_->openCursor(query_);
    }
    ~Reader()
    {
        cursor_.reset();
        query_.reset();
        session_->close();
    }

    // Up to `limit` rows (-1: all); false once the result has ended.
    bool read(int limit = -1)
    {
        RowFill rows(out.store, columns_, &out.rowIds);
        for (int n = 0; cursor_ && (limit < 0 || n < limit); ++n) {
            const RowCursor::Step step = cursor_->readRow(rows);
            if (step == RowCursor::Failed) {
                out.failedAfter = out.store.rowCount();
                out.failure = cursor_->failureText();
            }
            if (step != RowCursor::Row)
                cursor_.reset();
        }
        return cursor_ != nullptr;
    }

    Filled out;

private:
    std::unique_ptr<Session> session_;
    std::shared_ptr<QSqlQuery> query_;
    QList<ColumnDescription> columns_;
    std::unique_ptr<RowCursor> cursor_;
};

Filled fill(const EngineProfile &engine, const QString &sql, bool exactDecimals, bool throughQt)
{
    Reader reader(engine, sql, exactDecimals, throughQt);
    reader.read();
    return std::move(reader.out);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    if (a.typeId() == qMetaTypeId<PreciseTime>() && b.typeId() == a.typeId())
        return a.value<PreciseTime>().text == b.value<PreciseTime>().text
            && a.value<PreciseTime>().value == b.value<PreciseTime>().value;
    return a.typeId() == b.typeId() && a.isNull() == b.isNull() && a == b;
}

QString shown(const QVariant &v)
{
    const QString text = v.toString();
    return QStringLiteral("%1%2 %3").arg(QString::fromLatin1(v.typeName()), v.isNull() ? QStringLiteral(" null") : QString(),
                                         text.size() > 60 ? text.left(60) + QStringLiteral("...") : text);
}

// Cells Qt's cursor gets wrong, by row and column name, and their values:
// sqliteodbc cuts a 64-bit INTEGER to the 32 bits Qt asks for, and Qt
// reads a TINYINT as unsigned, so SQLite's -1 wraps round.
using Truth = QHash<QPair<int, QString>, QVariant>;
Truth qtFaults(const QString &engine)
{
    // Qt gives a time the local clock skipped (Berlin, 2021-03-28 02:00-03:00) as no time at all.
    Truth truth{{{4, QStringLiteral("ts")},
                 QVariant::fromValue(PreciseTime{QDateTime(QDate(2021, 3, 28), QTime(3, 30)),
                                                 QStringLiteral("2021-03-28 02:30:00")})}};
    if (engine == u"odbc-sqlite") {
        truth.insert({2, QStringLiteral("i")}, QVariant(qlonglong(1) << 40));
        truth.insert({3, QStringLiteral("tiny")}, QVariant(-1));
        // A text in a DATE column, which Qt reads as no date.
        truth.insert({3, QStringLiteral("dt")}, QVariant(QStringLiteral("not a date")));
    }
    return truth;
}

// The first cell where the stores differ, in `columns` (all when empty),
// `truth` standing for b where it names the cell; empty when none. Qt
// reads a REAL column (psqlODBC's float4) as text whatever EnableBCD says:
// the block cursor keeps the column's doubles, the driver's text read as one.
QString firstDifference(const RowStore &a, const RowStore &b, const QList<int> &columns = {}, const Truth &truth = {})
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount())
        return QStringLiteral("%1 × %2 against %3 × %4").arg(a.rowCount()).arg(a.columnCount()).arg(b.rowCount()).arg(b.columnCount());
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.columnCount(); ++c) {
            QVariant expected = truth.value({r, a.columnName(c)}, b.value(r, c));
            if (a.columnType(c) == ftFloat && expected.typeId() == QMetaType::QString)
                expected = expected.toString().toDouble();
            if ((columns.isEmpty() || columns.contains(c)) && !sameValue(a.value(r, c), expected))
                return QStringLiteral("row %1, %2: %3 against %4")
                    .arg(r).arg(a.columnName(c), shown(a.value(r, c)), shown(expected));
        }
    return {};
}

} // namespace

class TestOdbcRowCursor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // A zone with summer time, so local times meet its transitions.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void sameAsQt_data();
    void sameAsQt();
    void failureMidStream_data();
    void failureMidStream();
    void textInANumberColumnStaysText();

private:
    EngineProfile prepared(const QString &name);
    QTemporaryDir dir_;
};

EngineProfile TestOdbcRowCursor::prepared(const QString &name)
{
    const EngineProfile engine = engineNamed(name, dir_.path());
    if (engine.skipReason.isEmpty())
        for (const QString &sql : name == u"odbc-sqlite" ? sqliteRows() : postgresRows())
            runDirect(engine, sql.arg(kTable));
    return engine;
}

void TestOdbcRowCursor::sameAsQt_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("exactDecimals");
    QTest::addColumn<int>("pageRows");
    // The drivers give text in the locale's character set: UTF-8 is read
    // as it comes, any other as UTF-16.
    QTest::addColumn<QByteArray>("locale");
    const int page = TCustomADODataSet::PageSize;
    for (const char *engine : {"odbc-sqlite", "odbc-postgresql"}) {
        const QString e = QString::fromLatin1(engine);
        QTest::addRow("%s, EnableBCD, client", engine) << e << true << -1 << QByteArray("C.UTF-8");
        QTest::addRow("%s, doubles, client", engine) << e << false << -1 << QByteArray("C.UTF-8");
        QTest::addRow("%s, EnableBCD, server", engine) << e << true << page << QByteArray("C.UTF-8");
        QTest::addRow("%s, EnableBCD, client, C locale", engine) << e << true << -1 << QByteArray("C");
    }
}

void TestOdbcRowCursor::sameAsQt()
{
    QFETCH(QString, engine);
    QFETCH(bool, exactDecimals);
    QFETCH(int, pageRows);
    QFETCH(QByteArray, locale);
    // psqlODBC takes its locale from the environment when it connects.
    const QByteArray before = setlocale(LC_ALL, nullptr), environment = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    QVERIFY(setlocale(LC_ALL, locale.constData()));
    const auto restore = qScopeGuard([&] {
        qputenv("LC_ALL", environment);
        setlocale(LC_ALL, before.constData());
    });
    const EngineProfile profile = prepared(engine);
    if (!profile.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(profile.skipReason);
    // After the readers have ended their transactions, which a DROP would wait on.
    const auto dropTable = qScopeGuard([&] { runDirect(profile, QStringLiteral("DROP TABLE %1").arg(kTable)); });
    const QString sql = QStringLiteral("SELECT %1.*, id FROM %1 ORDER BY id").arg(kTable);
    Reader blockReader(profile, sql, exactDecimals, false), qtReader(profile, sql, exactDecimals, true);
    // A server cursor's pace: a page of each in turn, the block cursor
    // holding a rowset it has not handed out yet while the other reads.
    while (blockReader.read(pageRows) | qtReader.read(pageRows)) {
    }
    const Filled &block = blockReader.out, &qt = qtReader.out;
    QCOMPARE(block.failure, QString());
    QCOMPARE(qt.failure, QString());
    QCOMPARE(block.store.rowCount(), 2600);

    // Under EnableBCD Qt reads a double column as text; the block cursor
    // keeps the double, the very one Qt reads without EnableBCD.
    QList<int> doubles, others;
    for (int c = 0; c < block.store.columnCount(); ++c)
        (block.store.columnType(c) == ftFloat ? doubles : others).append(c);
    QCOMPARE(firstDifference(block.store, qt.store, exactDecimals ? others : QList<int>(), qtFaults(engine)), QString());
    if (exactDecimals) {
        QVERIFY(!doubles.isEmpty());
        const Filled qtDoubles = fill(profile, sql, false, true);
        QCOMPARE(firstDifference(block.store, qtDoubles.store, doubles), QString());
    }
    QCOMPARE(block.rowIds.size(), qt.rowIds.size());
    for (std::size_t i = 0; i < block.rowIds.size(); ++i)
        QVERIFY2(sameValue(block.rowIds[i], qt.rowIds[i]), qPrintable(shown(block.rowIds[i])));
}

void TestOdbcRowCursor::failureMidStream_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::newRow("odbc-sqlite") << QStringLiteral("odbc-sqlite")
                                 << QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                                                   "SELECT CASE WHEN x = 3000 THEN abs(-9223372036854775807 - 1) ELSE x END, x FROM c");
    QTest::newRow("odbc-postgresql") << QStringLiteral("odbc-postgresql")
                                     << QStringLiteral("SELECT 1 / (x - 3000), x FROM generate_series(1, 5000) AS g(x)");
}

// A statement that fails after some rows: as many rows come before the
// failure as through Qt's cursor, and the same driver text.
void TestOdbcRowCursor::failureMidStream()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    const EngineProfile profile = engineNamed(engine, dir_.path());
    if (!profile.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(profile.skipReason);
    const Filled block = fill(profile, sql, true, false);
    const Filled qt = fill(profile, sql, true, true);
    QVERIFY(qt.failedAfter > 0);
    QCOMPARE(block.failure, qt.failure);
    QCOMPARE(block.failedAfter, qt.failedAfter);
    QCOMPARE(firstDifference(block.store, qt.store), QString());
}

// SQLite keeps any value in any column; sqliteodbc hands a text it cannot
// read as the bound number over as NULL, so such a cell must be read again.
void TestOdbcRowCursor::textInANumberColumnStaysText()
{
    const EngineProfile engine = engineNamed(QStringLiteral("odbc-sqlite"), dir_.path());
    if (!engine.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(engine.skipReason);
    runDirect(engine, QStringLiteral("DROP TABLE IF EXISTS tn"));
    runDirect(engine, QStringLiteral("CREATE TABLE tn (r REAL, i INTEGER, d DATE, id INTEGER)"));
    runDirect(engine, QStringLiteral("INSERT INTO tn VALUES ('x', 'y', 'not a date', 1), (NULL, NULL, NULL, 2), "
                                     "(1.5, 7, '2024-02-29', 3), ('', '', '', 4)"));
    for (const bool exactDecimals : {true, false}) {
        const Filled block = fill(engine, QStringLiteral("SELECT r, i, d, id FROM tn ORDER BY id"), exactDecimals, false);
        QCOMPARE(block.store.rowCount(), 4);
        QCOMPARE(block.store.value(0, 0), QVariant(QStringLiteral("x")));
        QCOMPARE(block.store.value(0, 1), QVariant(QStringLiteral("y")));
        QCOMPARE(block.store.value(0, 2), QVariant(QStringLiteral("not a date")));
        QVERIFY(block.store.value(1, 0).isNull() && block.store.value(1, 1).isNull() && block.store.value(1, 2).isNull());
        QCOMPARE(block.store.value(2, 2).toDate(), QDate(2024, 2, 29));
        QCOMPARE(block.store.value(2, 0).toDouble(), 1.5);
        QCOMPARE(block.store.value(2, 1).toLongLong(), 7);
        QCOMPARE(block.store.value(3, 0), QVariant(QString()));
        QVERIFY(!block.store.value(3, 0).isNull());
    }
}

QTEST_MAIN(TestOdbcRowCursor)
#include "test_odbc_row_cursor.moc"

