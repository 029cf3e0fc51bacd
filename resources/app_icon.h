#pragma once
// The application icon: a blue disc, lighter in the middle, with the
// program's title in white serif capitals edged in dark blue. 32 x 32 is the
// design size; the others are the same drawing scaled, for HiDPI screens and
// the desktop's icon theme.
#include <QImage>
#include <QList>

QImage drawApplicationIcon(int size = 32);

// The sizes installed into the hicolor icon theme.
const QList<int> &applicationIconSizes();
