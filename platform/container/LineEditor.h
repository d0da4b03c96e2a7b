#pragma once
#pragma GCC visibility push(default)
// The editing state of a one-line text field (a text box, the edit part of a combo box): the
// text, the caret and the selection, and the edits a keyboard makes to them. Positions count
// UTF-16 units; the editor never puts the caret or a selection end inside a surrogate pair, and
// Backspace and Delete remove a pair whole. It raises no events: its owner does.

#include <cstdint>

#include "platform/automation/Text.h"

namespace zt {

class LineEditor {
  public:
    const Text& text() const { return text_; }
    // Replaces the text; the caret goes to its end with nothing selected.
    void setText(Text text);

    size_t caret() const { return caret_; }
    size_t selStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    size_t selLength() const { return caret_ < anchor_ ? anchor_ - caret_ : caret_ - anchor_; }
    Text selectedText() const { return text_.substr(selStart(), selLength()); }
    // Selects length units from start, both clamped to the text (the caret ends at the far end).
    void select(size_t start, size_t length);
    void selectAll() { select(0, text_.size()); }

    // Replaces the selection (or inserts at the caret) with s; the caret follows it.
    void insert(TextView s);
    // Backspace and Delete: remove the selection, else the character before / after the caret.
    // Return whether the text changed.
    bool backspace();
    bool deleteForward();
    // A character typed into the field, after its KeyPress: Backspace deletes, a printable
    // character replaces the selection, anything else is ignored. Returns whether the text
    // changed.
    bool type(char32_t c);
    // Left, Right, Home, End (ctl::kKey...): move the caret; with extend, the selection grows
    // from its anchor. Returns false for any other key.
    bool move(int16_t keyCode, bool extend);

    // The character at text[i] (a surrogate pair read whole); i moves past it.
    static char32_t nextCharacter(TextView text, size_t& i);

  private:
    size_t snap(size_t pos) const;
    Text text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
};

}  // namespace zt

#pragma GCC visibility pop
