/*
 * Joins QPushButton and TControl in one object, with the caption kept as the Qt button's own text
 * and OnClick run through the guarded path for Qt events.
 */
#pragma once
// A push button with its caption centred.
#include "controls/event_guard.h"
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QPushButton>

namespace vettrel {

class TButton : public QPushButton, public TControl {
    Q_OBJECT
public:
    explicit TButton(QWidget *parent);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption);

    TColor FontColor() const;
    void setFontColor(TColor color);

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace vettrel
