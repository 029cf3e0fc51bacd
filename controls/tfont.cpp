#include "controls/tfont.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace vettrel {

namespace {
const char *const kFontColor = "vettrelFontColor";
}

QFont makeFont(const QString &face, int pixelHeight, TFontStyles style)
{
    // Asked by its stand-in's name where the face is missing here: Qt would
    // otherwise search fontconfig's fallbacks for each size and style first.
    QFont font(QFont::substitute(face));
    font.setPixelSize(pixelHeight);
    font.setBold(style.testFlag(TFontStyle::fsBold));
    font.setItalic(style.testFlag(TFontStyle::fsItalic));
    return font;
}

void setFontColor(QWidget *widget, TColor color)
{
    widget->setProperty(kFontColor, color.value());
    QPalette pal = widget->palette();
    const QColor c = color.toQColor();
    // The Disabled group is left out, so a disabled widget keeps its greyed text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, role, c);
    widget->setPalette(pal);
}

void keepLightFaces(QWidget *widget, TColor textColor)
{
    // A system text colour changes with the desktop palette, so it needs no light face.
    if (textColor.isSystemColor())
        return;
    QPalette pal = widget->palette();
    const std::pair<QPalette::ColorRole, QColor> faces[] = {{QPalette::Button, QColor(240, 240, 240)},
                                                            {QPalette::Base, QColor(Qt::white)}};
    // Lightness runs from 0 to 255: a Button face of 50 becomes the light grey, one of 200 stays.
    for (const auto &[role, light] : faces)
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            if (pal.color(group, role).lightness() < 128) {
                pal.setColor(group, role, light);
                if (group == QPalette::Disabled) // greyed text that still shows on the light face
                    for (auto text : {QPalette::ButtonText, QPalette::Text})
                        pal.setColor(group, text, QColor(120, 120, 120));
            }
    widget->setPalette(pal);
}

// Call this after setFontColor, which writes the Text role too; WindowText keeps the caption's
// colour.
void keepStandardMarks(QWidget *widget)
{
    QPalette pal = widget->palette();
    const QPalette standard = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Text, standard.color(group, QPalette::Text));
    widget->setPalette(pal);
}

void setBaseColor(QWidget *widget, TColor color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Base, color.toQColor());
    // A fixed background keeps the text colour it was designed with: its own
    // or its parent's, black where that is the system's, or a dark desktop
    // palette would write white on it.
    if (!color.isSystemColor()) {
        // The font colour is read once, here: a later setFontColor overwrites Text again.
        const TColor font = fontColor(widget);
        const QColor text = font.isSystemColor() ? QColor(Qt::black) : font.toQColor();
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::Text, text);
    }
    widget->setPalette(pal);
}

TColor fontColor(const QWidget *widget)
{
    // The nearest widget with a stored colour wins, starting with the widget itself.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kFontColor);
        if (v.isValid())
            return TColor(v.toInt());
    }
    return clWindowText;
}

} // namespace vettrel
