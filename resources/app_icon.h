#pragma once
// The 32 x 32 application icon: a blue disc, lighter in the middle, with the
// program's title in white serif capitals edged in dark blue.
#include <QImage>

QImage drawApplicationIcon();
