#pragma once
#pragma GCC visibility push(default)
// The field map of the current binding: the ordered collection of FieldNameMapItem, keyed by
// RSName without regard to case, in binding order. Hosts cannot create one; the control owns its
// map. Item never raises (nothing for an absent name or position); Add of a name already present
// and Remove of an absent one raise the collection's error and leave the map unchanged.

#include <memory>
#include <vector>
#include "controls/LibraryObjects.h"

#include "controls/FieldNameMapItem.h"
#include "platform/automation/Collection.h"

namespace zt {

class FieldNameMap : public Object, public LibraryObject {
  public:
    FieldNameMap();

    // A new item with the type reduced to its data class: 3 stays 3; 7 and 135 become 7; every
    // other code becomes 8. Role flags start false, InListHeaders true.
    std::shared_ptr<FieldNameMapItem> add(TextView rsName, int32_t lvIndex, int32_t dataType);
    // By 1-based position (a number) or name (a text, any case); null when there is none.
    std::shared_ptr<FieldNameMapItem> item(const Variant& indexOrKey) const;
    std::shared_ptr<FieldNameMapItem> item(TextView name) const { return item(Variant(name)); }
    std::shared_ptr<FieldNameMapItem> item(const Text& name) const { return item(Variant(name)); }
    std::shared_ptr<FieldNameMapItem> item(const char16_t* name) const {
        return item(Variant(name));
    }
    void remove(const Variant& indexOrKey);
    void removeAll();
    int32_t count() const { return static_cast<int32_t>(items_.size()); }
    bool empty() const { return items_.empty(); }

    // The items in order, for the control's own walks.
    const std::vector<std::shared_ptr<FieldNameMapItem>>& items() const { return items_; }

    static int32_t reduceType(int32_t adoType);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"FieldNameMap"; }
    Text progId() const override { return u"ZtADOControls.FieldNameMap"; }

  private:
    std::shared_ptr<Collection> collection_;
    std::vector<std::shared_ptr<FieldNameMapItem>> items_;
};

}  // namespace zt

#pragma GCC visibility pop
