#pragma once
#pragma GCC visibility push(default)
// Error numbers raised by the platform and the controls, one place for all. The platform follows
// the automation run time's customary numbers; the controls' own numbers are listed at the end.

#include <cstdint>

namespace zt::err {

// An argument out of its domain, an absent key in a keyed collection, an operation that the
// object's current state does not allow (a field append after Open, a forward-only MoveFirst).
inline constexpr int32_t kInvalidCall = 5;
// A number too large or too small for its target type (whole numbers, dates).
inline constexpr int32_t kOverflow = 6;
// A 1-based position outside a collection.
inline constexpr int32_t kOutOfRange = 9;
// A value of the wrong kind: a text that is no number where a number is needed, an object that is
// not of the expected class.
inline constexpr int32_t kTypeMismatch = 13;
// A member called on nothing (an object reference that is not set, a handle whose row is gone).
inline constexpr int32_t kNoObject = 91;
// A null where a plain value is needed.
inline constexpr int32_t kInvalidUseOfNull = 94;
// A property value the object refuses (an unknown picture key, a bad enumeration value).
inline constexpr int32_t kInvalidPropertyValue = 380;
// An index of an indexed property outside its list (a combo box's List(i) or ItemData(i)).
inline constexpr int32_t kInvalidArrayIndex = 381;
// A late-bound call to a member or kind the object does not have.
inline constexpr int32_t kMemberNotFound = 438;
// A late-bound call with the wrong number of arguments.
inline constexpr int32_t kWrongArgumentCount = 450;
// A key that a keyed collection already holds.
inline constexpr int32_t kDuplicateKey = 457;
// A class that cannot be created: unregistered identifier, library that does not load.
inline constexpr int32_t kCannotCreateObject = 429;
// A part of the platform that cannot start (the text collation when ICU's data is missing).
inline constexpr int32_t kInternalError = 51;
// A file that cannot be opened, read or parsed.
inline constexpr int32_t kFileError = 75;
// Record source and provider failures (SQL errors, busy database, unknown field in a sort).
inline constexpr int32_t kProviderError = 3001;
// A field name or position that the record source does not hold.
inline constexpr int32_t kFieldNotFound = 3265;

// The control: a record source assigned while no destination list view is bound.
inline constexpr int32_t kDstListViewNotSet = static_cast<int32_t>(0x8004000A);
// The selection collection: no list view bound, and a list view that is not multi-select.
inline constexpr int32_t kNoListView = 84848;
inline constexpr int32_t kNotMultiSelect = 84849;

}  // namespace zt::err

#pragma GCC visibility pop
