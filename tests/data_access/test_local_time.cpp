// Local wall-clock times to instants without the C library per value
// (LocalTimeConverter), against QDateTime's own reading of every time it
// answers for, in zones with summer time, half-hour changes and changes of
// their standard offset.
#include "data_access/local_time_converter.h"
#include <QDateTime>
#include <QTimeZone>
#include <QtTest>
#include <ctime>

using namespace vettrel;

class TestLocalTime : public QObject {
    Q_OBJECT

private slots:
    void sameAsQDateTime_data();
    void sameAsQDateTime();
    void cleanupTestCase()
    {
        qunsetenv("TZ");
        tzset();
    }
};

void TestLocalTime::sameAsQDateTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char *zone : {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Europe/Moscow", "UTC"})
        QTest::newRow(zone) << QByteArray(zone);
}

void TestLocalTime::sameAsQDateTime()
{
    QFETCH(QByteArray, zone);
    qputenv("TZ", zone);
    tzset();
    const QTimeZone system = QTimeZone::systemTimeZone();
    QVERIFY(system.isValid());
    LocalTimeConverter converter;
    constexpr std::int64_t kMinute = 60000;
    const std::int64_t first = QDateTime(QDate(1969, 6, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const std::int64_t last = QDateTime(QDate(2039, 6, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // Every 97 minutes through the years, and minute by minute for three
    // hours either side of each change of offset.
    std::vector<std::int64_t> times;
    for (std::int64_t t = first; t < last; t += 97 * kMinute)
        times.push_back(t);
    for (const QTimeZone::OffsetData &change :
         system.transitions(QDateTime::fromMSecsSinceEpoch(first, Qt::UTC), QDateTime::fromMSecsSinceEpoch(last, Qt::UTC))) {
        const std::int64_t wall = change.atUtc.toMSecsSinceEpoch() + std::int64_t(change.offsetFromUtc) * 1000;
        for (std::int64_t t = wall - 180 * kMinute; t <= wall + 180 * kMinute; t += kMinute)
            times.push_back(t);
    }
    int answered = 0, steady = 0, wrong = 0;
    QString firstWrong;
    for (const std::int64_t local : times) {
        const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
        const QDateTime qt(asUtc.date(), asUtc.time(), Qt::LocalTime);
        const bool inYears = asUtc.date() >= QDate(1970, 1, 2) && asUtc.date() <= QDate(2037, 12, 30);
        // Within two and a half hours of a change of offset, either way.
        const auto offsetAt = [&system](std::int64_t utc) {
            return system.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC));
        };
        const std::int64_t instant = local - std::int64_t(offsetAt(local)) * 1000;
        const bool nearChange = offsetAt(instant - 9000000) != offsetAt(instant + 9000000);
        steady += inYears && !nearChange;
        const std::optional<std::int64_t> epoch = converter.toEpoch(local);
        if (!epoch)
            continue;
        ++answered;
        if (!qt.isValid() || *epoch != qt.toMSecsSinceEpoch()) {
            if (wrong++ == 0)
                firstWrong = QStringLiteral("%1: %2, QDateTime %3").arg(asUtc.toString(Qt::ISODate)).arg(*epoch).arg(qt.toMSecsSinceEpoch());
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 wrong, the first %2").arg(wrong).arg(firstWrong)));
    // It answers for the times far from a change: otherwise every value
    // would go to the C library, as before.
    QVERIFY2(answered >= steady * 99 / 100, qPrintable(QStringLiteral("%1 of %2").arg(answered).arg(steady)));
}

QTEST_GUILESS_MAIN(TestLocalTime)
#include "test_local_time.moc"
