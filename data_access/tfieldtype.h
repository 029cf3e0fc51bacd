#pragma once

namespace vettrel {

// The kinds of field a dataset column can have.

enum TFieldType {
    ftUnknown = 0,
    ftWideString, // text
    ftInteger,    // whole number up to 32 bits (wider values are kept whole)
    ftLargeint,   // 64-bit whole number
    ftBoolean,
    ftFloat,      // double
    ftBCD,        // exact decimal (Decimal) while EnableBCD is on
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
};

} // namespace vettrel
