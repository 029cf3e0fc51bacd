#pragma once

namespace vettrel {

// The enumerations of the components, in their fixed ordinal order: the
// panels map item indexes onto these ordinals through tables of their own.

enum TConnectMode {
    cmUnknown = 0,
    cmRead = 1,
    cmWrite = 2,
    cmReadWrite = 3,
    cmShareDenyRead = 4,
    cmShareDenyWrite = 5,
    cmShareExclusive = 6,
    cmShareDenyNone = 7,
};

enum TCursorLocation {
    clUseServer = 0,
    clUseClient = 1,
};

enum TCursorType {
    ctUnspecified = 0,
    ctOpenForwardOnly = 1,
    ctKeyset = 2,
    ctDynamic = 3,
    ctStatic = 4,
};

} // namespace vettrel
