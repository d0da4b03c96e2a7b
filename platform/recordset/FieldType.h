#pragma once
#pragma GCC visibility push(default)
// Field data type codes of record sources (the customary ADO numbers) and how each is stored.
// Every type keeps its values in its natural C++ form in a typed column; see ColumnStore.h.

#include <cstdint>

#include "platform/automation/Text.h"

namespace zt::fieldtype {

inline constexpr int32_t kEmpty = 0;
inline constexpr int32_t kSmallInt = 2;          // int16_t
inline constexpr int32_t kInteger = 3;           // int32_t
inline constexpr int32_t kSingle = 4;            // float
inline constexpr int32_t kDouble = 5;            // double
inline constexpr int32_t kCurrency = 6;          // int64_t ten-thousandths; reads as a double
inline constexpr int32_t kDate = 7;              // Date (day count)
inline constexpr int32_t kBSTR = 8;              // text
inline constexpr int32_t kBoolean = 11;          // bool
inline constexpr int32_t kTinyInt = 16;          // int8_t
inline constexpr int32_t kUnsignedTinyInt = 17;  // uint8_t
inline constexpr int32_t kBigInt = 20;           // int64_t
inline constexpr int32_t kChar = 129;            // text
inline constexpr int32_t kWChar = 130;           // text
inline constexpr int32_t kDBDate = 133;          // Date, date part only
inline constexpr int32_t kDBTime = 134;          // Date, time part only
inline constexpr int32_t kDBTimeStamp = 135;     // Date
inline constexpr int32_t kVarChar = 200;         // text
inline constexpr int32_t kLongVarChar = 201;     // text
inline constexpr int32_t kVarWChar = 202;        // text
inline constexpr int32_t kLongVarWChar = 203;    // text

// How a field type keeps its values.
enum class Storage : uint8_t {
    Int8,
    UInt8,
    Int16,
    Int32,
    Int64,
    Float,
    Double,
    Currency,
    Date,
    Bool,
    Text
};

// True for every type code listed above except kEmpty.
bool isSupported(int32_t type);
// The storage of a supported type code; the caller has checked isSupported().
Storage storageOf(int32_t type);
bool isText(int32_t type);
bool isDate(int32_t type);
// The platform's name of a type ("Integer", "VarWChar", ...), or the number for unknown codes.
Text typeName(int32_t type);

}  // namespace zt::fieldtype

namespace zt::cursortype {
inline constexpr int32_t kUnspecified = -1;
inline constexpr int32_t kForwardOnly = 0;
inline constexpr int32_t kKeyset = 1;
inline constexpr int32_t kDynamic = 2;
inline constexpr int32_t kStatic = 3;
}  // namespace zt::cursortype

namespace zt::locktype {
inline constexpr int32_t kUnspecified = -1;
inline constexpr int32_t kReadOnly = 1;
inline constexpr int32_t kPessimistic = 2;
inline constexpr int32_t kOptimistic = 3;
inline constexpr int32_t kBatchOptimistic = 4;
}  // namespace zt::locktype

#pragma GCC visibility pop
