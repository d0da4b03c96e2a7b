/*
 * Builds one string from a list view by walking its headers, counted from 1, and then its rows,
 * counted from 0 but printed from 1.
 */
#include "harness/ListPrint.h"

#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListView.h"

namespace zt {

namespace {

std::string quoted(const Text& text) { return "\"" + toUtf8(text) + "\""; }

std::string column(const Text& picture, const Text& text) {
    std::string s;
    if (!picture.empty()) s += "[" + toUtf8(picture) + "] ";
    return s + quoted(text);
}

}  // namespace

std::string printList(const ListView& list) {
    std::string out = "columns:";
    auto headers = list.columnHeaders();
    const int32_t columns = headers->count();
    for (int32_t c = 1; c <= columns; ++c)
        out += (c == 1 ? " " : " | ") + quoted(headers->item(c)->text());
    out += "\n";
    for (int32_t r = 0; r < list.rowCount(); ++r) {
        out +=
            "row " + std::to_string(r + 1) + ": " + column(list.rowSmallIcon(r), list.rowText(r));
        // The first column is the row's own text and icon, so the other cells start at 1: with
        // three columns, c takes 1 and 2.
        for (int32_t c = 1; c < columns; ++c)
            out += " | " + column(list.cellReportIcon(r, c), list.cellText(r, c));
        out += " | tip " + quoted(list.rowToolTip(r)) + "\n";
    }
    return out;
}

}  // namespace zt
