// Built only by the layer tests (tests/layers/CMakeLists.txt): includes the
// one header VETTREL_PROBE_INCLUDE names, from a target placed in a layer.
#include VETTREL_PROBE_INCLUDE

int vettrelProbeInclude() { return 0; }
