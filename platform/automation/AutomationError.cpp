/*
 * Builds the exception that raiseError throws, filling an omitted description from a fixed table
 * by number and composing the whole message during construction.
 */
#include "platform/automation/AutomationError.h"

#include "platform/automation/ErrorCodes.h"

namespace zt {

// Unlisted numbers still get a generic text, so the result is never empty and the constructor's
// fallback always leaves a description.
Text defaultErrorDescription(int32_t number) {
    switch (number) {
        case err::kInvalidCall:
            return u"Invalid procedure call or argument";
        case err::kOverflow:
            return u"Overflow";
        case err::kOutOfRange:
            return u"Subscript out of range";
        case err::kTypeMismatch:
            return u"Type mismatch";
        case err::kNoObject:
            return u"Object variable or With block variable not set";
        case err::kInvalidUseOfNull:
            return u"Invalid use of Null";
        case err::kInvalidPropertyValue:
            return u"Invalid property value";
        case err::kMemberNotFound:
            return u"Object doesn't support this property or method";
        case err::kWrongArgumentCount:
            return u"Wrong number of arguments or invalid property assignment";
        case err::kDuplicateKey:
            return u"This key is already associated with an element of this collection";
        case err::kCannotCreateObject:
            return u"ActiveX component can't create object";
        case err::kFileError:
            return u"Path/File access error";
        case err::kFieldNotFound:
            return u"Item cannot be found in the collection corresponding to the requested name "
                   u"or ordinal.";
        default:
            return u"Application-defined or object-defined error";
    }
}

AutomationError::AutomationError(int32_t number, Text source, Text description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
    // Tests the member, not the parameter, which has been moved from. This must come before what_
    // is composed so that the message carries the fallback text.
    if (description_.empty()) description_ = defaultErrorDescription(number_);
    // Composed once here so that what() can be noexcept and just return a pointer; number 13 with
    // source "Page" and no description gives "Page: Type mismatch (13)".
    what_ = toUtf8(source_) + ": " + toUtf8(description_) + " (" + std::to_string(number_) + ")";
}

void raiseError(int32_t number, Text source, Text description) {
    throw AutomationError(number, std::move(source), std::move(description));
}

}  // namespace zt
