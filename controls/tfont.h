#pragma once
// Fonts as the layout names them: face, character height in pixels, style.
// Colours of text live in the palette (setFontColor), as Qt keeps them.
#include "controls/tcolor.h"

#include <QFlags>
#include <QFont>

class QWidget;

namespace vettrel {

enum class TFontStyle { fsBold = 1, fsItalic = 2 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A face with a substitute (QFont::insertSubstitution) is asked by that name.
QFont makeFont(const QString &face, int pixelHeight, TFontStyles style = {});

// Sets the text colour a widget and the children without their own inherit.
void setFontColor(QWidget *widget, TColor color);
// The text colours the layout fixes were chosen for the light faces of the
// classic desktop: under a dark desktop palette a button or field with such
// a colour keeps a light face (Button and Base) instead of the dark one.
void keepLightFaces(QWidget *widget, TColor textColor);
// Tick boxes and radio buttons draw their marks in the standard text colour,
// whatever colour their caption has.
void keepStandardMarks(QWidget *widget);
// Sets the background a text box or grid fills its cells with.
void setBaseColor(QWidget *widget, TColor color);

// The text colour as last set with setFontColor (clWindowText when never set).
TColor fontColor(const QWidget *widget);

} // namespace vettrel
