#pragma once
// Small helpers shared by the record source tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/recordset/Recordset.h"

namespace zt::testing {

// The error an action raises; a test failure (and error 0) when it raises none.
inline AutomationError errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AutomationError& e) {
        return e;
    }
    ADD_FAILURE() << "the action raised no error";
    return AutomationError(0, u"", u"none");
}

inline std::string utf8(const Text& t) { return toUtf8(t); }

// The plain text of one field over the records from the current one to the end ("<null>" for a
// null), read with MoveNext.
inline std::vector<Text> readColumn(Recordset& rs, const Variant& field) {
    std::vector<Text> out;
    auto f = rs.fields()->item(field);
    while (!rs.eof()) {
        Variant v = f->value();
        out.push_back(v.isNull() ? Text(u"<null>") : plainText(v));
        rs.moveNext();
    }
    return out;
}

}  // namespace zt::testing
