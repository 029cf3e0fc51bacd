#pragma once
// What the data layer needs before the window exists: the Qt SQL driver
// plugins found and loaded on the user-interface thread.
#include <QStringList>

namespace vettrel {

// Returns the drivers the providers use that are not available; a provider
// that needs one refuses to connect when the user tries it.
QStringList initializeDataLayer();

} // namespace vettrel
