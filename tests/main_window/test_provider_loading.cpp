// The program's providers are libraries it loads on first use: it starts
// without the engines' C libraries, opening an engine maps its library and
// works, and a provider library that does not load is refused in words.
// Built as the program is (LOADED_PROVIDERS).
#include "app/after_first_paint.h"
#include "app/start_up.h"
#include "data_access/errors.h"
#include "data_access/providers/provider_modules.h"
#include "data_access/tadoquery.h"
#include "tests/data_access/engine_fixture.h"
#include "tests/main_window/window_driver.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

using namespace vettrel;

namespace {

// The engines' libraries (and ours) that /proc/self/maps shows mapped.
QStringList mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/maps");
    const QByteArray text = maps.readAll();
    QStringList found;
    for (const char *name : {"/libpq.so", "/libodbc.so", "/libsqlite3.so", "/libvettrel_provider_sqlite.so",
                             "/libvettrel_provider_postgresql.so", "/libvettrel_provider_odbc.so"}) {
        if (text.contains(name))
            found << QString::fromLatin1(name + 1);
    }
    return found;
}

} // namespace

class TestProviderLoading : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;
    QTemporaryDir dir_;

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }

    // First: nothing of this process has opened an engine yet.
    void startsWithoutEngines()
    {
        QStringList atPaint, settled;
        const int exitCode = runVettrel(*qApp, [&](QWidget *window) {
            afterFirstPaint(window, [&] {
                atPaint = mappedLibraries();
                // After whatever else start-up put off until the first paint.
                QTimer::singleShot(0, [&] {
                    settled = mappedLibraries();
                    QCoreApplication::quit();
                });
            });
        });
        QCOMPARE(exitCode, 0);
        QCOMPARE(atPaint, QStringList{});
        QCOMPARE(settled, QStringList{});
    }

    void eachEngineLoadsOnFirstOpen_data()
    {
        addEngineRows();
        QTest::newRow("embedded") << QStringLiteral("embedded"); // the window's default
    }
    void eachEngineLoadsOnFirstOpen()
    {
        USE_ENGINE(profile); // its tables made through the loaded provider
        const QString wanted = profile.name.startsWith(u"odbc") ? QStringLiteral("libodbc.so")
                               : profile.name == u"postgresql"   ? QStringLiteral("libpq.so")
                                                                : QStringLiteral("libsqlite3.so");
        QVERIFY2(mappedLibraries().contains(wanted), qPrintable(mappedLibraries().join(u' ')));
        TADOQuery query;
        query.setConnectionString(profile.connectionString);
        query.setSQLText(QStringLiteral("SELECT name FROM da_items ORDER BY id"));
        query.Open();
        QVERIFY(!query.IsEmpty());
        QCOMPARE(query.Fields(0).Value().toString(), QStringLiteral("alpha"));
    }

    // What the user reads when a provider's library is missing or broken.
    void unloadableLibraryIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("libvettrel_provider_postgresql.so"))
                                 << QStringLiteral("файла нет");
        // Its own engine library is not installed.
        QTest::newRow("engine library missing") << QStringLiteral(VETTREL_NEEDS_MISSING_LIBRARY)
                                                << QStringLiteral("libvettrel_fixture_absent.so");
        QTest::newRow("not a provider") << QDir(providerModuleFolder()).filePath(QStringLiteral("libvettrel_data_core.so"))
                                        << QStringLiteral("в ней нет vettrel_postgresql_provider");
    }
    void unloadableLibraryIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        try {
            loadProviderModule(path, "vettrel_postgresql_provider", QStringLiteral("PostgreSQL"));
            QFAIL("loaded");
        } catch (const EOleException &e) {
            QCOMPARE(e.source(), QStringLiteral("PostgreSQL"));
            QVERIFY2(e.message().startsWith(QStringLiteral("Поставщик PostgreSQL недоступен: его библиотека ") + path),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TestProviderLoading)
#include "test_provider_loading.moc"
