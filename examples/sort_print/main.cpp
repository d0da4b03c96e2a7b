// sort_print: binds a SQLite query to the list control, sorts it by a column and prints the rows,
// with no window and no Qt.
//
// Usage: sort_print [DATABASE [MIN_POPULATION]]

#include <cstdlib>
#include <iostream>
#include <string>

#include "controls/ZtRowlane.h"
#include "platform/automation/AutomationError.h"
#include "platform/container/Form.h"
#include "platform/container/PropertyBag.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace {

void print(const zt::ListView& list) {
    auto items = list.listItems();
    for (int32_t i = 1; i <= items->count(); ++i) {
        auto item = items->item(i);
        std::cout << zt::toUtf8(item->key()) << '\t' << zt::toUtf8(item->text()) << '\t'
                  << zt::toUtf8(item->subItem(1)) << '\t' << zt::toUtf8(item->subItem(2)) << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string database = argc > 1 ? argv[1] : EXAMPLE_DATABASE;
    const int32_t minPopulation = argc > 2 ? std::atoi(argv[2]) : 10'000'000;
    try {
        zt::Form form(u"frmCountries", zt::UserMode::Run);
        auto list = zt::ListView::create();
        list->columnHeaders()->add(u"Country", u"name");  // caption, field name
        list->columnHeaders()->add(u"Capital", u"capital");
        list->columnHeaders()->add(u"Population", u"population");
        form.addControl(list, u"ListView1");

        auto control = zt::ZtRowlane::create();
        zt::PropertyBag stored;
        stored.set(u"DstListView", zt::Variant(u"ListView1"));
        stored.set(u"KeyFieldName", zt::Variant(u"id"));
        form.addControl(control, u"ZtRowlane1", &stored);

        // The user's input travels as a bound parameter, never inside the SQL text.
        auto rs = zt::Recordset::create();
        rs->open(zt::Variant(u"SELECT id, name, capital, population FROM countries "
                             u"WHERE population > ?"),
                 zt::Variant(zt::fromUtf8("Data Source=" + database)), 3, -1, -1,
                 {zt::Variant(minPopulation)});
        control->setRecordSource(rs);

        std::cout << "-- as read\n";
        print(*list);
        control->SortOnColumn(3, false);  // Population, by value, largest first
        std::cout << "-- by population, descending\n";
        print(*list);
        control->SortOnColumn(1, true);  // Country, by collation
        std::cout << "-- by country\n";
        print(*list);
        return 0;
    } catch (const zt::AutomationError& e) {
        std::cerr << "sort_print: error " << e.number() << ": " << zt::toUtf8(e.description())
                  << '\n';
        return 1;
    }
}
