#pragma once
#pragma GCC visibility push(default)
// The plain-text dump of a list view, for tests and the script host. One line per item, fields
// separated by one space, lines ended by "\n", always every field in this order:
//
//   listview name="<Name>" view=<n> sorted=<0|1> sortkey=<n> sortorder=<n> multiselect=<0|1>
//            checkboxes=<0|1> hideselection=<0|1> smallicons=<count|none> headericons=<count|none>
//   header <index> key="<key>" text="<text>" width=<twips> align=<0|1|2> icon="<key>" tag=<value>
//   row <index> key="<key>" text="<text>" tag=<value> icon="<key>" flags=<flags> color=<0xXXXXXXXX>
//       tip="<text>"
//   cell <row>.<index> text="<text>" tag=<value> icon="<key>" flags=<flags> color=<0xXXXXXXXX>
//
// (the listview and row lines are each one line; they are wrapped above only for reading).
// Texts are quoted with "\"", "\\" and control characters escaped as \", \\, \n, \r, \t, \xHH;
// other characters are written as UTF-8. <value> is: empty, null, "text" (quoted as above), a
// number or boolean in its plain text, date:<plain text>, object:<type name>, nothing. <flags>
// lists the set ones of selected, current, checked, bold, ghosted joined by "," or is "-". Widths
// are written in their plain text (1440, 1234.5).

#include "platform/automation/Text.h"

namespace zt {

class ListView;

Text dumpListView(const ListView& view);

}  // namespace zt

#pragma GCC visibility pop
