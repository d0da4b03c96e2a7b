#include "platform/recordset/Field.h"

#include "platform/automation/Conversions.h"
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
std::optional<TextView> Field::textView() const { return owner().fieldTextView(position_); }

bool Field::isNull() const { return owner().fieldIsNull(position_); }

void Field::setValue(const Variant& v) { owner().setFieldValue(position_, v); }
void Field::setText(TextView s) { owner().setFieldText(position_, s); }

const DispatchTable& Field::dispatchTable() const {
    static const DispatchTable table(
        u"Field",
        {{u"Value", kDispidValue, InvokeKind::Get | InvokeKind::Let, false,
          [](Object& self, Args& args) -> Variant {
              auto& f = static_cast<Field&>(self);
              if (args.empty()) return f.value();
              requireArgs(args, 1, 1, u"Value");
              f.setValue(args.back());
              return {};
          }},
         {u"Name", 1, InvokeKind::Get, false,
          [](Object& self, Args& args) -> Variant {
              requireArgs(args, 0, 0, u"Name");
              return static_cast<Field&>(self).name();
          }},
         {u"Type", 2, InvokeKind::Get, false,
          [](Object& self, Args& args) -> Variant {
              requireArgs(args, 0, 0, u"Type");
              return static_cast<Field&>(self).type();
          }},
         {u"DefinedSize", 3, InvokeKind::Get, false,
          [](Object& self, Args& args) -> Variant {
              requireArgs(args, 0, 0, u"DefinedSize");
              return static_cast<Field&>(self).definedSize();
          }},
         {u"Attributes", 4, InvokeKind::Get, false, [](Object& self, Args& args) -> Variant {
              requireArgs(args, 0, 0, u"Attributes");
              return static_cast<Field&>(self).attributes();
          }}});
    return table;
}

}  // namespace zt
