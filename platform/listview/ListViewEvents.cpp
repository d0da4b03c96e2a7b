/*
 * Builds the event table on the first call and returns the same list from then on; argument names
 * stand in the order in which ListViewInput fills its Args.
 */
#include "platform/listview/ListViewEvents.h"

namespace zt {

const std::vector<EventDecl>& listViewEventDecls() {
    static const std::vector<EventDecl> decls = {
        {u"ColumnClick", lvevent::kColumnClick, {u"ColumnHeader"}},
        {u"ItemClick", lvevent::kItemClick, {u"Item"}},
        {u"KeyDown", lvevent::kKeyDown, {u"KeyCode", u"Shift"}},
        {u"MouseDown", lvevent::kMouseDown, {u"Button", u"Shift", u"x", u"y"}},
        {u"Click", lvevent::kClick, {}},
        {u"DblClick", lvevent::kDblClick, {}},
        {u"ItemCheck", lvevent::kItemCheck, {u"Item"}},
    };
    return decls;
}

}  // namespace zt
