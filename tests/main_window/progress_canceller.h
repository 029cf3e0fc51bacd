#pragma once
// Presses the progress window's Cancel, as a person would, once it shows.
#include "feedback/progress_window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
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
            // Modal to the operation: the main window takes no input.
            if (auto *edit = window.findChild<QLineEdit *>(QStringLiteral("Ed_CS"))) {
                const QString before = edit->text();
                QTest::keyClick(edit, Qt::Key_X);
                QCOMPARE(edit->text(), before);
            }
            QCOMPARE(p->windowTitle(), QStringLiteral("Выполняется…"));
            if (whileShown)
                whileShown();
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
            pressed.start();
        });
        poll.start();
    }
};
