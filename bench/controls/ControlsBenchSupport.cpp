/*
 * Makes the repeatable records and the bound form that the control's benchmarks time. Names and
 * cities are computed from the row number alone, so a benchmark can make the same texts again
 * without reading the records. A Host puts the list view on the form before the control whose
 * property bag names it, and takes the form down when it goes.
 */
#include "bench/controls/ControlsBenchSupport.h"

#include "platform/automation/Conversions.h"
#include "platform/listview/ColumnHeaders.h"

namespace zt::bench {

namespace {
// A small deterministic generator, so every run sorts the same data.
uint32_t mix(uint32_t x) {
    // Each step can be undone, so different inputs give different outputs; 0 stays 0.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
Text word(uint32_t seed, int minLen, int spread) {
    Text t;
    const int len = minLen + static_cast<int>(seed % static_cast<uint32_t>(spread));
    uint32_t s = seed;
    for (int i = 0; i < len; ++i) {
        // Adding i moves the state on from 0, which mix would return unchanged for ever.
        s = mix(s + static_cast<uint32_t>(i));
        char16_t c = static_cast<char16_t>(u'a' + s % 26);
        t.push_back(i == 0 ? static_cast<char16_t>(c - u'a' + u'A') : c);
    }
    return t;
}
}  // namespace

// Names take odd seeds and cities even ones, so the two never share a seed. Lengths are 5 to 12.
Text nameOf(int32_t i) { return word(mix(static_cast<uint32_t>(i) * 2 + 1), 5, 8); }
Text cityOf(int32_t i) {
    return word(mix(static_cast<uint32_t>(i) * 2 + 2), 4, 6) + u" " + decimalText(i % 97);
}

std::shared_ptr<Recordset> makeRecords(int32_t n) {
    auto rs = Recordset::create();
    auto f = rs->fields();
    f->append(u"KEY", 3);
    f->append(u"fName", 8);
    f->append(u"fCity", 8);
    f->append(u"fCount", 3);
    f->append(u"fWhen", 7);
    rs->open();
    auto key = f->item(0), name = f->item(1), city = f->item(2), count = f->item(3),
         when = f->item(4);
    const Date base = makeDate(2000, 1, 1);
    for (int32_t i = 0; i < n; ++i) {
        rs->addNew();
        key->setValue(Variant(i + 1));
        name->setValue(Variant(nameOf(i)));
        city->setValue(Variant(cityOf(i)));
        count->setValue(Variant(static_cast<int32_t>(mix(static_cast<uint32_t>(i)) % 100000)));
        when->setValue(Variant(
            Date{base.serial + static_cast<double>(mix(static_cast<uint32_t>(i) + 7) % 9000)}));
        rs->update();
    }
    return rs;
}

Host::Host() : form(u"frmBench", UserMode::Run) {
    list = ListView::create();
    auto h = list->columnHeaders();
    h->add(u"Name", u"fName");
    h->add(u"City", u"fCity");
    h->add(u"Count", u"fCount");
    h->add(u"When", u"fWhen")->setTag(Variant(u"d mmm yyyy"));
    form.addControl(list, u"ListView1");
    ctl = ZtRowlane::create();
    PropertyBag bag;
    bag.set(u"DstListView", Variant(u"ListView1"));
    form.addControl(ctl, u"ZtRowlane1", &bag);
}

Host::~Host() { form.destroy(); }

}  // namespace zt::bench
