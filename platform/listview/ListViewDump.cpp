/*
 * Builds the text of a list view in one string by appending, from the list-wide settings down
 * through the headers to the rows, each row followed at once by its cells. Small helpers render
 * the pieces: one escapes texts, one turns a Tag of varying type into a word or literal, others
 * format colours and flags. The state is read straight from the shared list data, so a dump adds
 * nothing to rowReadCount. Nothing is changed, and rows come out in list order, not storage order.
 */
#include "platform/listview/ListViewDump.h"

#include <cstdio>

#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"
#include "platform/listview/detail/ListData.h"

namespace zt {

namespace {

// Appends to out instead of returning a string. Because quotes, backslashes and line breaks in s
// are escaped, a text can neither end its field early nor split its line: a tab becomes \t, and
// U+0001 becomes \x01. Units above 0x7F pass through one by one, which keeps surrogate pairs
// intact.
void quoted(Text& out, TextView s) {
    out += u'"';
    for (char16_t c : s) {
        switch (c) {
            case u'"':
                out += u"\\\"";
                break;
            case u'\\':
                out += u"\\\\";
                break;
            case u'\n':
                out += u"\\n";
                break;
            case u'\r':
                out += u"\\r";
                break;
            case u'\t':
                out += u"\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
                    out += fromUtf8(buf);
                } else {
                    out += c;
                }
        }
    }
    out += u'"';
}

// Only texts are quoted, so the text "null" stays distinct from a null Tag, which prints as a bare
// word.
void value(Text& out, const Variant& v) {
    switch (v.type()) {
        case VarType::Empty:
            out += u"empty";
            break;
        case VarType::Null:
            out += u"null";
            break;
        case VarType::Text:
            quoted(out, v.text());
            break;
        case VarType::Date:
            out += u"date:" + plainText(v);
            break;
        case VarType::Object:
            // The test for nothing must come first, since typeName is called through the object
            // pointer.
            out += v.isNothing() ? Text(u"nothing") : u"object:" + v.object()->typeName();
            break;
        default:
            out += plainText(v);
    }
}

Text hex(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", c);
    return fromUtf8(buf);
}

// The current row is passed in separately because the list holds it as one slot, not as a bit of
// the row. The order of the add calls fixes the output order: selected and bold bits on the
// current row give "selected,current,bold".
Text flags(uint16_t bits, bool current) {
    Text f;
    auto add = [&](bool on, const char16_t* name) {
        if (!on) return;
        if (!f.empty()) f += u',';
        f += name;
    };
    add(bits & detail::kBitSelected, u"selected");
    add(current, u"current");
    add(bits & detail::kBitChecked, u"checked");
    add(bits & detail::kBitBold, u"bold");
    add(bits & detail::kBitGhosted, u"ghosted");
    return f.empty() ? Text(u"-") : f;
}

const char16_t* b(bool on) { return on ? u"1" : u"0"; }

}  // namespace

Text dumpListView(const ListView& view) {
    const detail::ListData& d = *view.data();
    Text out = u"listview name=";
    quoted(out, view.name());
    // An absent image list prints "none", while one that holds no pictures prints 0.
    out += u" view=" + decimalText(d.view()) + u" sorted=" + b(d.sorted()) + u" sortkey=" +
           decimalText(d.sortKey()) + u" sortorder=" + decimalText(d.sortOrder()) + u" multiselect=" +
           b(d.multiSelect()) + u" checkboxes=" + b(d.checkboxes()) + u" hideselection=" +
           b(d.hideSelection()) + u" smallicons=" +
           (d.smallIcons() ? decimalText(d.smallIcons()->count()) : Text(u"none")) + u" headericons=" +
           (d.headerIcons() ? decimalText(d.headerIcons()->count()) : Text(u"none")) + u"\n";
    for (size_t i = 0; i < d.headerCount(); ++i) {
        const auto& h = d.headerList()[i];
        out += u"header " + decimalText(static_cast<long long>(i + 1)) + u" key=";
        quoted(out, h.key);
        out += u" text=";
        quoted(out, h.text);
        out += u" width=" + plainText(h.width) + u" align=" + decimalText(h.alignment) + u" icon=";
        quoted(out, h.icon);
        out += u" tag=";
        value(out, h.tag);
        out += u"\n";
    }
    // This is a storage slot, not a list position, so it is compared with slot below and never
    // with p.
    uint32_t current = d.currentSlot();
    for (int32_t p = 0; p < d.rowCount(); ++p) {
        uint32_t slot = d.slotAt(p);
        const auto& r = d.rowInSlot(slot);
        Text index = decimalText(p + 1);
        out += u"row " + index + u" key=";
        quoted(out, r.key.view());
        out += u" text=";
        quoted(out, r.text.view());
        out += u" tag=";
        value(out, d.tagOf(r));
        out += u" icon=";
        quoted(out, d.smallIconOf(r));
        out +=
            u" flags=" + flags(r.bits, slot == current) + u" color=" + hex(d.foreColorOf(r)) + u" tip=";
        quoted(out, d.toolTipOf(r));
        out += u"\n";
        for (uint16_t c = 0; c < r.cellCount; ++c) {
            const auto& cell = r.cells[c];
            out += u"cell " + index + u"." + decimalText(static_cast<long long>(c + 1)) + u" text=";
            quoted(out, cell.text.view());
            out += u" tag=";
            value(out, d.tagOf(cell));
            out += u" icon=";
            quoted(out, d.reportIconOf(cell));
            // The mask lets only bold through, so a cell's flags read "bold" or "-".
            out += u" flags=" + flags(cell.bits & detail::kBitBold, false) + u" color=" +
                   hex(d.foreColorOf(cell)) + u"\n";
        }
    }
    return out;
}

}  // namespace zt
