/*
 * Keeps the items of a binding in two structures that must agree: a collection that finds them by
 * position or key, and a vector that gives their order for counting, enumeration and the control's
 * walks. Adding and removing go to the collection first, because that step can raise, and touch
 * the vector only once it has succeeded. Hosts reach the same methods through the dispatch table.
 */
#include "controls/FieldNameMap.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"

namespace zt {

FieldNameMap::FieldNameMap() : collection_(Collection::create()) {}

// The reduced codes map to themselves, so reducing twice changes nothing. Any other code, such as
// 5 or 20, is treated as text.
int32_t FieldNameMap::reduceType(int32_t adoType) {
    if (adoType == 3) return FieldNameMapItem::kInteger;
    if (adoType == 7 || adoType == 135) return FieldNameMapItem::kDate;
    return FieldNameMapItem::kText;
}

std::shared_ptr<FieldNameMapItem> FieldNameMap::add(TextView rsName, int32_t lvIndex,
                                                    int32_t dataType) {
    auto it = std::make_shared<FieldNameMapItem>();
    it->RSName = Text(rsName);
    it->LVIndex = lvIndex;
    it->DataType = reduceType(dataType);
    it->IsIconic = false;
    it->FilterValue.clear();
    it->IsFilter = false;
    it->BoldValue.clear();
    it->IsBold = false;
    it->InListHeaders = true;
    collection_->add(Variant(it), it->RSName);  // a duplicate key raises; nothing changed
    items_.push_back(it);
    return it;
}

std::shared_ptr<FieldNameMapItem> FieldNameMap::item(const Variant& indexOrKey) const {
    // Only the collection's own kind of error becomes null; other exceptions still reach the
    // caller.
    try {
        return collection_->item(indexOrKey).objectAs<FieldNameMapItem>();
    } catch (const AutomationError&) {
        return nullptr;
    }
}

void FieldNameMap::remove(const Variant& indexOrKey) {
    // The item is fetched before the removal, because afterwards the same position would name its
    // successor. The vector entry is then found by pointer, not by position or name.
    auto victim = collection_->item(indexOrKey).objectAs<FieldNameMapItem>();
    collection_->remove(indexOrKey);
    std::erase(items_, victim);
}

void FieldNameMap::removeAll() {
    // All at once: removing each by its RSName would fail on an item whose RSName a host changed
    // (the map knows it by the name it was added under) and leave the map half emptied, so that
    // no binding could rebuild it again.
    collection_->clear();
    items_.clear();
}

const DispatchTable& FieldNameMap::dispatchTable() const {
    using T = FieldNameMap;
    static const CollectionMembers c = collectionMembers<T>(
        [](T& o, const Variant& indexOrKey) { return o.item(indexOrKey); }, &T::count,
        [](T& o) {
            // The enumerator gets its own list of the items, so a host that removes items while
            // enumerating does not disturb the walk.
            std::vector<Variant> v;
            for (auto& i : o.items()) v.emplace_back(i);
            return std::make_shared<Enumerator>(std::move(v));
        },
        {.countId = 0x68030000, .countKinds = InvokeKind::Get, .enumName = u"NewEnum"});
    static const DispatchTable table(
        u"_FieldNameMap",
        {{u"Add", 0x60030001, InvokeKind::Method, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 3, 3, u"Add");
              return static_cast<FieldNameMap&>(o).add(plainText(a[0]), toInt32(a[1]),
                                                       toInt32(a[2]));
          }},
         c.item,
         c.count,
         method<FieldNameMap>(u"Remove", 0x60030002,
                              [](FieldNameMap& s, const Variant& v) { s.remove(v); }),
         method<FieldNameMap>(u"RemoveAll", 0x60030003, [](FieldNameMap& o) { o.removeAll(); }),
         c.newEnum});
    return table;
}

}  // namespace zt
