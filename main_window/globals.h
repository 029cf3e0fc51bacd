#pragma once
// The two process-wide numbers the handlers share; touched only on the
// user-interface thread.
#include <cstdint>

namespace vettrel {

// Number of the selected component: 1 connection, 2 command, 3 query,
// 4 table, 5 data source. Written only by the hot spots.
extern std::int32_t SelectedComponent;
// Client x of the connection's column on the diagram; the other columns
// stand 90 pixels apart.
extern std::int32_t DiagramLeft;

} // namespace vettrel
