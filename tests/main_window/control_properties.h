/*
 * Turns one live control into plain values that tests can compare. propertiesOf reads position,
 * font and flags from the control itself and calls textOf, stateOf and backgroundOf for what
 * depends on its class. Those three try one class after another and fall back to an empty text, -1
 * or kNone, the same values a LayoutRow holds for a control without that property.
 */
#pragma once
// A control's visible properties read through the control layer, for the
// tests that compare the window with its design or with an earlier moment.
#include "controls/tfont.h"
#include "tests/main_window/layout_table.h"
#include "main_window/tform1.h"

#include <QMap>
#include <QVariant>

using namespace vettrel;

inline QString textOf(QWidget *w)
{
    if (auto *c = qobject_cast<TLabel *>(w)) return c->Caption();
    if (auto *c = qobject_cast<TEdit *>(w)) return c->Text();
    if (auto *c = qobject_cast<TButton *>(w)) return c->Caption();
    if (auto *c = qobject_cast<TCheckBox *>(w)) return c->Caption();
    if (auto *c = qobject_cast<TPanel *>(w)) return c->Caption();
    if (auto *c = qobject_cast<TMemo *>(w)) return c->Text();
    // The caption goes first and the items follow, as a LayoutRow writes them: RG_DS gives
    // "DataSet|ADOQuery|ADOTable".
    if (auto *c = qobject_cast<TRadioGroup *>(w)) return (QStringList{c->Caption()} + c->Items()).join('|');
    if (auto *c = qobject_cast<TComboBox *>(w)) return (QStringList{c->Text()} + c->Items()).join('|');
    return {};
}

inline int stateOf(QWidget *w)
{
    if (auto *c = qobject_cast<TCheckBox *>(w)) return c->Checked();
    if (auto *c = qobject_cast<TRadioGroup *>(w)) return c->ItemIndex();
    if (auto *c = qobject_cast<TComboBox *>(w)) return c->ItemIndex();
    return -1;
}

inline qint64 backgroundOf(QWidget *w)
{
    if (auto *c = qobject_cast<TPanel *>(w)) return c->Color().value();
    if (auto *c = qobject_cast<TEdit *>(w)) return c->Color().value();
    if (auto *c = qobject_cast<TMemo *>(w)) return c->Color().value();
    if (auto *c = qobject_cast<TDBGrid *>(w)) return c->Color().value();
    // Any other class has a colour only if it fills its own background; a palette holds one even
    // for a widget that never paints it.
    if (w->autoFillBackground()) return TColor::fromQColor(w->palette().color(w->backgroundRole())).value();
    return kNone;
}

// Every property of the layout a handler could touch, by name.
inline QMap<QString, QVariant> propertiesOf(QWidget *w)
{
    // The widget has to be a TControl and have a parent widget, as the map below reads from both.
    auto *c = dynamic_cast<TControl *>(w);
    const QFont f = w->font();
    return {
        {"Left", c->Left()},
        {"Top", c->Top()},
        {"Width", c->Width()},
        {"Height", c->Height()},
        {"Visible", c->Visible()},
        {"Enabled", c->Enabled()},
        {"Font", QStringList{f.family(), QString::number(f.pixelSize()), QString::number(f.bold()), QString::number(f.italic())}},
        {"FontColor", fontColor(w).value()},
        {"Color", backgroundOf(w)},
        {"Text", textOf(w)},
        {"State", stateOf(w)},
        {"TabOrder", c->TabOrder()},
        {"Hint", c->Hint()},
        {"Parent", w->parentWidget()->objectName()},
    };
}
