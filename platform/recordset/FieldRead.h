#pragma once
#pragma GCC visibility push(default)
// A field's current value read in place (Field::read): what Field::value() gives, as its kind and
// a plain value, a text as a view of the record source's own storage. No copy and no allocation;
// valid until the record source moves, changes or goes.

#include <cstdint>

#include "platform/automation/Variant.h"

namespace zt {

struct FieldRead {
    // Null, Int16, Int32, Int64, Double, Date, Bool or Text: the kind value() gives.
    VarType type = VarType::Null;
    int64_t whole = 0;  // Int16, Int32, Int64; Bool as 0 or 1
    double number = 0;  // Double; the serial of a Date
    TextView text;      // Text

    bool isNull() const { return type == VarType::Null; }
    // The value as value() gives it.
    Variant toVariant() const {
        switch (type) {
            case VarType::Int16:
                return Variant(static_cast<int16_t>(whole));
            case VarType::Int32:
                return Variant(static_cast<int32_t>(whole));
            case VarType::Int64:
                return Variant(whole);
            case VarType::Double:
                return Variant(number);
            case VarType::Date:
                return Variant(Date{number});
            case VarType::Bool:
                return Variant(whole != 0);
            case VarType::Text:
                return Variant(text);
            default:
                return Variant::null();
        }
    }
};

}  // namespace zt

#pragma GCC visibility pop
