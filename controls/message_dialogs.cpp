/*
 * Turns a message request into a modal QMessageBox and maps the pressed button back to the
 * request's own enumeration by position. MessageDlg builds the request and passes it to whichever
 * dialogs object is in use, so an installed replacement receives the same caption, parent and
 * buttons as the standard box.
 */
#include "controls/message_dialogs.h"

#include "controls/application_title.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vettrel {

namespace {

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// Qt's standard buttons: their texts, shortcuts, roles and order are the
// desktop's and in its language.
QMessageBox::StandardButton standardOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes: return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo: return QMessageBox::No;
    case TMsgDlgBtn::mbOK: return QMessageBox::Ok;
    case TMsgDlgBtn::mbCancel: return QMessageBox::Cancel;
    case TMsgDlgBtn::mbAbort: return QMessageBox::Abort;
    case TMsgDlgBtn::mbRetry: return QMessageBox::Retry;
    case TMsgDlgBtn::mbIgnore: return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

class QMessageBoxDialogs final : public MessageDialogs {
public:
    TMsgDlgBtn show(const MessageRequest &request) override
    {
        QMessageBox box(iconOf(request.type), request.caption, request.text, QMessageBox::NoButton, request.parent);
        // Without this Qt would guess the format, and a text holding something like "<b>" could be
        // shown as rich text.
        box.setTextFormat(Qt::PlainText);
        // Runs parallel to request.buttons: the same index means the same button in both lists.
        QList<QPushButton *> pushButtons;
        for (TMsgDlgBtn b : request.buttons)
            pushButtons.append(box.addButton(standardOf(b)));
        if (!pushButtons.isEmpty()) {
            // The first button takes Enter and the last takes Escape, so for Yes, No, Cancel they
            // answer Yes and Cancel.
            box.setDefaultButton(pushButtons.first());
            box.setEscapeButton(pushButtons.last());
        }
        box.exec();
        const auto index = pushButtons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
        // The clicked button is not in the list, as when the request named none and Qt supplied
        // its own OK; that case returns mbCancel.
        if (index < 0)
            return request.buttons.isEmpty() ? TMsgDlgBtn::mbCancel : request.buttons.last();
        return request.buttons.at(index);
    }
};

// Returns a reference to the pointer so that the setter can assign it. The object is not owned
// here and must outlive its installation.
MessageDialogs *&installed()
{
    static MessageDialogs *dialogs = nullptr;
    return dialogs;
}

} // namespace

MessageDialogs &messageDialogs()
{
    static QMessageBoxDialogs standard;
    return installed() ? *installed() : standard;
}

void setMessageDialogs(MessageDialogs *dialogs) { installed() = dialogs; }

TMsgDlgBtn MessageDlg(const QString &text, TMsgDlgType type, const QList<TMsgDlgBtn> &buttons, int)
{
    // Indexed by the enum's value, so the order must follow TMsgDlgType: mtConfirmation is 3 and
    // gives "Confirm".
    static const char *const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    MessageRequest request;
    request.parent = QApplication::activeWindow();
    request.caption = QString::fromLatin1(captions[int(type)]);
    if (type == TMsgDlgType::mtCustom)
        request.caption = applicationTitle();
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    return messageDialogs().show(request);
}

} // namespace vettrel
