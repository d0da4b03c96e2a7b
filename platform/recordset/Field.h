#pragma once
#pragma GCC visibility push(default)
// One field of a record source: its name, type and defined size, and the value it holds in the
// record source's current record.
//
// A Field is a light handle (owner and position); the record source creates one per field and
// hands out that same object every time. It stays valid while its record source lives and holds
// the field: Name, Type and DefinedSize keep answering after that, while reading or writing Value
// is error 91 (the record source is gone or its fields were dropped by Close of a query).

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/automation/Object.h"
#include "platform/recordset/FieldRead.h"

namespace zt {

class Recordset;

class Field : public Object {
  public:
    Field(Recordset* owner, int32_t position, Text name, int32_t type, int32_t definedSize,
          int32_t attributes);

    const Text& name() const { return name_; }
    int32_t type() const { return type_; }
    int32_t definedSize() const { return definedSize_; }
    int32_t attributes() const { return attributes_; }
    // The 0-based position among the record source's fields.
    int32_t position() const { return position_; }

    // The value in the current record, or null. No current record (BOF or EOF) is error 5.
    Variant value() const;
    // The same value read in place (see FieldRead). Fails as value() does.
    FieldRead read() const;
    // The current value as a view, when it is a text held by a text field (not null): what
    // value() gives, without a copy; valid until the record source moves or changes. Nothing
    // otherwise. Fails as value() does.
    std::optional<TextView> textView() const;
    bool isNull() const;
    // Converts the value to the field's type and stores it in the current record. A value the
    // type cannot take fails (13 not of that kind, 6 out of range, 5 longer than a defined text
    // size) and leaves the record as it was. Empty and null store a null.
    void setValue(const Variant& v);
    // setValue(Variant(Text(s))) without making the text: what a copy of many records uses. A
    // text field stores s as it is; an integer or date field reads the texts plainText writes
    // straight (canonicalWhole, canonicalDate) and any other text as setValue does. Fails as
    // setValue does.
    void setText(TextView s);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Field"; }
    Text progId() const override { return u"ADODB.Field"; }

  private:
    friend class Recordset;
    Recordset& owner() const;  // error 91 once detached
    void detach() { owner_ = nullptr; }

    Recordset* owner_;
    int32_t position_;
    Text name_;
    int32_t type_;
    int32_t definedSize_;
    int32_t attributes_;
};

}  // namespace zt

#pragma GCC visibility pop
