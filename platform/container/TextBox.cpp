/*
 * Implements a one-line text box as a line editor plus a few stored properties. Setters called by
 * code work whether or not the box is locked, while typing and window edits test the lock before
 * touching the text. Typed characters go one at a time through typeOne(), so a KeyPress handler
 * can change or drop each. Edits from setters and input that alter the text end in textChanged(),
 * but loading and resetting properties store values directly and raise no Change.
 */
#include "platform/container/TextBox.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchBuilders.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/PropertyBag.h"

namespace zt {

// Callers store the edit first, so a Change handler already reads the new text.
void TextBox::textChanged() {
    changed(u"Text");
    raiseEvent(ctl::kChange, u"Change");
}

void TextBox::setText(Text text) {
    // Equal text leaves the caret alone and raises nothing, which also ends the recursion when a
    // Change handler sets the same value again.
    if (text == edit_.text()) return;
    edit_.setText(std::move(text));
    textChanged();
}

void TextBox::setLocked(bool value) {
    locked_ = value;
    changed(u"Locked");
}

void TextBox::setBackColor(OleColor color) {
    if (!isValidOleColor(color)) raise(err::kInvalidPropertyValue, u"BackColor is not a colour");
    backColor_ = color;
    changed(u"BackColor");
}

void TextBox::setToolTipText(Text text) {
    toolTip_ = std::move(text);
    changed(u"ToolTipText");
}

void TextBox::setSelStart(int32_t start) {
    // A negative start counts as 0, so -3 puts the caret before the first character. The length of
    // 0 drops any selection, so code that sets both must set SelStart before SelLength.
    size_t s = start < 0 ? 0 : static_cast<size_t>(start);
    edit_.select(s, 0);
    viewChanged();
}

void TextBox::setSelLength(int32_t length) {
    // Refused before the cast below, which would turn -1 into a huge unsigned length.
    if (length < 0) raise(err::kInvalidPropertyValue, u"SelLength cannot be negative");
    edit_.select(edit_.selStart(), static_cast<size_t>(length));
    viewChanged();
}

void TextBox::setSelText(TextView text) {
    // Kept for comparison, because an insert need not alter the text: putting "b" over the
    // selected "b" of "abc" moves only the caret and must not raise Change.
    Text before = edit_.text();
    edit_.insert(text);
    if (edit_.text() != before)
        textChanged();
    else
        viewChanged();
}

void TextBox::typeOne(char32_t c) {
    // The lock is tested after the event, so a locked box still raises KeyPress, and a handler
    // that locks the box stops this very character.
    c = raiseKeyPress(c);
    if (c == 0 || locked_) return;
    if (edit_.type(c)) textChanged();
}

bool TextBox::typeText(TextView text) {
    if (!reachable()) return false;
    // A handler run from the loop may release the last outside reference; this one keeps the box
    // alive until the method returns.
    auto keep = shared_from_this();
    // nextCharacter() advances i itself, which is why the loop has no step.
    for (size_t i = 0; i < text.size();) typeOne(LineEditor::nextCharacter(text, i));
    return true;
}

bool TextBox::pressKey(int16_t keyCode, int16_t shift) {
    if (!reachable()) return false;
    auto keep = shared_from_this();
    switch (keyCode) {
        case ctl::kKeyBack:
        case ctl::kKeyReturn:
        case ctl::kKeyEscape:
        case ctl::kKeyTab:
            // These key codes equal their character codes, so they take the same KeyPress path as
            // typed text.
            typeOne(static_cast<char32_t>(keyCode));
            return true;
        case ctl::kKeyDelete:
            // The key counts as handled even when the box is locked or there is nothing to delete.
            if (!locked_ && edit_.deleteForward()) textChanged();
            return true;
        default:
            // Not subject to the lock, so the user can still move and select in a locked box.
            if (edit_.move(keyCode, (shift & ctl::kShift) != 0)) viewChanged();
            return true;
    }
}

bool TextBox::editByUser(Text text, size_t caret) {
    if (locked_ || !reachable()) return false;
    // Must be worked out before the text is moved from in the next statement.
    bool differs = text != edit_.text();
    edit_.setText(std::move(text));
    // Comes after setText(), which puts the caret at the end.
    edit_.select(caret, 0);
    if (differs)
        textChanged();
    else
        viewChanged();
    return true;
}

void TextBox::selectByUser(size_t start, size_t length) { edit_.select(start, length); }

void TextBox::initProperties() {
    // Stored directly rather than through setText(), so a reset raises no Change.
    edit_.setText(Text());
    enabled_ = visible_ = true;
    locked_ = false;
    backColor_ = kColorWindow;
    toolTip_.clear();
}

void TextBox::readProperties(const PropertyBag& bag) {
    // Read whole before anything is stored, so a bad value leaves the box as it was.
    Text text = bag.readText(u"Text", u"");
    bool enabled = bag.readBool(u"Enabled", true);
    bool visible = bag.readBool(u"Visible", true);
    bool locked = bag.readBool(u"Locked", false);
    // The conversion can fail on a bad stored value, so it has to stay above the first assignment
    // to a member.
    OleColor back = oleColorFromVariant(bag.read(u"BackColor", oleColorToVariant(kColorWindow)));
    Text toolTip = bag.readText(u"ToolTipText", u"");
    edit_.setText(std::move(text));
    enabled_ = enabled;
    visible_ = visible;
    locked_ = locked;
    backColor_ = back;
    toolTip_ = std::move(toolTip);
}

void TextBox::writeProperties(PropertyBag& bag) {
    // The last argument is the default; keep these in step with readProperties() and
    // initProperties(), so that a box reads back as it was written.
    bag.write(u"Text", edit_.text(), Text());
    bag.write(u"Enabled", enabled_, true);
    bag.write(u"Visible", visible_, true);
    bag.write(u"Locked", locked_, false);
    bag.write(u"BackColor", oleColorToVariant(backColor_), oleColorToVariant(kColorWindow));
    bag.write(u"ToolTipText", toolTip_, Text());
}

const std::vector<EventDecl>& TextBox::eventTable() {
    static const std::vector<EventDecl> events{{u"Change", ctl::kChange, {}},
                                               {u"KeyPress", ctl::kKeyPress, {u"KeyAscii"}}};
    return events;
}

const DispatchTable& TextBox::dispatchTable() const {
    using T = TextBox;
    // One table serves every box, because each entry receives the box as an argument. A getter and
    // its putter share a name and number, and the putters call the public setters, so scripts meet
    // the same checks and events as other code. Text sits at the number automation uses for the
    // default member.
    static const DispatchTable table(
        u"_TextBox",
        {getter<T>(u"Text", kDispidValue, [](T& t) -> Variant { return t.text(); }),
         putter<T>(u"Text", kDispidValue, [](T& t, const Variant& v) { t.setText(plainText(v)); }),
         getter<T>(u"Enabled", 1, [](T& t) -> Variant { return t.enabled(); }),
         putter<T>(u"Enabled", 1, [](T& t, const Variant& v) { t.setEnabled(toBool(v)); }),
         getter<T>(u"Visible", 2, [](T& t) -> Variant { return t.visible(); }),
         putter<T>(u"Visible", 2, [](T& t, const Variant& v) { t.setVisible(toBool(v)); }),
         getter<T>(u"Locked", 3, [](T& t) -> Variant { return t.locked(); }),
         putter<T>(u"Locked", 3, [](T& t, const Variant& v) { t.setLocked(toBool(v)); }),
         getter<T>(u"BackColor", 4, [](T& t) { return oleColorToVariant(t.backColor()); }),
         putter<T>(u"BackColor", 4,
                   [](T& t, const Variant& v) { t.setBackColor(oleColorFromVariant(v)); }),
         getter<T>(u"ToolTipText", 5, [](T& t) -> Variant { return t.toolTipText(); }),
         putter<T>(u"ToolTipText", 5,
                   [](T& t, const Variant& v) { t.setToolTipText(plainText(v)); }),
         getter<T>(u"SelStart", 6,
                   [](T& t) -> Variant { return static_cast<int32_t>(t.selStart()); }),
         putter<T>(u"SelStart", 6, [](T& t, const Variant& v) { t.setSelStart(toInt32(v)); }),
         getter<T>(u"SelLength", 7,
                   [](T& t) -> Variant { return static_cast<int32_t>(t.selLength()); }),
         putter<T>(u"SelLength", 7, [](T& t, const Variant& v) { t.setSelLength(toInt32(v)); }),
         getter<T>(u"SelText", 8, [](T& t) -> Variant { return t.selText(); }),
         putter<T>(u"SelText", 8, [](T& t, const Variant& v) { t.setSelText(plainText(v)); })});
    return table;
}

}  // namespace zt
