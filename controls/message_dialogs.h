#pragma once
// Every modal message the program shows goes through one MessageDialogs, a
// QMessageBox by default; tests install an answerer instead.
#include <QList>
#include <QString>

class QWidget;

namespace vettrel {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };

struct MessageRequest {
    QWidget *parent = nullptr;
    QString caption;
    QString text;
    TMsgDlgType type = TMsgDlgType::mtInformation;
    QList<TMsgDlgBtn> buttons{TMsgDlgBtn::mbOK};
};

class MessageDialogs {
public:
    virtual ~MessageDialogs() = default;
    // Shows the message modally and returns the button that closed it;
    // closing the box without a button counts as its last button.
    virtual TMsgDlgBtn show(const MessageRequest &request) = 0;
};

// The dialogs in use; setMessageDialogs(nullptr) brings back the QMessageBox one.
MessageDialogs &messageDialogs();
void setMessageDialogs(MessageDialogs *dialogs);

// A message captioned after its type ("Error", "Confirm", ...), over the
// active window.
TMsgDlgBtn MessageDlg(const QString &text, TMsgDlgType type, const QList<TMsgDlgBtn> &buttons, int helpContext = 0);

} // namespace vettrel
