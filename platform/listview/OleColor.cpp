#include "platform/listview/OleColor.h"

#include <cmath>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/listview/ListViewErrors.h"

namespace zt {

namespace {
// The classic desktop scheme, indexes 0..30.
constexpr Rgb kSystem[31] = {
    {200, 200, 200},  // 0 scroll bar
    {0, 128, 128},    // 1 desktop
    {0, 0, 128},      // 2 active caption
    {128, 128, 128},  // 3 inactive caption
    {192, 192, 192},  // 4 menu
    {255, 255, 255},  // 5 window
    {0, 0, 0},        // 6 window frame
    {0, 0, 0},        // 7 menu text
    {0, 0, 0},        // 8 window text
    {255, 255, 255},  // 9 caption text
    {192, 192, 192},  // 10 active border
    {192, 192, 192},  // 11 inactive border
    {128, 128, 128},  // 12 application workspace
    {0, 120, 215},    // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {240, 240, 240},  // 15 button face
    {160, 160, 160},  // 16 button shadow
    {128, 128, 128},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {192, 192, 192},  // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {105, 105, 105},  // 21 3-D dark shadow
    {227, 227, 227},  // 22 3-D light
    {0, 0, 0},        // 23 tool tip text
    {255, 255, 225},  // 24 tool tip background
    {0, 0, 0},        // 25 (unused)
    {0, 102, 204},    // 26 hot light
    {185, 209, 234},  // 27 gradient active caption
    {215, 228, 242},  // 28 gradient inactive caption
    {240, 240, 240},  // 29 menu highlight
    {240, 240, 240},  // 30 menu bar
};
}  // namespace

bool isValidOleColor(OleColor c) {
    if ((c & 0xFF000000u) == 0) return true;
    if ((c & 0xFFFFFF00u) == kSystemColorFlag) return (c & 0xFFu) <= 30;
    return false;
}

Rgb resolveOleColor(OleColor c) {
    if (!isValidOleColor(c)) return {};
    if (c & kSystemColorFlag) return kSystem[c & 0xFFu];
    return Rgb{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
               static_cast<uint8_t>((c >> 16) & 0xFF)};
}

OleColor oleColorFromVariant(const Variant& v) {
    int64_t n = toInt64(v);
    if (n < -2147483648LL || n > 0xFFFFFFFFLL)
        raiseError(lverr::kBadPropertyValue, u"MSComctlLib.ListView", u"Invalid colour value");
    auto c = static_cast<OleColor>(static_cast<uint64_t>(n) & 0xFFFFFFFFu);
    if (!isValidOleColor(c))
        raiseError(lverr::kBadPropertyValue, u"MSComctlLib.ListView", u"Invalid colour value");
    return c;
}

Variant oleColorToVariant(OleColor c) { return Variant(static_cast<int32_t>(c)); }

}  // namespace zt
