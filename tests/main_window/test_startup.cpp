// What start-up prepares before the window: the SQL drivers and the fonts.
#include "app/data_layer.h"
#include "app/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSqlDatabase>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void sqlDriversLoad()
    {
        QCOMPARE(initializeDataLayer(), QStringList{});
        QVERIFY(QSqlDatabase::connectionNames().isEmpty()); // the probes leave nothing behind
    }

    void fontsHaveMetricCompatibleStandIns_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("acceptable");
        QTest::newRow("Times New Roman") << "Times New Roman" << QStringList{"Times New Roman", "Liberation Serif"};
        // Wine's Tahoma is not known to fontconfig: only the program's own loading finds it.
        const bool wine = QFile::exists("/usr/share/wine/fonts/tahoma.ttf");
        QTest::newRow("Tahoma") << "Tahoma" << (wine ? QStringList{"Tahoma"} : QStringList{"DejaVu Sans"});
    }
    void fontsHaveMetricCompatibleStandIns()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, acceptable);
        installFontSubstitutes();
        QFont font(family);
        font.setPixelSize(13);
        QVERIFY2(acceptable.contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
        QCOMPARE(QFontInfo(font).pixelSize(), 13);
        font.setBold(true);
        QVERIFY(QFontInfo(font).bold());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
