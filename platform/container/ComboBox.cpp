/*
 * Keeps a list of items, the index of the chosen one and a line editor holding the shown text, and
 * keeps the three in step. Picking an item goes through choose(), which copies its text into the
 * editor and raises Click; editing the text goes through editedText(), which looks the index up
 * again and raises Change. In the drop-down list style the text cannot be edited freely: typed
 * characters search the items instead. Changes to the list itself shift or drop the chosen index
 * so that it stays with its item.
 */
#include "platform/container/ComboBox.h"

#include <algorithm>

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/TextCollation.h"
#include "platform/container/PropertyBag.h"

namespace zt {

namespace {

// The size test comes first so that a text shorter than the prefix fails instead of being compared
// in part.
bool startsWithNoCase(TextView text, TextView prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

size_t ComboBox::checkedIndex(int32_t index) const {
    if (index < 0 || index >= listCount())
        raise(err::kInvalidArrayIndex, u"Item index " + decimalText(index) +
                                           u" is outside the list of " + decimalText(listCount()) +
                                           u" items");
    return static_cast<size_t>(index);
}

// Compares unit by unit, so case counts here although the sort order ignores it: "red" does not
// find "Red". Among duplicates the first wins, and -1 means none.
int32_t ComboBox::findExact(TextView text) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].text == text) return static_cast<int32_t>(i);
    return -1;
}

void ComboBox::setStyle(int32_t style) {
    if (style < kDropdownCombo || style > kDropdownList)
        raise(err::kInvalidPropertyValue,
              u"Style must be 0 (drop-down combo), 1 (simple combo) or 2 (drop-down list)");
    style_ = style;
    // In the list style the text must be that of a chosen item, so free text that matched none is
    // dropped. Neither Change nor Click is raised for it.
    if (isList() && listIndex_ < 0) edit_.setText(Text());
    changed(u"Style");
}

void ComboBox::setSorted(bool value) {
    sorted_ = value;
    if (sorted_) {
        const Text* chosen =
            listIndex_ >= 0 ? &items_[static_cast<size_t>(listIndex_)].text : nullptr;
        Text keep = chosen ? *chosen : Text();
        std::vector<size_t> order(items_.size());
        // Positions are sorted rather than items, so the comparison reads intact texts and the old
        // place of each item stays known. The items are moved only once the order is final.
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto& collator = TextCollator::instance();
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return collator.compare(items_[a].text, items_[b].text) < 0;
        });
        std::vector<Item> sortedItems;
        int32_t newListIndex = -1;
        for (size_t i = 0; i < order.size(); ++i) {
            // The choice is followed by position, not by text, so duplicates cannot confuse it.
            // With "pear", "apple" and index 0, the order becomes 1, 0 and the chosen index
            // becomes 1.
            if (static_cast<int32_t>(order[i]) == listIndex_)
                newListIndex = static_cast<int32_t>(i);
            sortedItems.push_back(std::move(items_[order[i]]));
        }
        items_ = std::move(sortedItems);
        listIndex_ = newListIndex;
    }
    changed(u"Sorted");
}

void ComboBox::addItem(Text item, std::optional<int32_t> index) {
    size_t at = items_.size();
    if (index) {
        // An index equal to the count is allowed and appends.
        if (*index < 0 || *index > listCount())
            raise(err::kInvalidCall, u"AddItem index " + decimalText(*index) +
                                         u" is outside 0 .. " + decimalText(listCount()));
        at = static_cast<size_t>(*index);
    } else if (sorted_) {
        auto& collator = TextCollator::instance();
        // Finds the first item that sorts after the new one, so an equal item goes behind those
        // already there: adding "C" to "a", "c" gives position 2. An explicit index skips this
        // search.
        at = static_cast<size_t>(std::upper_bound(items_.begin(), items_.end(), item,
                                                  [&](const Text& t, const Item& i) {
                                                      return collator.compare(t, i.text) < 0;
                                                  }) -
                                 items_.begin());
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Item{std::move(item), 0});
    newIndex_ = static_cast<int32_t>(at);
    // An item inserted at or before the chosen one pushes it down by one: index 1 becomes 2 after
    // an insert at 1, but stays 1 after an insert at 2. With no choice, -1 is below any position
    // and stays.
    if (listIndex_ >= newIndex_) ++listIndex_;
    viewChanged();
}

void ComboBox::removeItem(int32_t index) {
    size_t at = checkedIndex(index);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    if (listIndex_ == index) {
        listIndex_ = -1;
        // Only the list style loses its text with the item; the editable styles keep it as free
        // text with no item chosen.
        if (isList()) edit_.setText(Text());
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    viewChanged();
}

void ComboBox::clear() {
    items_.clear();
    listIndex_ = -1;
    newIndex_ = -1;
    // The list and indexes are already reset here, so a Change handler sees an empty box. Change
    // is raised only when an editable style really loses text; the list style is emptied without
    // an event.
    if (!edit_.text().empty()) {
        edit_.setText(Text());
        if (!isList()) {
            changed(u"Text");
            raiseEvent(ctl::kChange, u"Change");
            return;
        }
    }
    viewChanged();
}

const Text& ComboBox::list(int32_t index) const { return items_[checkedIndex(index)].text; }

void ComboBox::setList(int32_t index, Text text) {
    size_t at = checkedIndex(index);
    items_[at].text = std::move(text);
    // The shown text follows a renamed chosen item without raising Change or Click.
    if (listIndex_ == index) edit_.setText(items_[at].text);
    viewChanged();
}

int32_t ComboBox::itemData(int32_t index) const { return items_[checkedIndex(index)].data; }

void ComboBox::setItemData(int32_t index, int32_t data) { items_[checkedIndex(index)].data = data; }

// Does no range check: callers pass a valid index, or -1 to clear the choice and the text. It also
// does not compare with the current index, so choosing the same item again raises Click again. The
// event comes last, when index and text already agree.
void ComboBox::choose(int32_t index, bool raiseClick) {
    listIndex_ = index;
    edit_.setText(index >= 0 ? items_[static_cast<size_t>(index)].text : Text());
    edit_.selectAll();
    changed(u"Text");
    if (raiseClick) raiseEvent(ctl::kClick, u"Click");
}

void ComboBox::setListIndex(int32_t index) {
    if (index < -1 || index >= listCount())
        raise(err::kInvalidPropertyValue, u"ListIndex " + decimalText(index) +
                                              u" is outside -1 .. " + decimalText(listCount() - 1));
    if (index == listIndex_) return;
    choose(index, true);
}

void ComboBox::setText(Text text) {
    if (isList()) {
        // Empty text means no choice and skips the search; other text must match an item exactly
        // or it is an error.
        int32_t index = text.empty() ? -1 : findExact(text);
        if (index < 0 && !text.empty())
            raise(err::kInvalidPropertyValue, u"\"" + text + u"\" is not an item of the list");
        if (index != listIndex_) choose(index, true);
        return;
    }
    if (text == edit_.text()) return;
    edit_.setText(std::move(text));
    editedText();
}

void ComboBox::editedText() {
    // Keeps the index true to the text after each edit: with "Red" in the list, typing its last
    // letter selects it, and deleting that letter gives -1 again.
    listIndex_ = findExact(edit_.text());
    changed(u"Text");
    raiseEvent(ctl::kChange, u"Change");
}

void ComboBox::typeOne(char32_t c) {
    // The KeyPress handler can replace the character, or cancel it by leaving 0. The list is
    // looked at only afterwards, so changes the handler makes to it are taken into account.
    c = raiseKeyPress(c);
    if (c == 0) return;
    if (isList()) {
        if (c < 0x20 || items_.empty()) return;
        Text prefix = characterText(c);
        size_t n = items_.size();
        // The search starts after the chosen item and wraps round, trying that item last. With
        // "Apple", "Bear", "Avocado" and index 0, "a" starts at 1 and finds 2; another "a" starts
        // at 3, which wraps to 0 and finds "Apple".
        size_t from = listIndex_ < 0 ? 0 : static_cast<size_t>(listIndex_) + 1;
        for (size_t k = 0; k < n; ++k) {
            size_t i = (from + k) % n;
            if (startsWithNoCase(items_[i].text, prefix)) {
                choose(static_cast<int32_t>(i), true);
                return;
            }
        }
        return;
    }
    if (edit_.type(c)) editedText();
}

bool ComboBox::typeText(TextView text) {
    if (!reachable()) return false;
    // Event handlers run inside the loop and may release the last outside reference; keep holds
    // the box alive until the end.
    auto keep = shared_from_this();
    // nextCharacter moves i past the character it returns, so the loop has no step of its own.
    for (size_t i = 0; i < text.size();) typeOne(LineEditor::nextCharacter(text, i));
    return true;
}

bool ComboBox::pressKey(int16_t keyCode, int16_t shift) {
    if (!reachable()) return false;
    auto keep = shared_from_this();
    int32_t last = listCount() - 1;
    switch (keyCode) {
        case ctl::kKeyUp:
            if (listIndex_ > 0) choose(listIndex_ - 1, true);
            return true;
        case ctl::kKeyDown:
            // From no choice, -1, this picks item 0. In an empty list last is also -1, so nothing
            // happens. Up and Down walk the items in the editable styles too, raising Click rather
            // than Change.
            if (listIndex_ < last) choose(listIndex_ + 1, true);
            return true;
        case ctl::kKeyBack:
        case ctl::kKeyReturn:
        case ctl::kKeyEscape:
        case ctl::kKeyTab:
            // These keys also count as typed characters, so they raise KeyPress and can be changed
            // or cancelled there.
            typeOne(static_cast<char32_t>(keyCode));
            return true;
        default:
            break;
    }
    if (isList()) {
        if (keyCode == ctl::kKeyHome && last >= 0 && listIndex_ != 0) choose(0, true);
        if (keyCode == ctl::kKeyEnd && last >= 0 && listIndex_ != last) choose(last, true);
        return true;
    }
    if (keyCode == ctl::kKeyDelete) {
        if (edit_.deleteForward()) editedText();
    } else if (edit_.move(keyCode, (shift & ctl::kShift) != 0)) {
        viewChanged();
    }
    return true;
}

bool ComboBox::chooseItem(int32_t index) {
    // Checked before reachability, so a bad index is an error even on a box that cannot be
    // reached. Unlike setListIndex, picking the current item still raises Click.
    checkedIndex(index);
    if (!reachable()) return false;
    auto keep = shared_from_this();
    choose(index, true);
    return true;
}

bool ComboBox::editByUser(Text text, size_t caret) {
    if (isList() || !reachable()) return false;
    // Compared before the text is moved away. The caret is set after the text because it is a
    // position in the new text.
    bool differs = text != edit_.text();
    edit_.setText(std::move(text));
    edit_.select(caret, 0);
    if (differs)
        editedText();
    else
        viewChanged();
    return true;
}

void ComboBox::initProperties() {
    style_ = kDropdownCombo;
    sorted_ = false;
    items_.clear();
    listIndex_ = newIndex_ = -1;
    edit_.setText(Text());
    enabled_ = visible_ = true;
}

void ComboBox::readProperties(const PropertyBag& bag) {
    // The values are gathered in locals and checked first, so a failed load leaves the box
    // unchanged.
    int32_t style = bag.readInt32(u"Style", kDropdownCombo);
    if (style < kDropdownCombo || style > kDropdownList)
        raise(err::kInvalidPropertyValue, u"Style must be 0, 1 or 2");
    bool sorted = bag.readBool(u"Sorted", false);
    std::vector<Item> items;
    // The item count is not stored: reading stops at the first missing number, so List0, List1 and
    // List3 load as two items.
    for (int32_t i = 0;; ++i) {
        Text key = u"List" + decimalText(i);
        if (!bag.contains(key)) break;
        items.push_back({bag.readText(key), bag.readInt32(u"ItemData" + decimalText(i), 0)});
    }
    Text text = bag.readText(u"Text", u"");
    bool enabled = bag.readBool(u"Enabled", true);
    bool visible = bag.readBool(u"Visible", true);
    int32_t index = -1;
    // The chosen index is not stored either but found from the text, taking the first match. An
    // editable style accepts text that matches no item and gets -1; the list style refuses it
    // unless it is empty.
    for (size_t i = 0; i < items.size() && index < 0; ++i)
        if (items[i].text == text) index = static_cast<int32_t>(i);
    if (style == kDropdownList && index < 0 && !text.empty())
        raise(err::kInvalidPropertyValue, u"\"" + text + u"\" is not an item of the list");
    style_ = style;
    sorted_ = sorted;
    items_ = std::move(items);
    listIndex_ = index;
    newIndex_ = -1;
    edit_.setText(std::move(text));
    enabled_ = enabled;
    visible_ = visible;
}

void ComboBox::writeProperties(PropertyBag& bag) {
    bag.write(u"Style", style_, int32_t{kDropdownCombo});
    bag.write(u"Sorted", sorted_, false);
    bag.write(u"Text", edit_.text(), Text());
    bag.write(u"Enabled", enabled_, true);
    bag.write(u"Visible", visible_, true);
    for (size_t i = 0; i < items_.size(); ++i) {
        Text n = decimalText(static_cast<long long>(i));
        // Set without a default, because an item may be empty text and a gap in the numbers would
        // end the list on loading.
        bag.set(u"List" + n, items_[i].text);
        bag.write(u"ItemData" + n, items_[i].data, int32_t{0});
    }
}

const std::vector<EventDecl>& ComboBox::eventTable() {
    static const std::vector<EventDecl> events{{u"Click", ctl::kClick, {}},
                                               {u"Change", ctl::kChange, {}},
                                               {u"KeyPress", ctl::kKeyPress, {u"KeyAscii"}}};
    return events;
}

const DispatchTable& ComboBox::dispatchTable() const {
    using T = ComboBox;
    // The index is the first argument for both reading and assigning; an assignment carries its
    // new value as the last one. Each entry checks the argument count before using it.
    auto index = [](const Args& a) { return toInt32(a.at(0)); };
    static const DispatchTable table(
        u"_ComboBox",
        {getter<T>(u"Text", kDispidValue, [](T& t) -> Variant { return t.text(); }),
         putter<T>(u"Text", kDispidValue, [](T& t, const Variant& v) { t.setText(plainText(v)); }),
         getter<T>(u"Enabled", 1, [](T& t) -> Variant { return t.enabled(); }),
         putter<T>(u"Enabled", 1, [](T& t, const Variant& v) { t.setEnabled(toBool(v)); }),
         getter<T>(u"Visible", 2, [](T& t) -> Variant { return t.visible(); }),
         putter<T>(u"Visible", 2, [](T& t, const Variant& v) { t.setVisible(toBool(v)); }),
         getter<T>(u"Style", 3, [](T& t) -> Variant { return t.style(); }),
         putter<T>(u"Style", 3, [](T& t, const Variant& v) { t.setStyle(toInt32(v)); }),
         getter<T>(u"Sorted", 4, [](T& t) -> Variant { return t.sorted(); }),
         putter<T>(u"Sorted", 4, [](T& t, const Variant& v) { t.setSorted(toBool(v)); }),
         getter<T>(u"ListCount", 5, [](T& t) -> Variant { return t.listCount(); }),
         getter<T>(u"ListIndex", 6, [](T& t) -> Variant { return t.listIndex(); }),
         putter<T>(u"ListIndex", 6, [](T& t, const Variant& v) { t.setListIndex(toInt32(v)); }),
         getter<T>(u"NewIndex", 7, [](T& t) -> Variant { return t.newIndex(); }),
         {u"List", 8, InvokeKind::Get, false,
          [index](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"List");
              return static_cast<T&>(o).list(index(a));
          }},
         {u"List", 8, InvokeKind::Let, false,
          [index](Object& o, Args& a) -> Variant {
              requireArgs(a, 2, 2, u"List");
              static_cast<T&>(o).setList(index(a), plainText(a.back()));
              return {};
          }},
         {u"ItemData", 9, InvokeKind::Get, false,
          [index](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"ItemData");
              return static_cast<T&>(o).itemData(index(a));
          }},
         {u"ItemData", 9, InvokeKind::Let, false,
          [index](Object& o, Args& a) -> Variant {
              requireArgs(a, 2, 2, u"ItemData");
              static_cast<T&>(o).setItemData(index(a), toInt32(a.back()));
              return {};
          }},
         {u"AddItem", 10, InvokeKind::Method, false,
          [](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 2, u"AddItem");
              Variant at = optionalArg(a, 1, Variant());
              std::optional<int32_t> i;
              // A left-out index stays unset, so addItem picks the place itself, whereas an
              // explicit 0 inserts at the front.
              if (!at.isEmpty()) i = toInt32(at);
              static_cast<T&>(o).addItem(plainText(a[0]), i);
              return {};
          }},
         {u"RemoveItem", 11, InvokeKind::Method, false,
          [index](Object& o, Args& a) -> Variant {
              requireArgs(a, 1, 1, u"RemoveItem");
              static_cast<T&>(o).removeItem(index(a));
              return {};
          }},
         method<T>(u"Clear", 12, [](T& t) { t.clear(); })});
    return table;
}

}  // namespace zt
