#pragma once
#pragma GCC visibility push(default)
// The container's combo box, in two styles:
//   0 drop-down combo   an edit field with a list: any text may be typed; ListIndex is the item
//                       whose text equals the text exactly, else -1
//   2 drop-down list    only items can be chosen: Text is always the chosen item's text, or ""
// (style 1, the simple combo, behaves as style 0 here). Items have a text (List(i)) and a whole
// number (ItemData(i)); indices count from 0. With Sorted, AddItem without an index inserts the
// item where it belongs by its text, compared the way a user reads it (the list view's collation:
// letter case and accents aside), after the items that compare equal; NewIndex tells where.
//
// Events, as the styles raise them:
//   Click    the chosen item changed: a user chose an item (chooseItem, Up / Down, a typed letter
//            in style 2; raised even when the same item is chosen again), or code set ListIndex
//            (or, in style 2, Text) to another item
//   Change   style 0 only: the text changed by typing or by code setting Text (or Clear emptying
//            it); choosing an item from the list changes the text without Change, as Click tells
//            of it
//   KeyPress(KeyAscii) before each typed character, as the text box raises it
//
// Refusals change nothing: a ListIndex outside -1 .. ListCount - 1 is error 380; List(i),
// ItemData(i), RemoveItem(i) and chooseItem(i) outside 0 .. ListCount - 1 are error 381; an
// AddItem index outside 0 .. ListCount is error 5; a style-2 Text that is no item's text is
// error 380; a style outside 0 .. 2 is error 380.
//
// Persisted under "Style" (0), "Sorted" (False), "Text" (""), "Enabled" (True), "Visible"
// (True), and the items as "List0", "List1", ... with "ItemData0", ... when not 0. Reading adds
// the stored items in their stored order, then sets the text.

#include <optional>

#include "platform/container/FormControl.h"
#include "platform/container/LineEditor.h"

namespace zt {

class ComboBox : public FormControl {
  public:
    static constexpr int32_t kDropdownCombo = 0;
    static constexpr int32_t kSimpleCombo = 1;
    static constexpr int32_t kDropdownList = 2;

    static std::shared_ptr<ComboBox> create() { return std::make_shared<ComboBox>(); }

    int32_t style() const { return style_; }
    // Changing to a drop-down list keeps the text only when it is an item's text.
    void setStyle(int32_t style);
    bool isList() const { return style_ == kDropdownList; }
    bool sorted() const { return sorted_; }
    // Turning Sorted on sorts the items already there (stable).
    void setSorted(bool value);

    void addItem(Text item, std::optional<int32_t> index = std::nullopt);
    void removeItem(int32_t index);
    void clear();
    int32_t listCount() const { return static_cast<int32_t>(items_.size()); }
    const Text& list(int32_t index) const;
    void setList(int32_t index, Text text);
    int32_t itemData(int32_t index) const;
    void setItemData(int32_t index, int32_t data);
    int32_t newIndex() const { return newIndex_; }

    int32_t listIndex() const { return listIndex_; }
    void setListIndex(int32_t index);
    const Text& text() const { return edit_.text(); }
    void setText(Text text);

    size_t selStart() const { return edit_.selStart(); }
    size_t selLength() const { return edit_.selLength(); }

    // Simulated input (false and nothing done when the box is not reachable). typeText: style 0
    // edits as a text box does; style 2 chooses, for each typed character, the next item whose
    // text starts with it (without regard to case), from the one after the chosen item on.
    bool typeText(TextView text);
    // Up / Down choose the item before / after (Home / End the first / last in style 2);
    // style 0 also edits with Backspace, Delete, Left, Right, Home and End.
    bool pressKey(int16_t keyCode, int16_t shift = 0);
    // A user chooses an item from the drop-down list.
    bool chooseItem(int32_t index);
    // Style 0: what a window's own editing did (paste, undo); refused in style 2.
    bool editByUser(Text text, size_t caret);
    void selectByUser(size_t start, size_t length) { edit_.select(start, length); }

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ComboBox"; }
    const std::vector<EventDecl>& eventDecls() const override { return eventTable(); }
    static const std::vector<EventDecl>& eventTable();

    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    struct Item {
        Text text;
        int32_t data = 0;
    };
    size_t checkedIndex(int32_t index) const;  // error 381 outside
    int32_t findExact(TextView text) const;
    // Chooses an item (or -1) as a user or code does: Text follows; Click when raiseClick.
    void choose(int32_t index, bool raiseClick);
    void typeOne(char32_t c);
    void editedText();  // style 0: ListIndex follows, then Change

    int32_t style_ = kDropdownCombo;
    bool sorted_ = false;
    std::vector<Item> items_;
    int32_t listIndex_ = -1;
    int32_t newIndex_ = -1;
    LineEditor edit_;
};

}  // namespace zt

#pragma GCC visibility pop
