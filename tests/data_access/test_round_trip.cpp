// What a person does with a table of awkward values, on every engine and
// reading path: open it, edit one cell of each row, post, open it again.
// Every value the edit did not touch must stay as stored, byte for byte on
// the engine and as shown in the dataset, and a filter on a shown value
// must find its row.
#include "data_access/tadotable.h"
#include "data_access/decimal.h"
#include "data_access/errors.h"
#include "data_access/precise_time.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/session.h"
#include "tests/data_access/engine_fixture.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <ctime>

using namespace vettrel;

class TestRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void editingOneCellKeepsTheRest_data();
    void editingOneCellKeepsTheRest();
    void editsColumnsTheEngineCannotCompare_data();
    void editsColumnsTheEngineCannotCompare();
    void typedAsShownIsStored_data();
    void typedAsShownIsStored();
    void dottedColumnNameKeepsItsValue_data() { addEngineRows(); }
    void dottedColumnNameKeepsItsValue();

private:
    void roundTrip(const EngineProfile &db, bool server, bool bcd, const QStringList &before);
    QTemporaryDir dir_;
};

namespace {

bool pgFamily(const EngineProfile &e) { return e.name.contains(u"postgresql"); }

// Rows 1 and 2 are the same but for their key: a table without one has two
// equal rows, and an edit must change only the row it was made on.
const char *const kPgValues = R"(
INSERT INTO rt_values VALUES
 (1, 0, '1234567890123456789012345678901234567890.123456789', 12345, -1234567890.12, 'NaN', 1.1, '$1,234.56',
  true, '\x00ff00', '', 'Привет 🎉', 'ab', '2024-02-29', '10:11:12.345678', '10:11:12.5+03:30',
  '2021-03-14 02:30:00.123456', '2020-01-15 10:00:00.123456+05:45', '{1,NULL,3}', '{"a": [1, "ж"]}',
  '{"b": null}', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '1 year 2 mons 3 days 04:05:06.789'),
 (2, 0, '1234567890123456789012345678901234567890.123456789', 12345, -1234567890.12, 'NaN', 1.1, '$1,234.56',
  true, '\x00ff00', '', 'Привет 🎉', 'ab', '2024-02-29', '10:11:12.345678', '10:11:12.5+03:30',
  '2021-03-14 02:30:00.123456', '2020-01-15 10:00:00.123456+05:45', '{1,NULL,3}', '{"a": [1, "ж"]}',
  '{"b": null}', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '1 year 2 mons 3 days 04:05:06.789'),
 (3, 0, 'NaN', NULL, 0.10, 'Infinity', '-Infinity', '-$0.01', false, '', NULL, '', NULL, '0044-03-15 BC',
  '00:00:00', '23:59:59-11', '2021-11-07 01:30:00.25', '1883-11-18 12:00:00+00', '{}', 'null', '[]', NULL, '0'),
 (4, 0, '-0.000000000000000000000000000000000000000001', 99, 0, '-Infinity', '3.4e38', NULL, NULL,
  decode(repeat('00', 1000), 'hex'), repeat('жx', 3000), NULL, 'abcd', '1899-12-31', '23:59:59.999999', NULL,
  '0100-02-28 12:00:00 BC', '2050-06-01 00:00:00.5-09:30', NULL, NULL, NULL, NULL, '-1 year'),
 (5, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, NULL),
 (6, 0, '99999999999999999.99', 0, 9999999999.99, '5e-324', '-0', '$92233720368547758.07', true, '\x5c27',
  'a''b"c\ tail  ', ' ', ' ', '9999-12-31', '12:00:00.001', '00:00:00+00', '1970-01-01 00:00:00',
  'infinity', '{{1,2},{3,4}}', '1', '"ж"', '00000000-0000-0000-0000-000000000000', '-00:00:00.000001'))";

const char *const kPgColumns = "id int%1, touch int, n numeric, ns numeric(5,-2), n2 numeric(12,2), f8 float8, "
                               "f4 real, m money, b boolean, by bytea, t text, vc varchar(20), ch char(4), d date, "
                               "tm time, ttz timetz, ts timestamp, tstz timestamptz, arr int[], js json, jb jsonb, "
                               "u uuid, iv interval";

// SQLite keeps what it is given; the declared types steer the reader.
const char *const kSqliteValues = R"(
INSERT INTO rt_values VALUES
 (1, 0, '1234.50', 123456789012345678, '0.10', 1.1, 1, x'00ff00', '', 'Привет 🎉', '2024-02-29',
  '10:11:12.345678', '2021-03-14 02:30:00.123456', '2020-01-15T10:00:00+05:45', '1234567890.5'),
 (2, 0, '1234.50', 123456789012345678, '0.10', 1.1, 1, x'00ff00', '', 'Привет 🎉', '2024-02-29',
  '10:11:12.345678', '2021-03-14 02:30:00.123456', '2020-01-15T10:00:00+05:45', '1234567890.5'),
 (3, 0, '-0.01', -922337203685477.5808, 'abc', 'x', 0, x'', NULL, '', '1899-12-31', '23:59:59.999',
  '2021-11-07 01:30:00.25', '2040-06-01 00:00:00', '-0.000000000000000000001'),
 (4, 0, '  7.25 ', 0.3, 1e300, -0.0, 'true', zeroblob(10), '007', replace(hex(zeroblob(3000)), '00', 'жx'),
  '0044-03-15', '12:00', '1883-11-18 12:00:00.000', '2038-01-19 03:14:08', 1e-30),
 (5, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 (6, 0, 5, 12, 12.5, 9007199254740993, 2, 'text in a blob', 'a''b"c\ tail  ', 'x', 'not a date',
  '25:61', '2021-03-14 03:00:00', '', '99999999999999999.99'))";

const char *const kSqliteColumns = "id INTEGER%1, touch INTEGER, dt DECIMAL_TEXT(18,2), m MONEY, n2 DECIMAL(12,2), "
                                   "f REAL, b BOOLEAN, bl BLOB, t TEXT, vc VARCHAR(20), d DATE, tm TIME, "
                                   "ts DATETIME, ts2 DATETIME2, n NUMERIC";

QStringList columnNames(const char *columns)
{
    QStringList names;
    for (const QString &c : QString::fromLatin1(columns).split(QStringLiteral(", ")))
        names << c.trimmed().section(u' ', 0, 0);
    return names;
}

// One text per row of every value but `touch`, as the engine itself writes
// it, read on a session of its own; sorted, since a table without a key
// has no order to keep.
QStringList stored(const EngineProfile &engine)
{
    const bool pg = pgFamily(engine);
    QStringList parts;
    for (const QString &c : columnNames(pg ? kPgColumns : kSqliteColumns))
        if (c != u"touch")
            parts << (pg ? QStringLiteral("coalesce(quote_literal(%1::text), 'NULL')").arg(c)
                         : QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c));
    auto session = openSession(engine.connectionString, cmUnknown, std::nullopt);
    QSqlQuery q = session->newQuery(true, true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM rt_values").arg(parts.join(QStringLiteral(" || '|' || ")))))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    q.finish();
    q = QSqlQuery();
    session->close();
    rows.sort();
    return rows;
}

// The connection string of the engine's own provider on the same database:
// what the engine holds is read there, past the driver under test.
QString nativeConnection(const EngineProfile &engine, const QString &dir)
{
    if (engine.name == u"odbc-postgresql")
        return engineNamed(QStringLiteral("postgresql"), dir).connectionString;
    if (engine.name == u"odbc-sqlite")
        return QStringLiteral("Provider=SQLite;Data Source=")
            + engine.connectionString.section(QStringLiteral("Database="), 1);
    return engine.connectionString;
}

// The cells by id and column, as the engine's own client reads `texts`
// (column, expression) as text.
QMap<int, QStringList> storedTexts(const QString &connectionString, const QList<std::pair<QString, QString>> &texts,
                                   const QString &table = QStringLiteral("rt_values"))
{
    QStringList textColumns, expressions;
    for (const auto &[column, expression] : texts) {
        textColumns << column;
        expressions << expression;
    }
    auto session = openSession(connectionString, cmUnknown, std::nullopt);
    QSqlQuery q = session->newQuery(true, true);
    if (!q.exec(QStringLiteral("SELECT id, %1 FROM %2").arg(expressions.join(u", "), table)))
        qFatal("%s", qPrintable(q.lastError().text()));
    QMap<int, QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < textColumns.size(); ++c) {
            // A column the engine's client reads as another type (psqlODBC's
            // booleans as characters) has no one text to compare with.
            if (q.record().field(c + 1).metaType().id() != QMetaType::QString)
                continue;
            row << textColumns[c] + u'=' + (q.isNull(c + 1) ? QStringLiteral("NULL") : u'\'' + q.value(c + 1).toString() + u'\'');
        }
        rows.insert(q.value(0).toInt(), row);
    }
    q.finish();
    q = QSqlQuery();
    session->close();
    return rows;
}

qlonglong scalar(const EngineProfile &engine, const QString &sql)
{
    auto session = openSession(engine.connectionString, cmUnknown, std::nullopt);
    QSqlQuery q = session->newQuery(true, true);
    if (!q.exec(sql) || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    const qlonglong v = q.value(0).toLongLong();
    q.finish();
    q = QSqlQuery();
    session->close();
    return v;
}

// The current row as shown: every field's text, NULL apart from an empty
// text, `touch` left out.
QStringList shownRow(TADOTable &t)
{
    QStringList row;
    for (int c = 0; c < t.FieldCount(); ++c) {
        if (t.Fields(c).FieldName() == u"touch")
            continue;
        const QVariant v = t.Fields(c).Value();
        row << t.Fields(c).FieldName() + u'=' + (v.isNull() ? QStringLiteral("NULL") : u'\'' + t.Fields(c).AsString() + u'\'');
    }
    return row;
}

QMap<int, QStringList> shownRows(TADOTable &t)
{
    QMap<int, QStringList> rows;
    for (t.First(); !t.Eof(); t.Next())
        rows.insert(t.FieldByName(QStringLiteral("id")).Value().toInt(), shownRow(t));
    return rows;
}

// The filter text that compares `field` with the value shown; empty where
// the filter has no literal for the type.
QString filterOn(const TField &field)
{
    const QVariant v = field.Value();
    if (v.isNull())
        return field.FieldName() + QStringLiteral(" = Null");
    switch (field.DataType()) {
    case ftWideString: {
        QString text = field.AsString();
        return QStringLiteral("%1 = '%2'").arg(field.FieldName(), text.replace(u'\'', QStringLiteral("''")));
    }
    case ftInteger: case ftLargeint: case ftBCD: {
        static const QRegularExpression number(QStringLiteral(R"(^-?\d)")); // NaN and Infinity have no literal
        return field.AsString().contains(number) ? QStringLiteral("%1 = %2").arg(field.FieldName(), field.AsString())
                                                 : QString();
    }
    default: return {};
    }
}

// The table component on `table` of the engine, not open yet.
void nameTable(TADOTable &t, const EngineProfile &db, const QString &table)
{
    t.setName(QStringLiteral("ADOTable1"));
    t.setConnectionString(db.connectionString);
    t.setTableName(table);
}

// Faults seen and not mended yet, by test row: the rows fail once mended,
// so that the entry goes.
QMap<QString, QString> knownFaults()
{
    // Seen from SQLite itself, the text went in cut to bytes; a REAL in a
    // column the driver does not call decimal comes as the driver's own
    // 15-digit text (-922337203685478.0, 1.0e+300).
    const QString odbcSqlite = QStringLiteral("sqliteodbc stores a statement's 'Привет 🎉' cut to bytes and hands a "
                                              "REAL over as its own text");
    return {
        {QStringLiteral("odbc-sqlite: client"), odbcSqlite},
        {QStringLiteral("odbc-sqlite: server"), odbcSqlite},
        {QStringLiteral("odbc-sqlite: client, EnableBCD off"), odbcSqlite},
        {QStringLiteral("odbc-sqlite: server, EnableBCD off"), odbcSqlite},
        {QStringLiteral("odbc-sqlite: no key, client"), odbcSqlite},
        {QStringLiteral("odbc-sqlite: no key, server"), odbcSqlite},
    };
}

const QStringList kCases{QStringLiteral("client"), QStringLiteral("server"), QStringLiteral("client, EnableBCD off"),
                         QStringLiteral("server, EnableBCD off"), QStringLiteral("no key, client"),
                         QStringLiteral("no key, server")};

} // namespace

void TestRoundTrip::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Local times in the hour a clock change skips (03-14) and repeats (11-07).
    qputenv("TZ", "America/New_York");
    tzset();
    Decimal::registerMetaType();
    PreciseTime::registerMetaType();
}

void TestRoundTrip::editingOneCellKeepsTheRest_data() { addEngineRows(kCases); }

void TestRoundTrip::editingOneCellKeepsTheRest()
{
    USE_ENGINE(db);
    QFETCH(int, variant);
    const bool server = variant == 1 || variant == 3 || variant == 5;
    const bool bcd = variant != 2 && variant != 3;
    const bool keyed = variant < 4;
    const bool pg = pgFamily(db);
    try {
        runDirect(db, QStringLiteral("DROP TABLE IF EXISTS rt_values"));
        runDirect(db, QStringLiteral("CREATE TABLE rt_values (%1)")
                          .arg(QString::fromLatin1(pg ? kPgColumns : kSqliteColumns)
                                   .arg(keyed ? QStringLiteral(" PRIMARY KEY") : QString())));
        runDirect(db, QString::fromUtf8(pg ? kPgValues : kSqliteValues));
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
    const QStringList before = stored(db);
    try {
        roundTrip(db, server, bcd, before);
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestRoundTrip::roundTrip(const EngineProfile &db, bool server, bool bcd, const QStringList &before)
{
    TADOTable t;
    t.setName(QStringLiteral("ADOTable1"));
    t.setConnectionString(db.connectionString);
    t.setTableName(QStringLiteral("rt_values"));
    t.setCursorLocation(server ? clUseServer : clUseClient);
    t.setEnableBCD(bcd);
    t.Open();
    const QMap<int, QStringList> shown = shownRows(t);
    QCOMPARE(shown.size(), 6);

    // NULL is shown where the engine holds NULL, and only there.
    QList<std::pair<QString, QString>> nulls;
    for (int c = 0; c < t.FieldCount(); ++c)
        nulls.append({t.Fields(c).FieldName(),
                      QStringLiteral("CASE WHEN %1 IS NULL THEN 'NULL' ELSE 'value' END").arg(t.Fields(c).FieldName())});
    const QMap<int, QStringList> held = storedTexts(nativeConnection(db, dir_.path()), nulls);
    QStringList faults; // collected, so that every check runs on every row
    for (t.First(); !t.Eof(); t.Next()) {
        const int id = t.FieldByName(QStringLiteral("id")).Value().toInt();
        QStringList row;
        for (int c = 0; c < t.FieldCount(); ++c)
            row << t.Fields(c).FieldName() + (t.Fields(c).IsNull() ? QStringLiteral("='NULL'") : QStringLiteral("='value'"));
        if (row != held.value(id))
            faults << QStringLiteral("row %1 holds %2, shows %3").arg(id).arg(held.value(id).join(u' '), row.join(u' '));
    }

    // Texts are shown as the engine holds them, and so are PostgreSQL's
    // exact decimals (its text of a numeric keeps the digits it stores).
    QList<std::pair<QString, QString>> textColumns;
    for (int c = 0; c < t.FieldCount(); ++c) {
        const QString name = t.Fields(c).FieldName();
        if (t.Fields(c).DataType() == ftWideString)
            textColumns.append({name, name});
        else if (t.Fields(c).DataType() == ftBCD && pgFamily(db))
            textColumns.append({name, name + QStringLiteral("::text")});
        else if (db.name == u"postgresql" && t.Fields(c).DataType() == ftDate)
            textColumns.append({name, name + QStringLiteral("::text")});
        else if (db.name == u"postgresql" && t.Fields(c).DataType() == ftDateTime) // what no QDateTime holds
            textColumns.append({name, QStringLiteral("CASE WHEN isfinite(%1) AND %1::text NOT LIKE '% BC' "
                                                     "THEN NULL ELSE %1::text END").arg(name)});
    }
    const QMap<int, QStringList> texts = storedTexts(nativeConnection(db, dir_.path()), textColumns);
    for (t.First(); !t.Eof(); t.Next()) {
        const int id = t.FieldByName(QStringLiteral("id")).Value().toInt();
        for (const QString &cell : texts.value(id)) {
            const TField &f = t.FieldByName(cell.section(u'=', 0, 0));
            if (f.DataType() == ftDateTime && cell.endsWith(u"=NULL"))
                continue; // a finite time of Christ's era: the grid shows it to the second
            const QString shownCell =
                f.FieldName() + u'=' + (f.IsNull() ? QStringLiteral("NULL") : u'\'' + f.AsString() + u'\'');
            // psqlODBC writes a uuid in capitals: the same uuid.
            const auto sensitivity = f.FieldName() == u"u" ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (shownCell.compare(cell, sensitivity) == 0)
                continue;
            // psqlODBC pads an unconstrained numeric to the six places it
            // reports for it: the same number.
            const auto number = [](const QString &cell) { return Decimal::fromString(cell.section(u'\'', 1, 1)); };
            const auto held = number(cell), seen = number(shownCell);
            if (!(db.name == u"odbc-postgresql" && f.DataType() == ftBCD && held && seen && seen->scale() == 6 && *held == *seen))
                faults << QStringLiteral("row %1 holds %2, shows %3").arg(id).arg(cell, shownCell);
        }
    }

    const auto differences = [](const QStringList &now, const QStringList &was) {
        QStringList out;
        for (qsizetype i = 0; i < now.size() && i < was.size(); ++i)
            if (now[i] != was[i])
                out << was[i] + QStringLiteral(" became ") + now[i];
        return out.join(u", ");
    };
    for (t.First(); !t.Eof(); t.Next()) {
        const int id = t.FieldByName(QStringLiteral("id")).Value().toInt();
        try {
            t.Edit();
            t.FieldByName(QStringLiteral("touch")).setValue(id * 10);
            t.Post();
        } catch (const Exception &e) {
            faults << QStringLiteral("row %1 not posted: %2").arg(id).arg(e.message());
            t.Cancel();
            continue;
        }
        if (const QString d = differences(shownRow(t), shown.value(id)); !d.isEmpty())
            faults << QStringLiteral("row %1 after its post: %2").arg(id).arg(d);
    }
    QCOMPARE(stored(db), before); // untouched values, byte for byte
    if (faults.isEmpty())
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM rt_values WHERE touch = id * 10")), 6);

    t.Close();
    t.Open();
    QCOMPARE(shownRows(t), shown);

    for (t.First(); !t.Eof(); t.Next()) {
        const int id = t.FieldByName(QStringLiteral("id")).Value().toInt();
        for (int c = 0; c < t.FieldCount(); ++c) {
            const QString filter = filterOn(t.Fields(c));
            if (filter.isEmpty())
                continue;
            QString found;
            t.setFilter(filter);
            t.setFiltered(true);
            for (t.First(); !t.Eof(); t.Next())
                found += u' ' + t.FieldByName(QStringLiteral("id")).AsString();
            t.setFiltered(false);
            t.setRecNo(1);
            while (t.FieldByName(QStringLiteral("id")).Value().toInt() != id)
                t.Next();
            if (!found.split(u' ').contains(QString::number(id)))
                faults << filter + QStringLiteral(" found:") + found;
        }
    }
    const QString known = knownFaults().value(QString::fromLatin1(QTest::currentDataTag()));
    if (!known.isEmpty()) {
        qInfo().noquote() << faults.join(u'\n');
        QEXPECT_FAIL("", qPrintable(known), Continue);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestRoundTrip::editsColumnsTheEngineCannotCompare_data() { addEngineRows(); }

// The edited cells' values read must still hold, but json has no = and a
// real read as a double is not the stored float4: checked as read instead.
void TestRoundTrip::editsColumnsTheEngineCannotCompare()
{
    USE_ENGINE(db);
    if (!pgFamily(db))
        QSKIP("SQLite compares every value it holds");
    runDirect(db, QStringLiteral("DROP TABLE IF EXISTS rt_values"));
    runDirect(db, QStringLiteral("CREATE TABLE rt_values (id int PRIMARY KEY, js json, f4 real)"));
    runDirect(db, QStringLiteral("INSERT INTO rt_values VALUES (1, '{\"a\": 1}', 1.1)"));
    TADOTable t;
    t.setName(QStringLiteral("ADOTable1"));
    t.setConnectionString(db.connectionString);
    t.setTableName(QStringLiteral("rt_values"));
    t.Open();
    try {
        t.Edit();
        t.FieldByName(QStringLiteral("js")).setAsString(QStringLiteral("[2]"));
        t.FieldByName(QStringLiteral("f4")).setValue(2.5);
        t.Post();
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM rt_values WHERE js::text = '[2]' AND f4 = 2.5")), 1);

    // Changed meanwhile by another connection: refused, not overwritten.
    runDirect(db, QStringLiteral("UPDATE rt_values SET f4 = 3.5"));
    t.Edit();
    t.FieldByName(QStringLiteral("f4")).setValue(4.5);
    QVERIFY_THROWS_EXCEPTION(EOleException, t.Post());
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM rt_values WHERE f4 = 3.5")), 1);
}

void TestRoundTrip::typedAsShownIsStored_data()
{
    addEngineRows();
    QTest::newRow("embedded") << QStringLiteral("embedded");
}

// A text typed into a cell, in the form the grid shows values, is what the
// engine holds after the post (read past the driver on a session of its
// own) and what the grid shows after opening again. Faults this pins:
// milliseconds shown nowhere and dropped by an edit, 44 BC stored as 44 AD,
// 24:00:00 as midnight, -0 as 0, Infinity refused.
void TestRoundTrip::typedAsShownIsStored()
{
    USE_ENGINE(db);
    const bool pg = pgFamily(db), odbc = db.name.startsWith(u"odbc");
    struct Case {
        const char *column, *typed, *held; // held: the engine's own text of it
        bool onOdbc;
        const char *heldOverOdbc = nullptr; // held, where the ODBC driver writes it another way
    };
    const QList<Case> pgCases{
        {"ts", "2021-03-14 04:30:00.123", "2021-03-14 04:30:00.123", true},
        {"ts", "2020-01-15 10:00:00.123456", "2020-01-15 10:00:00.123456", true},
        {"ts", "2020-01-15 10:00:00", "2020-01-15 10:00:00", true},
        {"tm", "10:11:12.345", "10:11:12.345", true},
        {"tm", "24:00:00", "24:00:00", true},
        {"d", "0044-03-15 BC", "0044-03-15 BC", false},
        {"ts", "0100-02-28 12:00:00 BC", "0100-02-28 12:00:00 BC", false},
        {"f", "-0", "-0", true},
        {"f", "Infinity", "Infinity", true},
        {"f", "-Infinity", "-Infinity", true},
        {"f", "NaN", "NaN", true},
        {"f", "1.7976931348623157e+308", "1.7976931348623157e+308", true},
    };
    const QList<Case> sqliteCases{
        {"ts", "2021-03-14 04:30:00.123", "2021-03-14 04:30:00.123", true},
        {"ts", "2020-01-15 10:00:00", "2020-01-15 10:00:00", true, "2020-01-15 10:00:00.000"},
        {"tm", "10:11:12.345", "10:11:12.345", true},
        {"f", "1.7976931348623157e+308", "1.79769313486232e+308", true},
        {"f", "-1.7976931348623157e+308", "-1.79769313486232e+308", true},
        {"f", "Infinity", "Inf", false},
        {"f", "-Infinity", "-Inf", false},
    };
    runDirect(db, QStringLiteral("DROP TABLE IF EXISTS rt_typed"));
    runDirect(db, pg ? QStringLiteral("CREATE TABLE rt_typed (id int PRIMARY KEY, d date, tm time, ts timestamp, f float8)")
                     : QStringLiteral("CREATE TABLE rt_typed (id INTEGER PRIMARY KEY, d DATE, tm TIME, ts DATETIME, f FLOAT)"));
    runDirect(db, QStringLiteral("INSERT INTO rt_typed (id) VALUES (1)"));
    QStringList faults;
    for (const Case &k : pg ? pgCases : sqliteCases) {
        if (odbc && !k.onOdbc)
            continue;
        const QString column = QString::fromLatin1(k.column), typed = QString::fromUtf8(k.typed);
        const QString what = column + QStringLiteral(" typed ") + typed;
        TADOTable t;
        nameTable(t, db, QStringLiteral("rt_typed"));
        try {
            t.Open();
            t.Edit();
            t.FieldByName(column).setAsString(typed);
            t.Post();
        } catch (const Exception &e) {
            faults << what + QStringLiteral(": ") + e.message();
            continue;
        }
        const QString shownAfterPost = t.FieldByName(column).AsString();
        t.Close();
        t.Open();
        const QString shownAgain = t.FieldByName(column).AsString();
        t.Close();
        const QString expression = pg ? column + QStringLiteral("::text") : QStringLiteral("CAST(%1 AS TEXT)").arg(column);
        const QString held =
            storedTexts(nativeConnection(db, dir_.path()), {{column, expression}}, QStringLiteral("rt_typed")).value(1).value(0);
        const QString wantHeld =
            column + QStringLiteral("='") + QString::fromUtf8(odbc && k.heldOverOdbc ? k.heldOverOdbc : k.held) + u'\'';
        if (held != wantHeld)
            faults << what + QStringLiteral(": the engine holds ") + held;
        if (shownAfterPost != typed || shownAgain != typed)
            faults << what + QStringLiteral(": shown %1 after the post, %2 after opening again").arg(shownAfterPost, shownAgain);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// sqliteodbc names a column "a.b" by what follows its last dot: the field
// was "b", and the row read back after a post held the text 'b' there.
void TestRoundTrip::dottedColumnNameKeepsItsValue()
{
    USE_ENGINE(db);
    runDirect(db, QStringLiteral("DROP TABLE IF EXISTS rt_dotted"));
    runDirect(db, QStringLiteral(R"(CREATE TABLE rt_dotted (id int PRIMARY KEY, "a.b" varchar(10), c varchar(10)))"));
    runDirect(db, QStringLiteral("INSERT INTO rt_dotted VALUES (1, 'v', 'x')"));
    TADOTable t;
    nameTable(t, db, QStringLiteral("rt_dotted"));
    try {
        t.Open();
        QCOMPARE(t.Fields(1).FieldName(), QStringLiteral("a.b"));
        t.Edit();
        t.FieldByName(QStringLiteral("c")).setAsString(QStringLiteral("y"));
        t.Post();
        QCOMPARE(t.Fields(1).AsString(), QStringLiteral("v"));
        t.Close();
        t.Open();
        QCOMPARE(t.Fields(1).AsString(), QStringLiteral("v"));
        QCOMPARE(t.Fields(2).AsString(), QStringLiteral("y"));
    } catch (const Exception &e) {
        QFAIL(qPrintable(e.message()));
    }
}

QTEST_MAIN(TestRoundTrip)
#include "test_round_trip.moc"
