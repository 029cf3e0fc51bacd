#pragma once

namespace vettrel {

// The type oids of PostgreSQL's built-in types the provider reads itself.
namespace pgoid {
constexpr int Bool = 16;
constexpr int Bytea = 17;
constexpr int Int8 = 20;
constexpr int Int2 = 21;
constexpr int Int4 = 23;
constexpr int Float4 = 700;
constexpr int Float8 = 701;
constexpr int Date = 1082;
constexpr int Time = 1083;
constexpr int Timestamp = 1114;
constexpr int TimestampTz = 1184;
constexpr int TimeTz = 1266;
constexpr int Numeric = 1700;

constexpr bool isTime(int oid) { return oid == Timestamp || oid == TimestampTz || oid == Time || oid == TimeTz; }
// The types whose server text may say what Qt's value cannot: microseconds,
// a zone, a date before Christ, infinity.
constexpr bool keepsText(int oid) { return isTime(oid) || oid == Date; }
} // namespace pgoid

} // namespace vettrel
