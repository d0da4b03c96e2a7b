#pragma once
#pragma GCC visibility push(default)
// Text crosses into Qt without conversion: both are UTF-16 code units.

#include <QString>

#include "platform/automation/Text.h"

namespace zt {

inline QString toQString(TextView text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline Text fromQString(const QString& text) {
    return Text(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

}  // namespace zt

#pragma GCC visibility pop
