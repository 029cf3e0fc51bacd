#pragma once
// A hot spot: invisible over the picture, it paints its parent's own surface
// (background and pictures) and turns a click (press and release inside it)
// into its OnClick. Sibling controls beneath it are hidden where it lies.
#include "controls/click_tracker.h"
#include "controls/event_guard.h"
#include "controls/tcontrol.h"

#include <QPointer>
#include <QWidget>

namespace vettrel {

class TPanel;

class TStaticText : public QWidget, public TControl {
    Q_OBJECT
public:
    explicit TStaticText(QWidget *parent);

    // The lamp whose state a screen reader reads for the hot spot.
    void setStateLamp(TPanel *lamp) { stateLamp_ = lamp; }
    const TPanel *StateLamp() const { return stateLamp_; }

    // Runs OnClick as a click would (the screen reader's press).
    void Click();

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ClickTracker click_;
    QPointer<TPanel> stateLamp_;
};

} // namespace vettrel
