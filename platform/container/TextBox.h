#pragma once
#pragma GCC visibility push(default)
// The container's one-line text box: Text, Enabled, Visible, Locked (the user cannot change the
// text; code can), BackColor (an OLE colour, system colours included), ToolTipText, and the
// caret and selection (SelStart, SelLength, SelText).
//
// Events: Change after every change of Text, whether code set it or a user typed (none when a
// new value equals the old one); KeyPress(KeyAscii) before each character a user types.
//
// Simulated input, in this order for each character of typeText (and for Backspace):
//   KeyPress(KeyAscii)      KeyAscii by reference: 0 discards the character, another code types
//                           that character instead (a code that is no character is error 380)
//   the edit                the character replaces the selection or goes in at the caret;
//                           Backspace (8) removes the selection or the character before the
//                           caret; other control characters (Enter 13, Escape 27, Tab 9) do not
//                           edit; a locked box raises KeyPress and does not edit
//   Change                  when the text changed
// pressKey(Delete) edits without KeyPress; Left, Right, Home and End move the caret (Shift
// extends the selection) and raise nothing. Code that sets Text puts the caret at the end.
//
// Persisted under "Text" (""), "Enabled" (True), "Visible" (True), "Locked" (False),
// "BackColor" (0x80000005, the window colour), "ToolTipText" ("").

#include "platform/container/FormControl.h"
#include "platform/container/LineEditor.h"
#include "platform/listview/OleColor.h"

namespace zt {

// The system colour of inactive window borders, the background of read-only fields.
inline constexpr OleColor kColorInactiveBorder = 0x8000000Bu;

class TextBox : public FormControl {
  public:
    static std::shared_ptr<TextBox> create() { return std::make_shared<TextBox>(); }

    const Text& text() const { return edit_.text(); }
    void setText(Text text);
    bool locked() const { return locked_; }
    void setLocked(bool value);
    OleColor backColor() const { return backColor_; }
    // A value of no colour form is error 380 and changes nothing.
    void setBackColor(OleColor color);
    const Text& toolTipText() const { return toolTip_; }
    void setToolTipText(Text text);

    size_t selStart() const { return edit_.selStart(); }
    size_t selLength() const { return edit_.selLength(); }
    Text selText() const { return edit_.selectedText(); }
    // Both clamped to the text, as the platform's text box does; no events.
    void setSelStart(int32_t start);
    void setSelLength(int32_t length);
    // Replaces the selection (Change when that changes the text).
    void setSelText(TextView text);

    // Simulated input (see above); each returns false and does nothing when the box is not
    // reachable (FormControl::reachable). A handler's error stops the typing there and reaches
    // the caller; what was typed before it stays.
    bool typeText(TextView text);
    bool pressKey(int16_t keyCode, int16_t shift = 0);
    // What a window's own editing did (paste, cut, undo): the new text and caret, then Change.
    // Refused (false) when the box is locked or not reachable.
    bool editByUser(Text text, size_t caret);
    // The caret or selection a user set with the mouse: no events.
    void selectByUser(size_t start, size_t length);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"TextBox"; }
    const std::vector<EventDecl>& eventDecls() const override { return eventTable(); }
    static const std::vector<EventDecl>& eventTable();

    void initProperties() override;
    void readProperties(const PropertyBag& bag) override;
    void writeProperties(PropertyBag& bag) override;

  private:
    void typeOne(char32_t c);
    void textChanged();

    LineEditor edit_;
    bool locked_ = false;
    OleColor backColor_ = kColorWindow;
    Text toolTip_;
};

}  // namespace zt

#pragma GCC visibility pop
