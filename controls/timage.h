#pragma once
// A picture painted at its own size; the control sizes itself to it. A
// picture given as a drawing is drawn again for the device pixel ratio of
// the screen the control is on, so it stays sharp on a scaled screen.
#include "controls/tcontrol.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace vettrel {

class TImage : public QWidget, public TControl {
    Q_OBJECT
public:
    // Draws the picture for a device pixel ratio, the image carrying that ratio.
    using Drawing = std::function<QImage(qreal ratio)>;

    explicit TImage(QWidget *parent);

    // The picture for the control's current device pixel ratio.
    const QImage &Picture() const;
    void setPicture(const QImage &picture);
    void setPicture(Drawing drawing);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Drawing drawing_;
    mutable QImage picture_;
    mutable qreal drawnFor_ = 0;
};

} // namespace vettrel
