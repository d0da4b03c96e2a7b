/*
 * Edits a line of UTF-16 text around two positions, the caret and the anchor, whose span is the
 * selection. type() routes a character to backspace() or insert(), and both deletions remove a
 * selection by inserting empty text over it. Edits leave caret and anchor equal; only select() and
 * an extending move() can hold them apart.
 */
#include "platform/container/LineEditor.h"

#include <algorithm>

#include "platform/container/FormControl.h"

namespace zt {

namespace {

bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

// Requires i < text.size(). The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; an
// unpaired surrogate is returned as it is.
char32_t LineEditor::nextCharacter(TextView text, size_t& i) {
    char32_t c = text[i++];
    if (isHigh(static_cast<char16_t>(c)) && i < text.size() && isLow(text[i]))
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return c;
}

// A position inside a surrogate pair moves to the pair's start.
size_t LineEditor::snap(size_t pos) const {
    pos = std::min(pos, text_.size());
    if (pos > 0 && pos < text_.size() && isLow(text_[pos]) && isHigh(text_[pos - 1])) --pos;
    return pos;
}

void LineEditor::setText(Text text) {
    text_ = std::move(text);
    caret_ = anchor_ = text_.size();
}

void LineEditor::select(size_t start, size_t length) {
    anchor_ = snap(start);
    // A huge start can make the sum wrap to a small number; the max with anchor_ below then yields
    // an empty selection at the end of the text.
    size_t end = length > text_.size() ? text_.size() : start + length;
    caret_ = snap(std::max(end, anchor_));
}

void LineEditor::insert(TextView s) {
    size_t start = selStart();
    text_.replace(start, selLength(), s);
    caret_ = anchor_ = start + s.size();
}

bool LineEditor::backspace() {
    if (selLength() > 0) {
        insert(u"");
        return true;
    }
    if (caret_ == 0) return false;
    size_t from = caret_ - 1;
    // When the unit before the caret is the low half of a pair, step back once more so both halves
    // go.
    if (from > 0 && isLow(text_[from]) && isHigh(text_[from - 1])) --from;
    text_.erase(from, caret_ - from);
    caret_ = anchor_ = from;
    return true;
}

bool LineEditor::deleteForward() {
    if (selLength() > 0) {
        insert(u"");
        return true;
    }
    if (caret_ >= text_.size()) return false;
    size_t to = caret_ + 1;
    if (to < text_.size() && isHigh(text_[caret_]) && isLow(text_[to])) ++to;
    text_.erase(caret_, to - caret_);
    return true;
}

bool LineEditor::move(int16_t keyCode, bool extend) {
    size_t to = caret_;
    switch (keyCode) {
        case ctl::kKeyLeft:
            if (!extend && selLength() > 0) {
                to = selStart();
            } else if (to > 0) {
                // With a pair at 1 and 2, Left from 3 tries 2, which snap() moves to 1.
                to = snap(to - 1);
            }
            break;
        case ctl::kKeyRight:
            if (!extend && selLength() > 0) {
                to = selStart() + selLength();
            } else if (to < text_.size()) {
                to = to + 1 < text_.size() && isHigh(text_[to]) && isLow(text_[to + 1]) ? to + 2
                                                                                        : to + 1;
            }
            break;
        case ctl::kKeyHome:
            to = 0;
            break;
        case ctl::kKeyEnd:
            to = text_.size();
            break;
        default:
            return false;
    }
    caret_ = to;
    // Without extend the anchor follows, which drops the selection; true means the key was
    // handled, even if the caret stayed put.
    if (!extend) anchor_ = to;
    return true;
}

bool LineEditor::type(char32_t c) {
    // Tested first, since the control-character check below would otherwise discard Backspace.
    if (c == ctl::kKeyBack) return backspace();
    if (c < 0x20 || c == 0x7F) return false;
    insert(characterText(c));
    return true;
}

}  // namespace zt
