#pragma once

class QWidget;

namespace vettrel {

// How the window's own controls read to a screen reader through Qt's
// accessibility interface. Lamps and hot spots are buttons that say their
// state (a lamp's words for lime and for red) and can be pressed; panels
// are panes. A panel that the siblings above it hide is reported as not
// showing, so that a reader does not walk into the property panels behind
// the one on top.

// Registers the interfaces of TPanel and TStaticText with Qt; once is enough.
void installControlAccessibility();

// The name a control without one of Qt's reads as: its caption, else the
// first line of its hint, else its objectName.
void nameControlsForAccessibility(QWidget *root);

// Whether the siblings stacked above `widget` hide all but a sliver of it.
bool coveredBySiblings(const QWidget *widget);

} // namespace vettrel
