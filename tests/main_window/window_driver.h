#pragma once
// Drives Form1 as a person would: finds controls by name, clicks them, types
// into them, and answers every modal message. Runs on the embedded default
// catalog in a data folder of its own.
#include "app/failure_report.h"
#include "controls/application_title.h"
#include "controls/event_guard.h"
#include "controls/message_dialogs.h"
#include "main_window/tform1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vettrel;

// Every message box the window shows, answered with its first button.
struct AnsweredDialogs : MessageDialogs {
    QList<MessageRequest> shown;
    AnsweredDialogs() { setMessageDialogs(this); }
    ~AnsweredDialogs() override { setMessageDialogs(nullptr); }
    TMsgDlgBtn show(const MessageRequest &request) override
    {
        shown.append(request);
        return request.buttons.value(0, TMsgDlgBtn::mbOK);
    }
    // The texts shown since the last call.
    QStringList take()
    {
        QStringList texts;
        for (const MessageRequest &r : std::as_const(shown))
            texts << r.text;
        shown.clear();
        return texts;
    }
};

// Call from initTestCase, before anything resolves a data folder.
inline std::unique_ptr<QTemporaryDir> useFreshDataFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", dir->path().toUtf8());
    setApplicationTitle(QStringLiteral("Vettrel"));
    setFailureHandler(showDefaultFailure);
    return dir;
}

class WindowDriver {
public:
    WindowDriver()
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window did not show");
    }

    template <class T = QWidget>
    T *control(const char *name)
    {
        T *w = form.findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    void click(const char *name) { clickWidget(control(name)); }
    void doubleClick(const char *name)
    {
        click(name);
        click(name);
    }
    // A radio group's item, clicked on its button.
    void choose(const char *group, int item) { clickWidget(control<TRadioGroup>(group)->button(item)); }
    // Replaces a one-line edit's text by typing.
    void type(const char *name, const QString &text)
    {
        auto *edit = control<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }
    // Appends typed text at the end of the memo.
    void typeIntoMemo(const QString &text)
    {
        form.Memo_SQL->setFocus();
        form.Memo_SQL->moveCursor(QTextCursor::End);
        typeText(form.Memo_SQL, text);
    }
    // Key by key, any letters (Qt Test's own typing knows only ASCII).
    static void typeText(QWidget *w, const QString &text)
    {
        for (QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(w, Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Selects a component, types `text` over the editor's and writes it
    // back into the command's or the query's text.
    void writeText(const char *hotSpot, const QString &text)
    {
        click(hotSpot);
        form.Memo_SQL->selectAll();
        // A character at a time, a pair of surrogates together.
        for (char32_t c : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, form.Memo_SQL, c == U'\n' ? Qt::Key_Return : Qt::Key_unknown,
                                c == U'\n' ? QString() : QString::fromUcs4(&c, 1), Qt::NoModifier);
        click("But_Rec");
    }
    // The status refresh, as the timer would run it.
    void tick() { form.Timer1Timer(form.Timer1); }
    // Opens a table as a person does: its name in Ed_Table, then the table's
    // lamp once the refresh has shown it red.
    void openTable(const QString &name)
    {
        type("Ed_Table", name);
        tick();
        click("Led_Table");
    }

    AnsweredDialogs dialogs; // outlives the window, which may report while it goes
    TForm1 form;

private:
    // A tick or radio box on its mark, anything else in its middle.
    static void clickWidget(QWidget *w)
    {
        const bool mark = qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, mark ? QPoint(8, w->height() / 2) : w->rect().center());
    }
};
