#include "controls/tcolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace vettrel {

QColor TColor::toQColor() const
{
    if (!isSystemColor())
        return QColor(value_ & 0xFF, (value_ >> 8) & 0xFF, (value_ >> 16) & 0xFF);
    const QPalette pal = QGuiApplication::palette();
    switch (value_ & 0xFFFFFF) {
    case 0x05: return pal.color(QPalette::Base);
    case 0x0F: return pal.color(QPalette::Button);
    case 0x10: return pal.color(QPalette::Dark);
    case 0x14: return pal.color(QPalette::Light);
    default:
        // clWindowText and every index without an entry (such as -1) come
        // out in the text colour, black under the default palette.
        return pal.color(QPalette::WindowText);
    }
}

} // namespace vettrel
