/*
 * Defines the shared numbers, both constant-initialised before any handler runs.
 */
#include "main_window/globals.h"

namespace vettrel {

std::int32_t SelectedComponent = 1;
std::int32_t DiagramLeft = 69;

} // namespace vettrel
