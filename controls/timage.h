#pragma once
// A picture painted at its own size; the control sizes itself to it.
#include "controls/tcontrol.h"

#include <QImage>
#include <QWidget>

class TImage : public QWidget, public TControl {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent);

    const QImage &Picture() const { return picture_; }
    void setPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture_;
};
