#include "controls/tfont.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {
const char *const kFontColor = "vettrelFontColor";
}

QFont makeFont(const QString &face, int pixelHeight, TFontStyles style)
{
    QFont font(face);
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
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, role, c);
    widget->setPalette(pal);
}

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
    widget->setPalette(pal);
}

TColor fontColor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kFontColor);
        if (v.isValid())
            return TColor(v.toInt());
    }
    return clWindowText;
}
