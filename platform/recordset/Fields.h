#pragma once
#pragma GCC visibility push(default)
// The fields of a record source, in the order they were appended (or the query's columns).
// Fields.Item takes a 0-based position or a name (compared without regard to case); one not held
// is error 3265. Whoever holds the Fields object (or a Field) holds its record source too (see
// Recordset::fields); a Fields object of a record source no counted reference held outlives it
// only as an object whose every member is error 91.

#include <cstdint>
#include <memory>

#include "platform/automation/Object.h"
#include "platform/recordset/Field.h"

namespace zt {

class Recordset;

class Fields : public Object {
  public:
    explicit Fields(Recordset* owner) : owner_(owner) {}

    int32_t count() const;
    // By a number (0-based position; a whole number in any numeric kind) or a text (name).
    // Another kind is error 13, a position or name not held 3265.
    std::shared_ptr<Field> item(const Variant& positionOrName) const;
    std::shared_ptr<Field> item(int32_t position) const;
    std::shared_ptr<Field> item(TextView name) const;
    std::shared_ptr<Field> item(const Text& name) const { return item(TextView(name)); }
    std::shared_ptr<Field> item(const char16_t* name) const { return item(TextView(name)); }
    // The field of that name, or null; never raises.
    std::shared_ptr<Field> find(TextView name) const;

    // A new field; only while the record source is closed. A name already held (without regard
    // to case) is error 457; an empty name or a type code not supported (FieldType.h) error 5;
    // appending to an open record source error 5. definedSize limits texts when above 0;
    // attributes are kept and reported, -1 meaning unspecified.
    std::shared_ptr<Field> append(TextView name, int32_t type, int32_t definedSize = 0,
                                  int32_t attributes = -1);

    // Every field once, in field order.
    std::shared_ptr<Enumerator> newEnum() const;

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"Fields"; }
    Text progId() const override { return u"ADODB.Fields"; }

  private:
    friend class Recordset;
    Recordset& owner() const;  // error 91 once detached
    void detach() { owner_ = nullptr; }
    Recordset* owner_;
};

}  // namespace zt

#pragma GCC visibility pop
