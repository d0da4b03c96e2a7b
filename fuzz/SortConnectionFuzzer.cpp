// The Sort expression of a record source and the connection text of the SQLite provider. A sort
// either keeps every record (the same multiset, in a stable order) or refuses with an automation
// error and leaves the order as it was; a connection text either names a file without a NUL or
// is refused.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzText.h"
#include "platform/automation/Conversions.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/SortExpression.h"
#include "platform/recordset/SqliteProvider.h"

using namespace zt;

namespace {

[[noreturn]] void fault(const char* what, TextView text) {
    std::fprintf(stderr, "sort / connection fault: %s: \"%s\"\n", what, toUtf8(text).c_str());
    std::abort();
}

// Records with every kind of value the in-memory store keeps, nulls and ties included.
std::shared_ptr<Recordset> sample() {
    auto rs = Recordset::create();
    auto f = rs->fields();
    f->append(u"id", 3, 0, -1);
    f->append(u"name", 8, 0, -1);
    f->append(u"When", 7, 0, -1);
    f->append(u"flag", 11, 0, -1);
    f->append(u"x y", 5, 0, -1);
    rs->open();
    const Variant n = Variant::null();
    const std::vector<std::vector<Variant>> rows = {
        {Variant(1), Variant(u"b"), Variant(Date{45000.5}), Variant(true), Variant(2.5)},
        {Variant(2), Variant(u"B"), n, Variant(false), n},
        {Variant(3), n, Variant(Date{2.0}), n, Variant(-1.0)},
        {Variant(4), Variant(u"ä"), Variant(Date{45000.5}), Variant(true), Variant(2.5)},
        {Variant(5), Variant(u""), Variant(Date{-100.0}), Variant(false), Variant(1e300)},
    };
    for (const auto& r : rows) {
        rs->addNew();
        for (size_t i = 0; i < r.size(); ++i) f->item(static_cast<int32_t>(i))->setValue(r[i]);
        rs->update();
    }
    return rs;
}

std::vector<int32_t> ids(Recordset& rs) {
    std::vector<int32_t> out;
    rs.moveFirst();
    for (; !rs.eof(); rs.moveNext()) out.push_back(toInt32(rs.fields()->item(u"id")->value()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Text text = fuzz::textFromBytes(data, size);

    static std::shared_ptr<Recordset> rs = sample();
    rs->setSort(u"");
    const std::vector<int32_t> natural = ids(*rs);
    bool parsed = true;
    try {
        (void)detail::parseSortExpression(text);
    } catch (const AutomationError&) {
        parsed = false;
    }
    try {
        rs->setSort(text);
        if (!parsed) fault("Sort took an expression the parser refuses", text);
        std::vector<int32_t> sorted = ids(*rs);
        std::vector<int32_t> a = sorted, b = natural;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) fault("a sort lost or doubled records", text);
    } catch (const AutomationError&) {
        if (ids(*rs) != natural) fault("a refused sort changed the order", text);
    }

    try {
        const auto conn = detail::parseSqliteConnection(text);
        if (conn.path.empty()) fault("a connection without a file was taken", text);
        if (conn.path.find('\0') != std::string::npos)
            fault("a file name with a NUL was taken", text);
    } catch (const AutomationError&) {
    }
    return 0;
}
