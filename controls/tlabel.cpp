#include "controls/tlabel.h"

#include "controls/tfont.h"

TLabel::TLabel(QWidget *parent) : QLabel(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TColor TLabel::FontColor() const { return fontColor(this); }
void TLabel::setFontColor(TColor color) { ::setFontColor(this, color); }
