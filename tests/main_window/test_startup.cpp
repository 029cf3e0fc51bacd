// What start-up prepares: the fonts before the window, work put off until
// it has painted.
#include "app/after_first_paint.h"
#include "app/fonts.h"
#include "app/translations.h"
#include "controls/message_dialogs.h"
#include "controls/tfont.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QWidget>

using namespace vettrel;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Work put off until the first paint runs once, after it, and not before.
    void afterFirstPaintRunsOnceAfterIt()
    {
        QWidget window;
        window.resize(200, 100);
        // Starting at -1 keeps "never ran" apart from "ran before any paint", which would store 0;
        // the later check for at least 1 rejects both.
        int runs = 0, paintedBefore = -1;
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // The comparison adds 0 or 1, and returning false lets the window still receive
                // the event.
                count += e->type() == QEvent::Paint;
                return false;
            }
        } paints;
        window.installEventFilter(&paints);
        afterFirstPaint(&window, [&] {
            ++runs;
            paintedBefore = paints.count;
        });
        // The window is still hidden, so work that was merely queued for the event loop would run
        // here and be caught.
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        QVERIFY(paintedBefore >= 1);
        // A forced repaint and a hide and show cycle give a second run its chance; the short wait
        // lets queued work arrive before the count is checked.
        window.repaint();
        window.hide();
        window.show();
        QTest::qWait(20);
        QCOMPARE(runs, 1);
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
        // QFontInfo reports the family actually matched, while QFont::family() would only repeat
        // the one asked for.
        QVERIFY2(acceptable.contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
        QCOMPARE(QFontInfo(font).pixelSize(), 13);
        font.setBold(true);
        QVERIFY(QFontInfo(font).bold());
    }

    // The layout's fonts ask the face they get by its name (a missing one would
    // send Qt through fontconfig's fallbacks for each size and style first),
    // and look as the substituted name does.
    void layoutFontsAskTheFaceShown_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("style");
        const int bold = int(TFontStyle::fsBold), both = int(TFontStyle::fsBold | TFontStyle::fsItalic);
        QTest::newRow("Times New Roman 13") << "Times New Roman" << 13 << 0;
        QTest::newRow("Times New Roman 19 bold italic") << "Times New Roman" << 19 << both;
        QTest::newRow("Tahoma 11 bold") << "Tahoma" << 11 << bold;
        QTest::newRow("DejaVu Sans 12, no substitute") << "DejaVu Sans" << 12 << 0;
    }
    void layoutFontsAskTheFaceShown()
    {
        QFETCH(QString, face);
        QFETCH(int, pixels);
        QFETCH(int, style);
        installFontSubstitutes();
        const QFont asked = makeFont(face, pixels, TFontStyles(style));
        QCOMPARE(asked.family().toLower(), QFontInfo(asked).family().toLower()); // substitutes are kept lower-case
        QFont byName(face);
        byName.setPixelSize(pixels);
        byName.setBold(style & int(TFontStyle::fsBold));
        byName.setItalic(style & int(TFontStyle::fsItalic));
        const QFontInfo shown(asked), named(byName);
        QCOMPARE(shown.family(), named.family());
        QCOMPARE(shown.styleName(), named.styleName());
        QCOMPARE(shown.pixelSize(), named.pixelSize());
        const QString sample = QStringLiteral("ADOConnection Компоненты ADO - пробуй и понимай");
        QCOMPARE(QFontMetrics(asked).horizontalAdvance(sample), QFontMetrics(byName).horizontalAdvance(sample));
    }

    // Qt's own texts in Russian: the message boxes' standard buttons and an
    // edit's context menu, whatever the desktop's language.
    void qtSpeaksRussian()
    {
        QVERIFY(installQtRussianTranslations(qApp));
        setMessageDialogs(nullptr);
        QStringList buttons;
        // Queued before MessageDlg because that call blocks in its own event loop, and the timer
        // fires inside that loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            if (QAbstractButton *no = box->button(QMessageBox::No))
                no->click();
            else
                box->reject();
        });
        QCOMPARE(MessageDlg("?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbNo);
        // Sorting removes the dependence on the platform's button order.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"&Да", "&Нет"}));

        QLineEdit edit;
        // The caller owns this menu; declared after the edit, it is destroyed before it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        QVERIFY2(items.contains("&Копировать\tCtrl+C") || items.contains("&Копировать"), qPrintable(items.join('|')));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
