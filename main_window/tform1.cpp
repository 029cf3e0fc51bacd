#include "main_window/tform1.h"

#include "controls/tfont.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setCaption(QStringLiteral("ADO components"));
    setColor(TColor(6684774));
    setFont(makeFont(QStringLiteral("Tahoma"), 11));
    setClientSize(757, 335);
    createControls();
    applyTabOrder();
    // Outer size; the frame is known once the window manager has framed the window.
    setOuterMinimumSize(QSize(765, 262));
    if (!Form1)
        Form1 = this;
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

TNotifyEvent TForm1::handler(void (TForm1::*method)(QObject *))
{
    return [this, method](QObject *sender) { (this->*method)(sender); };
}
