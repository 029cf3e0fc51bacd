#pragma once
// Presses the progress window's Cancel, as a person would, once it shows.
#include "feedback/progress_window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace vettrel;

struct CancelWhenShown {
    QTimer poll;
    QElapsedTimer pressed; // since Cancel was pressed
    bool shown = false;
    bool waitCursor = false; // while the window showed
    // `whileShown` runs once, while the window shows, before Cancel.
    explicit CancelWhenShown(QWidget &window, std::function<void()> whileShown = {})
    {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this, &window, whileShown] {
            auto *p = window.findChild<ProgressWindow *>();
            if (!p || !p->isVisible() || shown)
                return;
            shown = true;
            waitCursor = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QVERIFY(p->isModal());
            QCOMPARE(p->windowTitle(), QStringLiteral("Выполняется…"));
            if (whileShown)
                whileShown();
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
            pressed.start();
        });
        poll.start();
    }
};
