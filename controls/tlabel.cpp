#include "controls/tlabel.h"

#include "controls/tfont.h"
#include "controls/tpanel.h"

namespace vettrel {

TLabel::TLabel(QWidget *parent) : QLabel(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TColor TLabel::FontColor() const { return fontColor(this); }
void TLabel::setFontColor(TColor color)
{
    vettrel::setFontColor(this, color);
    // A label is painted on its parent's surface. On a panel of a fixed
    // colour a system text colour is the classic black: a dark desktop
    // palette's light text would vanish there.
    const auto *panel = qobject_cast<const TPanel *>(parentWidget());
    if (color.isSystemColor() && panel && !panel->Color().isSystemColor()) {
        QPalette pal = palette();
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::WindowText, Qt::black);
        setPalette(pal);
    }
}

} // namespace vettrel
