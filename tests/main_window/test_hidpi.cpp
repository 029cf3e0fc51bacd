// The window on a screen scaled by two (QT_SCALE_FACTOR=2, set by ctest):
// the diagram and the icon are drawn for the finer pixels, not enlarged.
#include "tests/main_window/window_driver.h"

#include "main_window/diagram_picture.h"
#include "resources/app_icon.h"
#include "resources/window_icon.h"

#include <QApplication>

using namespace vettrel;

class TestHiDpi : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

private slots:
    void initTestCase()
    {
        data_ = useFreshDataFolder();
        QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), 2.0), "run with QT_SCALE_FACTOR=2");
    }

    void diagramIsDrawnAtTheScreensRatio()
    {
        WindowDriver w;
        const QImage &picture = w.form.Image1->Picture();
        QCOMPARE(picture.size(), QSize(740, 246));
        QCOMPARE(picture.devicePixelRatio(), 2.0);
        QCOMPARE(w.form.Image1->size(), QSize(370, 123)); // the same place in the layout
        QCOMPARE(picture, drawDiagramPicture(2));

        // The window shows it pixel for pixel: the two-pixel riser is four
        // device pixels of pure blue with no blended edge, the caption's
        // strokes are thinner than an enlarged picture's.
        const QImage shot = w.form.grab(w.form.Image1->geometry()).toImage();
        QCOMPARE(shot.devicePixelRatio(), 2.0);
        const QColor blue(103, 120, 252);
        for (int x = 202; x <= 205; ++x)
            QCOMPARE(shot.pixelColor(x, 40), blue);
        QVERIFY(shot.pixelColor(201, 40) != blue);
        QVERIFY(shot.pixelColor(206, 40) != blue);
        const QImage enlarged = drawDiagramPicture(1).scaled(740, 246, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const auto inkIn = [](const QImage &image) {
            int ink = 0;
            for (int y = 102; y <= 120; ++y) // "ADOConnection", rows 51 to 60
                for (int x = 28; x <= 184; ++x)
                    ink += image.pixelColor(x, y).lightness() < 60;
            return ink;
        };
        QVERIFY(inkIn(shot) > 0);
        QVERIFY(inkIn(shot) != inkIn(enlarged));
        // Where the picture shows through a hot spot, it is the fine one too.
        const QImage spot = w.form.ST_Connection->grab().toImage();
        QCOMPARE(spot.size(), QSize(62, 52));
        QCOMPARE(spot.pixelColor(0, 0), picture.pixelColor((46 - 8) * 2, (62 - 40) * 2));
    }

    void iconHasTheSizesAScaledScreenAsksFor()
    {
        const QIcon icon = applicationIcon();
        for (int size : {16, 32, 64, 128})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // A 32-pixel icon on this screen is the 64-pixel drawing, not the 32 one enlarged.
        const QPixmap shown = icon.pixmap(QSize(32, 32), 2.0);
        QCOMPARE(shown.size(), QSize(64, 64));
        QImage shownImage = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        shownImage.setDevicePixelRatio(1);
        QCOMPARE(shownImage, drawApplicationIcon(64));
    }
};

QTEST_MAIN(TestHiDpi)
#include "test_hidpi.moc"
