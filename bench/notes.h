#pragma once
// Why a figure misses its goal, where that is known: what the profile shows
// and what would close it. Printed beside the figures that miss.
#include <QString>

namespace vettrel {

namespace bench {

// The note for the figure called `name` ("" when there is none).
QString noteFor(const QString &name);

} // namespace bench

} // namespace vettrel
