/*
 * Gives each kind of variant its platform name by switching on type(), with an object reference
 * named by whether it refers to anything.
 */
#include "platform/automation/Variant.h"

namespace zt {

Text Variant::typeName() const {
    switch (type()) {
        case VarType::Empty:
            return u"Empty";
        case VarType::Null:
            return u"Null";
        case VarType::Int16:
            return u"Integer";
        case VarType::Int32:
            return u"Long";
        case VarType::Int64:
            return u"LongLong";
        case VarType::Double:
            return u"Double";
        case VarType::Date:
            return u"Date";
        case VarType::Bool:
            return u"Boolean";
        case VarType::Text:
            return u"String";
        case VarType::Object:
            return isNothing() ? u"Nothing" : u"Object";
    }
    // Reached when type() matches no case, as for a variant left valueless by an assignment that
    // threw.
    return u"Empty";
}

}  // namespace zt
