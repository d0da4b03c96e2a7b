/*
 * Answers a field's name, type, size and attributes from its own copies, and forwards reads and
 * writes of the value to the record source by position. No value is kept here, so a read follows
 * whatever record is current at that moment. Once detach() has cleared the owner pointer, value
 * access raises through owner() while the copied properties still answer.
 */
#include "platform/recordset/Field.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/recordset/Recordset.h"

namespace zt {

Field::Field(Recordset* owner, int32_t position, Text name, int32_t type, int32_t definedSize,
             int32_t attributes)
    : owner_(owner),
      position_(position),
      name_(std::move(name)),
      type_(type),
      definedSize_(definedSize),
      attributes_(attributes) {}

Recordset& Field::owner() const {
    if (!owner_)
        raise(err::kNoObject, u"The field \"" + name_ + u"\" no longer belongs to a record source");
    return *owner_;
}

Variant Field::value() const { return owner().fieldValue(position_); }
FieldRead Field::read() const { return owner().fieldRead(position_); }
std::optional<TextView> Field::textView() const {
    const FieldRead v = read();
    // A null has its own kind, so it leaves here too, along with numbers, dates and booleans.
    if (v.type != VarType::Text) return std::nullopt;
    return v.text;
}

bool Field::isNull() const { return owner().fieldIsNull(position_); }

void Field::setValue(const Variant& v) { owner().setFieldValue(position_, v); }
void Field::setText(TextView s) {
    // Tests the pointer itself to keep the usual path short; owner() is called in the other branch
    // only for the error it raises.
    if (owner_) [[likely]]
        owner_->setFieldText(position_, s);
    else
        owner();  // raises
}

const DispatchTable& Field::dispatchTable() const {
    // Built on the first call and shared by all fields, so the handlers capture nothing and work
    // on the Field passed to them.
    static const DispatchTable table(
        u"Field",
        // Value's get and let are two members, so that a read given an argument is refused
        // instead of storing it.
        {getter<Field>(u"Value", kDispidValue, [](Field& f) { return f.value(); }),
         putter<Field>(u"Value", kDispidValue, [](Field& f, const Variant& v) { f.setValue(v); }),
         getter<Field>(u"Name", 1, [](Field& f) -> Variant { return f.name(); }),
         getter<Field>(u"Type", 2, [](Field& f) -> Variant { return f.type(); }),
         getter<Field>(u"DefinedSize", 3, [](Field& f) -> Variant { return f.definedSize(); }),
         getter<Field>(u"Attributes", 4, [](Field& f) -> Variant { return f.attributes(); })});
    return table;
}

}  // namespace zt
