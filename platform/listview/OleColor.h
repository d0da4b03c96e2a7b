#pragma once
#pragma GCC visibility push(default)
// OLE colours as the list view stores them (ForeColor): either a plain colour 0x00BBGGRR or a
// system colour 0x800000nn, nn the index of a system colour (0x11 the grey text of ghosted rows,
// 0x08 the window text that rows and cells show by default). Renderers resolve them to RGB with
// resolveOleColor; the system colours are the classic desktop scheme, fixed here so that rendering
// is the same on every machine.

#include <cstdint>
#include <optional>

#include "platform/automation/Variant.h"

namespace zt {

using OleColor = uint32_t;

inline constexpr OleColor kSystemColorFlag = 0x80000000u;
inline constexpr OleColor kColorWindowText = 0x80000008u;  // default ForeColor of rows and cells
inline constexpr OleColor kColorWindow = 0x80000005u;
inline constexpr OleColor kColorHighlight = 0x8000000Du;
inline constexpr OleColor kColorHighlightText = 0x8000000Eu;
inline constexpr OleColor kColorGrayText = 0x80000011u;  // ghosted rows

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// True for a plain colour (high byte 0) and for a system colour whose index is 0..30.
bool isValidOleColor(OleColor c);
// The RGB a colour shows as; an invalid colour resolves to black.
Rgb resolveOleColor(OleColor c);
// A colour from an automation value: any whole number from -2^31 to 2^32-1 taken as 32 bits
// (0x80000011 arrives as a negative Long from most hosts). Not a number: error 13; a number of no
// valid colour form: error 380.
OleColor oleColorFromVariant(const Variant& v);
// The colour as the automation run time passes it back: a Long holding the same 32 bits.
Variant oleColorToVariant(OleColor c);

}  // namespace zt

#pragma GCC visibility pop
