/*
 * Answers questions about field type codes from one constant table that pairs each code with its
 * storage and name. Each function looks the code up through find() and differs only in what it
 * gives for a code not in the table.
 */
#include "platform/recordset/FieldType.h"

namespace zt::fieldtype {

namespace {
struct TypeInfo {
    int32_t code;
    Storage storage;
    const char16_t* name;
};
// A code missing here counts as unsupported, so a new type needs its row as well as its constant.
constexpr TypeInfo kTypes[] = {
    {kSmallInt, Storage::Int16, u"SmallInt"},
    {kInteger, Storage::Int32, u"Integer"},
    {kSingle, Storage::Float, u"Single"},
    {kDouble, Storage::Double, u"Double"},
    {kCurrency, Storage::Currency, u"Currency"},
    {kDate, Storage::Date, u"Date"},
    {kBSTR, Storage::Text, u"BSTR"},
    {kBoolean, Storage::Bool, u"Boolean"},
    {kTinyInt, Storage::Int8, u"TinyInt"},
    {kUnsignedTinyInt, Storage::UInt8, u"UnsignedTinyInt"},
    {kBigInt, Storage::Int64, u"BigInt"},
    {kChar, Storage::Text, u"Char"},
    {kWChar, Storage::Text, u"WChar"},
    {kDBDate, Storage::Date, u"DBDate"},
    {kDBTime, Storage::Date, u"DBTime"},
    {kDBTimeStamp, Storage::Date, u"DBTimeStamp"},
    {kVarChar, Storage::Text, u"VarChar"},
    {kLongVarChar, Storage::Text, u"LongVarChar"},
    {kVarWChar, Storage::Text, u"VarWChar"},
    {kLongVarWChar, Storage::Text, u"LongVarWChar"},
};

const TypeInfo* find(int32_t type) {
    for (const auto& t : kTypes)
        if (t.code == type) return &t;
    return nullptr;
}
}  // namespace

bool isSupported(int32_t type) { return find(type) != nullptr; }

// An unknown code also gives Text, so this answer alone does not prove a type is known.
Storage storageOf(int32_t type) {
    const TypeInfo* t = find(type);
    return t ? t->storage : Storage::Text;
}

// Tests the row itself instead of asking storageOf(), whose fallback would make an unknown code
// such as 0 look like text.
bool isText(int32_t type) {
    const TypeInfo* t = find(type);
    return t && t->storage == Storage::Text;
}

bool isDate(int32_t type) {
    const TypeInfo* t = find(type);
    return t && t->storage == Storage::Date;
}

// Code 3 gives "Integer"; a code without a row, say 999, gives "999".
Text typeName(int32_t type) {
    const TypeInfo* t = find(type);
    return t ? Text(t->name) : decimalText(type);
}

}  // namespace zt::fieldtype
