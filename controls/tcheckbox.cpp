#include "controls/tcheckbox.h"

#include "controls/tfont.h"

namespace vettrel {

TCheckBox::TCheckBox(QWidget *parent) : QCheckBox(parent), TControl(this)
{
    // Qt emits clicked() after toggling, and only for the user's own action.
    keepStandardMarks(this);
    connect(this, &QAbstractButton::clicked, this, [this] { fireFromQt(OnClick, this); });
}

TColor TCheckBox::FontColor() const { return fontColor(this); }
void TCheckBox::setFontColor(TColor color)
{
    vettrel::setFontColor(this, color);
    keepStandardMarks(this);
}

} // namespace vettrel
