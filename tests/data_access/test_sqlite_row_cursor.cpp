// SQLite's own row cursor reads its cells straight from the statement's
// bytes; every value it stores must be the one the Qt path stores for the
// same cell (Qt's value, texts read as SQLite's session reads them). A REAL
// of more than 15 digits in a decimal column is read as SQLite writes it,
// which Qt does not: test_components pins those.
#include "data_access/decimal.h"
#include "data_access/precise_time.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/row_cursor.h"
#include "data_access/providers/sqlite/sqlite_session.h"
#include "data_access/row_store.h"
#include <QDateTime>
#include <QtTest>

using namespace vettrel;

namespace {
// The columns, one of each type the fast path parses, and their hostile cells.
const char *const kTable = "CREATE TABLE v (id INTEGER PRIMARY KEY, money DECIMAL_TEXT(14,2), wide DECIMAL_TEXT(38,4),"
                           " loose DECIMAL_TEXT, m MONEY, d DATE, dt DATETIME, t TIME)";
const QStringList kRows = {
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL",
    "'', '', '', '', '', '', ''",
    "'12.30', '12.30', '1.5', '10.50', '2024-02-29', '2024-02-29 23:59:59.999', '23:59:59.999'",
    "' 12.3 ', '+.5', '-0', '-0.05', '2000-02-29', '2000-02-29 00:00:00', '00:00:00'",
    "'7', '-7.', '.5', 7, '1900-02-29', '1900-02-29 10:00:00', '24:00:00'",
    "'1e3', '1.5E-2', '12a', 12.5, '2023-02-29', '2024-02-29 10:00:00.000', '10:20:30.000'",
    "'1.2.3', '12a', '1.2.3', '1e3', '2024-01-31 00:00:00', '2024-02-29T10:00:00', '10:20'",
    "'１２', '5' || char(160), char(9) || '5' || char(13), '12a', ' 2024-01-31', '1969-12-31 23:59:59.500', ' 10:20:30'",
    "'9999999999999999.99', '12345678901234567890123456789012345678', '123456789012345678901234567890123456789',"
    " 9007199254740993, '0001-01-01', '2024-02-29 10:00:00.1234567', '10:20:30.1234'",
    "'999999999999999999', '99999999999999.9999', '0.' || printf('%.70d', 1), '-9999999999999.99', '9999-12-31',"
    " '2024-02-30 10:00:00', '23:60:00'",
    "x'3132', 5, 2.25, x'00', 20240131, 1.5, 3600",
    "'1.234', '1.23456', '000000000000000000000012.5', '1.23456', '2024-1-5', '2024-02-29 24:00:00', '1:02:03'",
    "'12.30', '12.3', '-1.2', '0.0001', '2024-12-31', '2024-12-31 23:59:59', '12:00:00.5'",
};

// The type's own name, without the namespace that may hold it.
QString typeNameOf(const QVariant &v) { return QString::fromLatin1(v.typeName()).section(QStringLiteral("::"), -1); }

// Everything a stored value says: its type, null, and its text as each kind shows it.
QString described(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("null %1").arg(typeNameOf(v));
    QString text;
    if (v.typeId() == qMetaTypeId<Decimal>())
        text = v.value<Decimal>().toString();
    else if (v.typeId() == qMetaTypeId<PreciseTime>())
        text = v.value<PreciseTime>().text + u'|' + described(v.value<PreciseTime>().value);
    else if (v.typeId() == QMetaType::QDateTime)
        text = v.toDateTime().toString(Qt::ISODateWithMs) + QString::number(int(v.toDateTime().timeSpec()));
    else if (v.typeId() == QMetaType::QByteArray)
        text = QString::fromLatin1(v.toByteArray().toHex());
    else
        text = v.toString();
    return typeNameOf(v) + u' ' + text;
}

std::unique_ptr<RowStore> readAll(const QList<ColumnDescription> &columns, RowCursor &cursor)
{
    auto store = std::make_unique<RowStore>();
    QList<ColumnSpec> specs;
    for (const ColumnDescription &c : columns)
        specs.append({c.name, c.type, c.typeFromData});
    store->reset(specs);
    RowFill fill(*store, columns, nullptr);
    RowCursor::Step step;
    while ((step = cursor.readRow(fill)) == RowCursor::Row) {
    }
    if (step == RowCursor::Failed)
        qWarning() << cursor.failureText();
    return store;
}

// Qt's values, a text cell read as SQLite's session reads texts of its column's type.
class QtPathCursor : public RowCursor {
public:
    explicit QtPathCursor(std::shared_ptr<QSqlQuery> query) : query_(std::move(query)) {}
    Step readRow(RowFill &fill) override
    {
        if (!query_->next())
            return End;
        for (int c = 0; c < fill.columnCount(); ++c) {
            QVariant v = query_->value(c);
            if (v.typeId() == QMetaType::QString && !v.isNull() && fill.type(c) != ftWideString)
                v = sqliteTextValue(fill.type(c), v.toString());
            fill.append(c, v);
        }
        fill.endRow();
        return Row;
    }

private:
    std::shared_ptr<QSqlQuery> query_;
};
} // namespace

class TestSqliteRowCursor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Decimal::registerMetaType();
        PreciseTime::registerMetaType();
    }
    void fastPathStoresWhatTheQtPathStores_data();
    void fastPathStoresWhatTheQtPathStores();
};

void TestSqliteRowCursor::fastPathStoresWhatTheQtPathStores_data()
{
    QTest::addColumn<bool>("exact");
    QTest::newRow("EnableBCD on") << true;
    QTest::newRow("EnableBCD off") << false;
}

void TestSqliteRowCursor::fastPathStoresWhatTheQtPathStores()
{
    QFETCH(bool, exact);
    auto session = openSession(QStringLiteral("Provider=SQLite;Data Source=:memory:"), cmUnknown, std::nullopt);
    QSqlQuery setup = session->newQuery(true, true);
    QVERIFY(setup.exec(QString::fromLatin1(kTable)));
    for (int i = 0; i < kRows.size(); ++i)
        QVERIFY2(setup.exec(QStringLiteral("INSERT INTO v VALUES (%1, %2)").arg(i).arg(kRows[i])),
                 qPrintable(setup.lastError().text()));

    const QString select = QStringLiteral("SELECT money, wide, loose, m, d, dt, t FROM v ORDER BY id");
    auto fastQuery = std::make_shared<QSqlQuery>(session->newQuery(exact, true));
    QVERIFY(fastQuery->exec(select));
    const QList<ColumnDescription> columns = session->describeColumns(*fastQuery, exact);
    const auto fastCursor = session->openCursor(fastQuery);
    const auto fast = readAll(columns, *fastCursor);

    auto qtQuery = std::make_shared<QSqlQuery>(session->newQuery(exact, true));
    QVERIFY(qtQuery->exec(select));
    QtPathCursor qtCursor(qtQuery);
    const auto slow = readAll(columns, qtCursor);

    QCOMPARE(fast->rowCount(), kRows.size());
    QCOMPARE(slow->rowCount(), kRows.size());
    for (int c = 0; c < fast->columnCount(); ++c) {
        QCOMPARE(fast->columnType(c), slow->columnType(c));
        QCOMPARE(fast->decimalScale(c), slow->decimalScale(c));
        for (int r = 0; r < fast->rowCount(); ++r)
            QVERIFY2(described(fast->value(r, c)) == described(slow->value(r, c)),
                     qPrintable(QStringLiteral("row %1 %2: fast %3, Qt %4")
                                    .arg(r)
                                    .arg(columns[c].name, described(fast->value(r, c)), described(slow->value(r, c)))));
    }
    // The fast path is what was measured: money in the typed column, not aside.
    QCOMPARE(fast->raw(2, 0).kind, exact ? RowStore::RawCell::Int : RowStore::RawCell::Double);
    QCOMPARE(described(fast->value(2, 0)), exact ? QStringLiteral("Decimal 12.30") : QStringLiteral("double 12.3"));
}

QTEST_GUILESS_MAIN(TestSqliteRowCursor)
#include "test_sqlite_row_cursor.moc"
