#pragma once
#pragma GCC visibility push(default)
// One mapping of the field map: which record field feeds which list column and what role it
// plays (icon, bold condition, filter condition). A plain value holder: every let stores its value
// unchanged, with no check and no side effect.

#include <cstdint>
#include "controls/LibraryObjects.h"

#include "platform/automation/Object.h"

namespace zt {

class FieldNameMapItem : public Object, public LibraryObject {
  public:
    // Field data classes after reduction (see FieldNameMap::add).
    static constexpr int32_t kInteger = 3;
    static constexpr int32_t kDate = 7;
    static constexpr int32_t kText = 8;

    Text RSName;
    int32_t LVIndex = 0;
    bool IsIconic = false;
    bool IsFilter = false;
    Text FilterValue;
    bool IsBold = false;
    Text BoldValue;
    bool InListHeaders = false;
    int32_t DataType = 0;

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"FieldNameMapItem"; }
    Text progId() const override { return u"ZtADOControls.FieldNameMapItem"; }
};

}  // namespace zt

#pragma GCC visibility pop
