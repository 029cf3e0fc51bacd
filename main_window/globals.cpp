#include "main_window/globals.h"

std::int32_t SelectedComponent = 1;
std::int32_t DiagramLeft = 69;
