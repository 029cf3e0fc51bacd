// The control layer: the event semantics the window's handlers rely on.
#include "controls/event_guard.h"
#include "controls/message_dialogs.h"
#include "controls/tbutton.h"
#include "controls/tcheckbox.h"
#include "controls/tcolor.h"
#include "controls/tcombobox.h"
#include "controls/tedit.h"
#include "controls/timage.h"
#include "controls/tmemo.h"
#include "controls/tpanel.h"
#include "controls/tradiogroup.h"
#include "controls/tstatictext.h"
#include "controls/ttimer.h"

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace vettrel;

namespace {

// Counts paint events of one widget.
class PaintCounter : public QObject {
public:
    // The filter sits in front of the widget's own handling, so installing it late leaves earlier
    // paints uncounted.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        // False passes the event on; true would keep the widget from painting at all.
        return false;
    }
};

// Collects what reaches the failure handler while it lives.
struct FailureSink {
    // Declared before the handler that appends to it, because members are initialised in this
    // order.
    QStringList messages;
    // Installing a handler hands back the one before it, which the destructor reinstates. The
    // lambda holds this object's address, so a sink must stay where it was made.
    FailureHandler previous = setFailureHandler([this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &x) {
            messages.append(QString::fromUtf8(x.what()));
        }
    });
    ~FailureSink() { setFailureHandler(previous); }
};

// Declare it before the controls placed in its window. Locals are destroyed in reverse order, so
// the controls detach themselves first; a window that died earlier would delete its children,
// which here live on the stack.
struct Host {
    QWidget window;
    Host()
    {
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

// QTest runs the private slots one after another, and a slot ending in _data fills the table for
// its namesake. Tests build their own widgets, but the failure handler and the message dialogs are
// shared by the whole process, so a test that replaces one has to put it back.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void colorConversions_data()
    {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QColor>("rgb");
        QTest::newRow("clRed") << clRed.value() << QColor(255, 0, 0);
        QTest::newRow("clLime") << clLime.value() << QColor(0, 255, 0);
        QTest::newRow("clYellow") << clYellow.value() << QColor(255, 255, 0);
        QTest::newRow("clSilver") << clSilver.value() << QColor(192, 192, 192);
        // Red is the lowest byte, then green, then blue, the reverse of QRgb. 14548991 is
        // 0xDDFFFF, hence 255, 255, 221; the next row's 4194432 is 0x400080, hence 128, 0, 64.
        QTest::newRow("edit background") << 14548991 << QColor(255, 255, 221);
        QTest::newRow("crimson") << 4194432 << QColor(128, 0, 64);
        QTest::newRow("-1 resolves to the text colour") << -1 << QColor(Qt::black);
        QTest::newRow("clWindowText") << clWindowText.value() << QColor(Qt::black);
    }
    void colorConversions()
    {
        QFETCH(qint32, value);
        QFETCH(QColor, rgb);
        QCOMPARE(TColor(value).toQColor(), rgb);
        // A system colour can't be recovered from its RGB: clWindowText resolves to the same black
        // that a plain colour may have. The way back is therefore checked for plain colours only.
        if (!TColor(value).isSystemColor())
            QCOMPARE(TColor::fromQColor(rgb), TColor(value));
    }

    void checkBoxClickSeesNewState()
    {
        Host host;
        TCheckBox box(&host.window);
        box.setGeometry(10, 10, 150, 17);
        box.show();
        QList<bool> seen;
        // Checked() is read inside the handler, not after the click, so the recorded values show
        // that the box has already flipped when the event arrives: true for the mouse click, false
        // for Space.
        box.OnClick = [&](QObject *sender) {
            QCOMPARE(sender, &box);
            seen.append(box.Checked());
        };
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, 8));
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(seen, (QList<bool>{true, false}));
        // The whole rectangle takes the click, also the blank beyond the caption.
        box.setCaption("Filtered");
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(145, 8));
        QCOMPARE(seen, (QList<bool>{true, false, true}));
        // Puts the box into a known state first, so that the next call is a real change from false
        // to true and its silence means something.
        box.setChecked(false);
        seen.clear();
        box.setChecked(true); // from code: no event
        QCOMPARE(seen.size(), 0);
        QVERIFY(box.Checked());
    }

    // A radio group, unlike the check box and the combo box, also fires when code changes the
    // index. What matters is that the index differs. The list is not cleared between steps, so
    // each comparison shows the whole history up to there.
    void radioGroupFiresOnChangeOnly()
    {
        Host host;
        TRadioGroup group(&host.window);
        group.setGeometry(10, 10, 174, 59);
        group.setItems({"ADOConnected", "ConnectedString"});
        group.setItemIndex(0);
        group.show();
        QList<int> seen;
        // Assigned after the first setItemIndex(0), which therefore leaves no entry.
        group.OnClick = [&](QObject *) { seen.append(group.ItemIndex()); };

        QRadioButton *second = group.button(1);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(6, second->height() / 2));
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(6, second->height() / 2));
        QCOMPARE(seen, QList<int>{1}); // the second click changes nothing

        // The index is 1 already from the click, so setting it again is no change and adds
        // nothing.
        group.setItemIndex(1);
        QCOMPARE(seen, QList<int>{1});
        group.setItemIndex(0); // runs the handler before returning
        QCOMPARE(seen, (QList<int>{1, 0}));
        QVERIFY(group.button(0)->isChecked());
        QVERIFY(!group.button(1)->isChecked());

        // The arrow keys change the selection like a click.
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // A widget gets the focus only while its window is active, hence the wait just before.
        group.button(0)->setFocus();
        QTest::keyClick(group.button(0), Qt::Key_Down);
        QCOMPARE(seen, (QList<int>{1, 0, 1}));
        QCOMPARE(group.ItemIndex(), 1);

        // Clearing the selection is a change as well: the handler runs and reads -1, and no button
        // stays checked.
        group.setItemIndex(-1);
        QCOMPARE(seen, (QList<int>{1, 0, 1, -1}));
        QVERIFY(!group.button(0)->isChecked() && !group.button(1)->isChecked());

        // A row is the item's whole width: the blank right of its text selects it too.
        QRadioButton *first = group.button(0);
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 3, first->height() / 2));
        QCOMPARE(seen, (QList<int>{1, 0, 1, -1, 0}));
    }

    void radioGroupFailures()
    {
        Host host;
        FailureSink sink;
        TRadioGroup group(&host.window);
        group.setGeometry(10, 10, 174, 59);
        group.setItems({"a", "b"});
        group.setItemIndex(0);
        group.show();
        // Throws on each change, which shows that the index is stored before the handler runs and
        // isn't rolled back when it fails.
        group.OnClick = [](QObject *) { throw std::runtime_error("refused"); };

        // Set by code: the failure reaches the caller, the index is taken.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, group.setItemIndex(1));
        QCOMPARE(group.ItemIndex(), 1);
        // The caller has caught this failure, so it must not be reported a second time through the
        // handler.
        QVERIFY(sink.messages.isEmpty());

        // Set by the user: the failure goes to the failure handler.
        QRadioButton *first = group.button(0);
        // Here the handler is called from inside Qt's event delivery, which exceptions must not
        // pass through. The control has to catch the failure and hand it over, so mouseClick
        // returns normally.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(6, first->height() / 2));
        QCOMPARE(sink.messages, QStringList{"refused"});
        QCOMPARE(group.ItemIndex(), 0);
    }

    void radioGroupItemsFillOneColumn_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("items");
        QTest::newRow("link group") << 59 << 2;
        QTest::newRow("command link group") << 81 << 2;
        QTest::newRow("three items") << 73 << 3;
    }
    void radioGroupItemsFillOneColumn()
    {
        QFETCH(int, height);
        QFETCH(int, items);
        QWidget parent;
        TRadioGroup group(&parent);
        parent.show();
        QStringList names;
        for (int i = 0; i < items; ++i)
            names.append(QString("item %1").arg(i));
        group.setItems(names);
        group.setGeometry(0, 0, 174, height);
        // The caption takes one text line of the group's font, so the expected room depends on the
        // machine's font and is worked out here instead of being fixed.
        const int caption = group.fontMetrics().height();
        const int rowHeight = group.button(0)->height();
        for (int i = 0; i < items; ++i) {
            const QRect r = group.button(i)->geometry();
            QCOMPARE(r.left(), 8);
            QCOMPARE(r.width(), 174 - 10);
            QCOMPARE(r.height(), rowHeight);
            QVERIFY(r.top() > caption);
            // QRect::bottom() is the last row inside the rectangle, top + height - 1, so adding 1
            // asks for rows that touch with neither gap nor overlap.
            if (i > 0)
                QCOMPARE(r.top(), group.button(i - 1)->geometry().bottom() + 1);
        }
        // The rows use all the room below the caption, give or take the rest
        // of an uneven division.
        const int used = group.button(items - 1)->geometry().bottom() - group.button(0)->y() + 1;
        // Five pixels are allowed for the frame. With a caption of 15 and three items in 73
        // pixels, 73 - 15 - 5 = 53 gives rows of 17, 51 in use and 2 left over; a rest of 3 would
        // have made each row one pixel higher.
        QVERIFY(height - caption - 5 - used < items);
    }

    void comboBoxSelectsOnlyItems()
    {
        Host host;
        TComboBox combo(&host.window);
        combo.setGeometry(10, 10, 161, 23);
        combo.setItems({"cmRead", "cmReadWrite", "cmShareDenyNone"});
        combo.setItemIndex(2); // from code: no event
        combo.show();
        QList<int> seen;
        combo.OnSelect = [&](QObject *) { seen.append(combo.ItemIndex()); };
        combo.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));

        // A key press counts as the user's choice and fires at once: from index 2, Up leads to 1.
        QTest::keyClick(&combo, Qt::Key_Up);
        QCOMPARE(seen, QList<int>{1});

        // Emptying the text must not select anything either; the next comparison would show an
        // extra entry.
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), "zzz");
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QCOMPARE(seen, QList<int>{1}); // not an item: nothing chosen
        QCOMPARE(combo.ItemIndex(), 1);

        combo.lineEdit()->clear();
        // Both cmRead and cmReadWrite start with these letters when case is ignored, and the first
        // in the list wins. The comparison below ignores case too; only after Return must the text
        // have the item's own spelling.
        QTest::keyClicks(combo.lineEdit(), "cmr");
        QCOMPARE(combo.Text().toLower(), QString("cmread")); // completed to the first match
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QCOMPARE(seen, (QList<int>{1, 0}));
        QCOMPARE(combo.Text(), QString("cmRead"));
    }

    // The panel is 12 by 12 with a bevel one pixel wide, so pixels 0 and 11 are edge and 1 to 10
    // are the fill. The top right corner belongs to the shadow, not to the highlight.
    void panelColourAndBevel()
    {
        Host host;
        TPanel lamp(&host.window);
        lamp.setGeometry(10, 10, 12, 12);
        lamp.setColor(clRed);
        lamp.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QApplication::processEvents();

        const QImage shot = lamp.grab().toImage();
        QCOMPARE(shot.pixel(0, 0), clBtnHighlight.toQColor().rgb());
        QCOMPARE(shot.pixel(11, 11), clBtnShadow.toQColor().rgb());
        QCOMPARE(shot.pixel(11, 0), clBtnShadow.toQColor().rgb());
        for (QPoint p : {QPoint(1, 1), QPoint(10, 10), QPoint(5, 6)})
            QCOMPARE(shot.pixelColor(p), QColor(255, 0, 0));

        QTest::qWait(50); // let pending paints of the first show go by
        // Installed only now, so that the paints from showing the panel are not counted.
        PaintCounter paints(&lamp);
        // Setting the colour or position it already has must not cause a repaint; processEvents
        // would deliver one if it had been requested.
        lamp.setColor(clRed);
        lamp.setLeft(10);
        QApplication::processEvents();
        QCOMPARE(paints.count, 0);
        lamp.setColor(clLime);
        // A repaint is requested at once but delivered by the event loop, so the count is polled
        // until it is 1.
        QTRY_COMPARE(paints.count, 1);
        QCOMPARE(lamp.Color(), clLime);

        // Without the bevel the fill reaches the corner, where the highlight was before.
        lamp.setBevelOuter(TBevelCut::bvNone);
        QCOMPARE(lamp.grab().toImage().pixelColor(0, 0), QColor(0, 255, 0));
    }

    // Siblings stack in the order they were created: picture, panel, spot. The picture covers 0 to
    // 39, the panel 20 to 49 and the spot 10 to 29 both ways. At 25 all three overlap, and the
    // spot must show the picture there in place of the panel it covers.
    void hotSpotShowsThePictureAndCatchesClicks()
    {
        Host host;
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(QColor(10, 20, 30));
        TImage image(&host.window);
        image.move(0, 0);
        image.setPicture(picture);
        TPanel beneath(&host.window);
        beneath.setGeometry(20, 20, 30, 30);
        beneath.setColor(clRed);
        TStaticText spot(&host.window);
        spot.setGeometry(10, 10, 20, 20);
        int clicks = 0;
        spot.OnClick = [&](QObject *) { ++clicks; };
        // Widgets added to a window that is already visible stay hidden until they are shown
        // themselves.
        for (QWidget *w : {static_cast<QWidget *>(&image), static_cast<QWidget *>(&beneath), static_cast<QWidget *>(&spot)})
            w->show();
        QApplication::processEvents();

        const QImage shot = host.window.grab().toImage();
        QCOMPARE(shot.pixelColor(25, 25), QColor(10, 20, 30)); // picture, not the lamp beneath
        QCOMPARE(shot.pixelColor(35, 35), QColor(255, 0, 0));  // the lamp outside the spot
        QCOMPARE(shot.pixelColor(15, 15), QColor(10, 20, 30));

        // Positions are relative to the spot, which is 20 wide: 5 is inside, while 25 in the
        // release below is beyond its right edge.
        QTest::mouseClick(&spot, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicks, 1);
        // Released outside: no click.
        QTest::mousePress(&spot, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&spot, Qt::LeftButton, {}, QPoint(25, 5));
        QCOMPARE(clicks, 1);
    }

    void showRaisesAndSendToBackLowers()
    {
        QWidget parent;
        TPanel a(&parent), b(&parent), c(&parent);
        b.setVisible(false);
        // Qt keeps child widgets in stacking order, the topmost last, so the children list tells
        // who covers whom without painting anything.
        auto order = [&] {
            QList<QObject *> widgets;
            for (QObject *o : parent.children())
                if (o->isWidgetType())
                    widgets.append(o);
            return widgets;
        };
        QCOMPARE(order(), (QList<QObject *>{&a, &b, &c}));
        b.Show();
        // The parent is never shown, so QWidget::isVisible() would be false here. Visible() must
        // report the control's own setting.
        QVERIFY(b.Visible());
        QCOMPARE(order(), (QList<QObject *>{&a, &c, &b}));
        // Lowering moves the widget to the front of the list and leaves the other two in their
        // order.
        b.SendToBack();
        QCOMPARE(order(), (QList<QObject *>{&b, &a, &c}));
        a.BringToFront();
        QCOMPARE(order(), (QList<QObject *>{&b, &c, &a}));
        b.Hide();
        QVERIFY(!b.Visible());
    }

    void editSelectsAllOnTabFocusOnly()
    {
        Host host;
        TEdit first(&host.window), edit(&host.window);
        first.setGeometry(0, 0, 100, 21);
        edit.setGeometry(0, 30, 100, 21);
        edit.setText("some text");
        first.show();
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        first.setFocus();
        // Tab follows the order of creation, so the focus goes from first to edit.
        QTest::keyClick(&first, Qt::Key_Tab);
        QVERIFY(edit.hasFocus());
        QCOMPARE(edit.selectedText(), QString("some text"));

        // Takes the focus away again, so that the click below gives it to edit anew, this time by
        // mouse.
        first.setFocus();
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(80, 10));
        QVERIFY(edit.hasFocus());
        QVERIFY(edit.selectedText().isEmpty());

        // A text with line breaks comes back as it went in.
        edit.setText("a\r\nb");
        QCOMPARE(edit.Text(), QString("a\r\nb"));
    }

    void memoTextWithCrLf()
    {
        Host host;
        TMemo memo(&host.window);
        memo.setGeometry(0, 0, 300, 200);
        memo.show();
        memo.setText("SELECT 1");
        memo.Clear();
        // The line is finished with a break of its own, so the text ends in CR LF though the
        // argument has none.
        memo.AppendLine("select * from Nalog");
        QCOMPARE(memo.Text(), QString("select * from Nalog\r\n"));

        // Trailing breaks survive exactly: neither the empty lines nor the last break may be
        // trimmed.
        memo.setText("Select * From GLSGrafic\r\n\r\n");
        QCOMPARE(memo.Text(), QString("Select * From GLSGrafic\r\n\r\n"));
        // LF alone and CR alone each count as one break, and both read back as CR LF.
        memo.setText("a\nb\rc");
        QCOMPARE(memo.Lines(), (QStringList{"a", "b", "c"}));
        QCOMPARE(memo.Text(), QString("a\r\nb\r\nc"));

        memo.Clear();
        memo.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QTest::keyClicks(&memo, "ab");
        QTest::keyClick(&memo, Qt::Key_Return);
        // The no-break space has to come back as typed. Qt's toPlainText() turns it into an
        // ordinary space, so Text() can't simply return that.
        QTest::keyClicks(&memo, "c\u00a0d");
        QTest::keyClick(&memo, Qt::Key_Return);
        QCOMPARE(memo.Text(), QString("ab\r\nc\u00a0d\r\n"));
        // Shift and the keypad's Enter break the line the same way: no soft
        // separator that shows as a break but reads as one line.
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&memo, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QTest::keyClick(&memo, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClicks(&memo, "e");
        // Four breaks follow the d: one from the Return typed earlier and one from each of the
        // three keys above.
        QCOMPARE(memo.Text(), QString("ab\r\nc\u00a0d\r\n\r\n\r\n\r\ne"));
    }

    void timerKeepsItsPeriodWhenEnabledAgain()
    {
        TTimer timer(nullptr);
        timer.setInterval(1000);
        // The QTimer is looked up as a child object to see what the control can't tell: whether it
        // runs and how much time is left. It is active although nobody enabled it, so a new timer
        // starts enabled.
        auto *qt = timer.findChild<QTimer *>();
        QVERIFY(qt && qt->isActive());
        QTest::qWait(300);
        const int before = qt->remainingTime();
        // After 300 ms some 700 of the 1000 remain. Enabling a timer that is enabled already must
        // leave that alone; a restart would lift it back to 1000.
        timer.setEnabled(true);
        QVERIFY(qt->remainingTime() <= before);
        timer.setEnabled(false);
        QVERIFY(!qt->isActive());
        timer.setEnabled(true);
        QVERIFY(qt->isActive());
    }

    void timerTicksDuringModalDialog()
    {
        // With no dialogs installed, MessageDlg opens a real QMessageBox, which the callback below
        // looks for.
        setMessageDialogs(nullptr);
        TTimer timer(nullptr);
        timer.setInterval(20);
        int ticks = 0;
        timer.OnTimer = [&](QObject *) { ++ticks; };
        // Stays at -1 if the callback never runs, and the last check then fails.
        int ticksWhileOpen = -1;
        // Has to be set up before MessageDlg, which blocks until the box closes. The callback runs
        // in the dialog's own event loop, notes the ticks so far and closes the box.
        QTimer::singleShot(300, [&] {
            ticksWhileOpen = ticks;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->done(0);
        });
        MessageDlg("modal", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        // At 20 ms a tick, 300 ms has room for about 15. Asking for more than 3 leaves slack for a
        // busy machine.
        QVERIFY(ticksWhileOpen > 3);
    }

    void buttonClicksByMouseSpaceAndEnter()
    {
        Host host;
        TButton button(&host.window);
        button.setGeometry(0, 0, 80, 20);
        button.show();
        int clicks = 0;
        button.OnClick = [&](QObject *) { ++clicks; };
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return); // a focused button answers Enter, as on the desktop
        QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
        // One click each from the mouse, Space, Return and the keypad's Enter.
        QCOMPARE(clicks, 4);
        // A disabled button must ignore the key even when it is sent straight to it.
        button.setEnabled(false);
        QTest::keyClick(&button, Qt::Key_Return);
        QCOMPARE(clicks, 4);
    }

    void failuresLeavingQtEventsAreCaught()
    {
        Host host;
        FailureSink sink;
        TButton button(&host.window);
        button.setGeometry(0, 0, 80, 20);
        button.show();
        int calls = 0;
        button.OnClick = [&](QObject *) {
            ++calls;
            throw std::runtime_error("boom");
        };
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        // The second click arrives as usual: a failing handler leaves the button working and
        // connected.
        QCOMPARE(calls, 2);
        QCOMPARE(sink.messages, (QStringList{"boom", "boom"}));

        TTimer timer(nullptr);
        timer.setInterval(10);
        // Stops the timer before throwing, so exactly one tick is reported and the count stays at
        // 3 while it is being polled.
        timer.OnTimer = [&](QObject *) {
            timer.setEnabled(false);
            throw std::runtime_error("tick");
        };
        QTRY_COMPARE(sink.messages.size(), 3);
        QCOMPARE(sink.messages.last(), QString("tick"));
    }

    void messageDlgGoesThroughTheInstalledDialogs()
    {
        // Stands in for the real dialogs: it records the request and answers No at once, so
        // nothing appears on screen and nothing blocks.
        struct Answerer : MessageDialogs {
            QList<MessageRequest> asked;
            TMsgDlgBtn show(const MessageRequest &r) override
            {
                asked.append(r);
                return TMsgDlgBtn::mbNo;
            }
        } answerer;
        setMessageDialogs(&answerer);
        QCOMPARE(MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                 TMsgDlgBtn::mbNo);
        // The answer is No here as well, though only OK is offered; this call is made for the
        // request it leaves behind.
        MessageDlg("Error while connecting", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        setMessageDialogs(nullptr);
        QCOMPARE(answerer.asked.size(), 2);
        // The callers pass no caption. It follows from the message type: Confirm for a
        // confirmation, Error for an error.
        QCOMPARE(answerer.asked[0].caption, QString("Confirm"));
        QCOMPARE(answerer.asked[0].buttons, (QList<TMsgDlgBtn>{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
        QCOMPARE(answerer.asked[1].caption, QString("Error"));
        QCOMPARE(answerer.asked[1].text, QString("Error while connecting"));
        QCOMPARE(answerer.asked[1].type, TMsgDlgType::mtError);
    }
};

// Creates the QApplication that widgets need before the first test runs.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
