#pragma once

namespace vettrel {

// Tahoma and Times New Roman are rarely installed here. Times New Roman falls
// back to the metric-compatible Liberation Serif; Tahoma to Wine's Tahoma
// when fonts-wine is installed (it is not registered with fontconfig, so it
// is loaded from its folder), else DejaVu Sans.
void installFontSubstitutes();

} // namespace vettrel
