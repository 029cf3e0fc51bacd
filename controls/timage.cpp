#include "controls/timage.h"

#include <QPainter>

TImage::TImage(QWidget *parent) : QWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TImage::setPicture(const QImage &picture)
{
    picture_ = picture;
    resize(picture.size());
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, picture_);
}
