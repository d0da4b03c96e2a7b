#pragma once
#pragma GCC visibility push(default)
// Error numbers the list view layer raises, one line each on when. They are the platform's
// customary numbers (platform/automation/ErrorCodes.h) plus one of this layer's own; the error
// source is the programmatic identifier of the class that refuses ("MSComctlLib.ListView" for the
// list view and its rows, cells and headers, "MSComctlLib.ImageList" for image lists).

#include <cstdint>

#include "platform/automation/ErrorCodes.h"

namespace zt::lverr {

// A 1-based position outside 1..Count: rows, cells, headers, pictures; also a position given to
// the simulated input that names no row or header.
inline constexpr int32_t kIndexOutOfBounds = err::kOutOfRange;  // 9
// A key that the rows, the headers or the pictures do not hold.
inline constexpr int32_t kKeyNotFound = err::kInvalidCall;  // 5
// An index that is neither a number nor a text (null, an object).
inline constexpr int32_t kBadIndex = err::kTypeMismatch;  // 13
// A row, header or picture key that is already used; the add or the key change does nothing.
inline constexpr int32_t kKeyNotUnique = err::kDuplicateKey;  // 457
// A handle (ListItem, ListSubItem, ColumnHeader, ListImage) whose row, cell, header or picture
// was removed, or whose list was cleared.
inline constexpr int32_t kHandleGone = err::kNoObject;  // 91
// A refused property value: a picture key that the image list in charge does not hold, a non-empty
// picture key while there is no such image list, SortOrder outside 0..1, SortKey below 0, View
// outside 0..3, Alignment outside 0..2, a negative Width, an OLE colour of no known form, an image
// size change while the image list holds pictures.
inline constexpr int32_t kBadPropertyValue = err::kInvalidPropertyValue;  // 380
// A call the current state does not allow: clicking a check box while the list view shows none;
// adding a cell anywhere but at the end.
inline constexpr int32_t kInvalidCall = err::kInvalidCall;  // 5
// Picture data that is neither PNG nor BMP, or a picture file that cannot be read.
inline constexpr int32_t kInvalidPicture = 481;

}  // namespace zt::lverr

#pragma GCC visibility pop
