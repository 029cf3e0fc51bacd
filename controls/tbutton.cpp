#include "controls/tbutton.h"

#include "controls/tfont.h"

TButton::TButton(QWidget *parent) : QPushButton(parent), TControl(this)
{
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { fireFromQt(OnClick, this); });
}

void TButton::setCaption(const QString &caption)
{
    if (caption != text())
        setText(caption);
}

TColor TButton::FontColor() const { return fontColor(this); }
void TButton::setFontColor(TColor color) { ::setFontColor(this, color); }
