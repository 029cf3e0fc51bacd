#pragma once
// The application's title: the caption of the default failure handler's box.
// Kept apart from Qt's applicationDisplayName, which X11 would append to
// every window caption.
#include <QString>

namespace vettrel {

QString applicationTitle();
void setApplicationTitle(const QString &title);

} // namespace vettrel
