#pragma once
// A rectangle in its own colour, framed by a one-pixel bevel, with an
// optional caption; the lamps, the script line and the property panels.
#include "controls/click_tracker.h"
#include "controls/event_guard.h"
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QWidget>

namespace vettrel {

enum class TBevelCut { bvNone, bvRaised };

class TPanel : public QWidget, public TControl {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent);

    TColor Color() const { return color_; }
    void setColor(TColor color); // same colour: no repaint

    QString Caption() const { return caption_; }
    void setCaption(const QString &caption);
    // Caption in the top-left corner instead of centred.
    void setCaptionTopLeft(bool topLeft);

    TBevelCut BevelOuter() const { return bevel_; }
    void setBevelOuter(TBevelCut bevel);

    TColor FontColor() const;
    void setFontColor(TColor color);

    // A lamp: the words a screen reader reads while it is lime and otherwise.
    void setStateWords(const QString &lit, const QString &unlit);
    bool isLamp() const { return !litWord_.isEmpty(); }
    bool Lit() const { return color_ == clLime; }
    // The lamp's word for its colour now; empty for a panel that is no lamp.
    QString StateText() const;

    // Runs OnClick as a click would (the screen reader's press).
    void Click();

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TColor color_ = clBtnFace;
    QString caption_;
    bool captionTopLeft_ = false;
    TBevelCut bevel_ = TBevelCut::bvRaised;
    ClickTracker click_;
    QString litWord_;
    QString unlitWord_;
};

} // namespace vettrel
