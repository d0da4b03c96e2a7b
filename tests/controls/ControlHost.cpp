/*
 * Builds in-memory record sources, host setups and a form with a list view and the control on it,
 * and turns the list's state into strings that a test can compare. A HostSetup comes from
 * trialbedSetup or plainSetup and is consumed by the ControlHost constructor. The constructor puts
 * the list view on the form before the control, so the control can find its target by name while
 * its stored properties are read. Diagnostic texts and events then collect in the host's own
 * vectors until clearRecords empties them. The reading functions at the end work on a list view
 * alone and keep no state.
 */
#include "tests/controls/ControlHost.h"

#include <sstream>

#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListViewDump.h"

namespace zt::test {

std::string u8(TextView t) { return toUtf8(t); }

RecordsetRef makeSource(const std::vector<FieldSpec>& fields, const std::vector<Record>& records,
                        int32_t cursorType, bool lastPending) {
    auto rs = Recordset::create();
    for (const auto& f : fields) rs->fields()->append(f.name, f.type, 0, -1);
    rs->open(Variant(), Variant(), cursorType);
    for (size_t r = 0; r < records.size(); ++r) {
        rs->addNew();
        // Stops at the shorter of the field list and the record, so missing values stay unset and
        // surplus ones are ignored. Fields are indexed from 0 here, unlike list items, cells and
        // headers, which start at 1.
        for (size_t i = 0; i < fields.size() && i < records[r].size(); ++i)
            rs->fields()->item(static_cast<int32_t>(i))->setValue(records[r][i]);
        // Only the last record can stay pending: with four records, r = 3 gives r + 1 == 4 and
        // update is skipped.
        if (!(lastPending && r + 1 == records.size())) rs->update();
    }
    return rs;
}

RecordsetRef trialbedSource(int32_t cursorType) {
    using I = int16_t;
    return makeSource(
        {{u"fIcon", 3}, {u"fToolTip", 8}, {u"fData", 8}, {u"fPeople", 3}, {u"fPIcon", 3}},
        {{I(1), u"Canada", u"Canada", u"1234", I(5)},
         {I(2), u"Germany", u"Germany", u"4567", I(6)},
         {I(3), u"France", u"France", u"7890", I(7)},
         {I(4), u"Japan", u"Japan", u"1234", I(8)}},
        cursorType, /*lastPending=*/true);
}

RecordsetRef keyedTrialbedSource(int32_t cursorType) {
    using I = int32_t;
    return makeSource({{u"KEY", 3},
                       {u"fIcon", 3},
                       {u"fToolTip", 8},
                       {u"fData", 8},
                       {u"fPeople", 3},
                       {u"fPIcon", 3}},
                      {{I(10), I(1), u"Canada", u"Canada", I(1234), I(5)},
                       {I(20), I(2), u"Germany", u"Germany", I(4567), I(6)},
                       {I(30), I(3), u"France", u"France", I(7890), I(7)},
                       {I(40), I(4), u"Japan", u"Japan", I(1234), I(8)}},
                      cursorType);
}

Picture smallPicture() {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,  0, 0,
                              13,   'I', 'H', 'D', 'R',  0,    0,    0,    16, 0, 0,
                              0,    16,  8,   6,   0,    0,    0,    0,    0,  0, 0};
    return Picture::fromData(std::move(b));
}

HostSetup trialbedSetup() {
    HostSetup s;
    s.columns = {{u"Страна", u"fIcon+fData", u"icon"}, {u"Население", u"fPIcon+fPeople", u"icon"}};
    // One picture for each icon number in trialbedSource: 1 to 4 from fIcon and 5 to 8 from
    // fPIcon.
    for (int i = 1; i <= 8; ++i) s.iconKeys.push_back(u"_" + decimalText(i));
    // As the test program's form stores them: lower-case keys.
    s.bag.set(u"keyfieldname", Variant(u""));
    s.bag.set(u"tooltipfieldname", Variant(u"fToolTip"));
    s.bag.set(u"dstlistview", Variant(u"ListView1"));
    s.bag.set(u"iconfieldname", Variant(u"fIcon"));
    s.bag.set(u"nullvalue", Variant(u"NET"));
    return s;
}

HostSetup plainSetup(std::vector<Column> columns, std::vector<std::pair<Text, Variant>> props) {
    HostSetup s;
    s.columns = std::move(columns);
    for (auto& [k, v] : props) s.bag.set(k, v);
    return s;
}

ControlHost::ControlHost(HostSetup setup) : form(u"frmTest", setup.mode) {
    list = ListView::create();
    for (const auto& c : setup.columns) {
        auto h = list->columnHeaders()->add(c.caption, c.key);
        if (!c.tag.empty()) h->setTag(Variant(c.tag));
    }
    list->setMultiSelect(setup.multiSelect);
    if (!setup.iconKeys.empty()) {
        icons = ImageList::create();
        for (const auto& k : setup.iconKeys) icons->add(smallPicture(), k);
        list->setSmallIcons(icons);
        form.addControl(icons, u"ImageList1");
    }
    form.addControl(list, u"ListView1");
    // From here on ctl and site stay null, so bind must not be called on such a host.
    if (!setup.placeControl) return;

    ctl = ZtRowlane::create();
    // Observer and event handler are attached before the control joins the form; otherwise the
    // texts of reading the properties and of the first resize would be lost.
    ctl->setDiagnosticObserver([this](TextView t) { sink.push_back(u8(t)); });
    connection_ = ctl->events()->connect([this](const Event& e) {
        // Only the first argument is recorded, and before any replacement below, so the text shows
        // the value as raised.
        std::string arg = e.args.empty() ? std::string() : u8(plainText(e.args[0]));
        events.push_back(u8(e.name) + "(" + arg + ")");
        if (e.dispid == ZtRowlane::Dispid::SelectItem && assignInSelectItem)
            e.args[0] = *assignInSelectItem;
        if (onEvent) onEvent(e);
    });
    // An empty text counts as present, which lets a test start without a bound list view.
    if (!setup.bag.contains(u"DstListView")) setup.bag.set(u"DstListView", Variant(u"ListView1"));
    site = &form.addControl(ctl, u"ZtRowlane1", &setup.bag);
}

ControlHost::~ControlHost() {
    // The handler captures this host, so it is cut off before the form tears the control down.
    connection_.disconnect();
    form.destroy();
}

std::vector<std::string> rowTexts(const ListView& lv) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < lv.rowCount(); ++r) out.push_back(u8(lv.rowText(r)));
    return out;
}

std::string rowsDump(const ListView& lv) {
    std::istringstream in(u8(dumpListView(lv)));
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("row ", 0) == 0 || line.rfind("cell ", 0) == 0) out += line + "\n";
    return out;
}

namespace {
std::string tagText(const Variant& v) {
    // Text is written bare and other values with "#", so the text "5" reads 5 but the number 5
    // reads #5.
    if (v.isText()) return u8(v.text());
    if (v.isNull()) return "#null";
    if (v.isEmpty()) return "";
    return "#" + u8(plainText(v));
}
}  // namespace

std::string rows(const ListView& lv) {
    std::string out;
    for (int32_t r = 0; r < lv.rowCount(); ++r) {
        auto item = lv.itemAt(r);
        std::string line = u8(item->text());
        // Appends to the end of the line built so far, so the same helper serves the row first and
        // then whichever cell was added last.
        auto part = [&](const char* name, const std::string& v) {
            if (!v.empty()) line += std::string(" ") + name + "=" + v;
        };
        part("tag", tagText(item->tag()));
        part("icon", u8(item->smallIcon()));
        part("key", u8(item->key()));
        part("tip", u8(item->toolTipText()));
        if (item->selected()) line += " +sel";
        if (item->checked()) line += " +chk";
        if (item->bold()) line += " +bold";
        if (item->ghosted()) line += " +ghost";
        if (item->foreColor() == kColorGrayText) line += " +grey";
        auto cells = item->listSubItems();
        for (int32_t c = 1; c <= cells->count(); ++c) {
            auto cell = cells->item(c);
            line += " | " + u8(cell->text());
            part("tag", tagText(cell->tag()));
            part("icon", u8(cell->reportIcon()));
            if (cell->bold()) line += " +bold";
            if (cell->foreColor() == kColorGrayText) line += " +grey";
        }
        out += line + "\n";
    }
    return out;
}

std::vector<std::string> captions(const ListView& lv) {
    std::vector<std::string> out;
    auto h = lv.columnHeaders();
    for (int32_t i = 1; i <= h->count(); ++i) out.push_back(u8(h->item(i)->text()));
    return out;
}

}  // namespace zt::test
