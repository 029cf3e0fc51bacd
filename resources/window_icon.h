#pragma once
// The window icon: every size up to 128, so a scaled screen gets a sharp one.
#include <QIcon>

QIcon applicationIcon();
