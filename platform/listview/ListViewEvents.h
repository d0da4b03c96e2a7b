#pragma once
#pragma GCC visibility push(default)
// The events a ListView raises through ListView::events(), with their dispatch identifiers, and
// the codes their arguments carry. Every event goes to every connected sink in connection order;
// a sink's exception stops the delivery and reaches whoever raised the event (the simulated input
// or the widget that forwards real input, which must catch it at its event loop).
//
//   id  event        arguments (as Variants)
//    1  ColumnClick  ColumnHeader (object)
//    2  ItemClick    ListItem (object)
//    3  KeyDown      KeyCode (Integer, by reference), Shift (Integer)
//    4  MouseDown    Button (Integer), Shift (Integer), x (Double, twips), y (Double, twips)
//    5  Click        -
//    6  DblClick     -
//    7  ItemCheck    ListItem (object); a check box toggled by the user
//
// KeyDown passes KeyCode by reference: a sink that sets it to 0 swallows the key, so the list
// view does not move its selection for it.

#include <cstdint>
#include <vector>

#include "platform/automation/EventSource.h"

namespace zt {

namespace lvevent {
inline constexpr int32_t kColumnClick = 1;
inline constexpr int32_t kItemClick = 2;
inline constexpr int32_t kKeyDown = 3;
inline constexpr int32_t kMouseDown = 4;
inline constexpr int32_t kClick = 5;
inline constexpr int32_t kDblClick = 6;
inline constexpr int32_t kItemCheck = 7;
}  // namespace lvevent

// The declarations of the events above, in identifier order, for type information.
const std::vector<EventDecl>& listViewEventDecls();

// Shift codes of KeyDown and MouseDown, combined as a bit mask, as the platform has them.
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;

// Mouse buttons of MouseDown.
inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;

// Key codes: the platform's virtual keys.
namespace vk {
inline constexpr int16_t kEnter = 13;
inline constexpr int16_t kSpace = 32;
inline constexpr int16_t kPageUp = 33;
inline constexpr int16_t kPageDown = 34;
inline constexpr int16_t kEnd = 35;
inline constexpr int16_t kHome = 36;
inline constexpr int16_t kLeft = 37;
inline constexpr int16_t kUp = 38;
inline constexpr int16_t kRight = 39;
inline constexpr int16_t kDown = 40;
inline constexpr int16_t kA = 65;
}  // namespace vk

}  // namespace zt

#pragma GCC visibility pop
