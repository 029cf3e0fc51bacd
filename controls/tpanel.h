#pragma once
// A rectangle in its own colour, framed by a one-pixel bevel, with an
// optional caption; the lamps, the script line and the property panels.
#include "controls/click_tracker.h"
#include "controls/event_guard.h"
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QWidget>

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
};
