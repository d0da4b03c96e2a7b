// The number and date text readers and the date formatter. Every call either gives a value or
// raises an automation error; a date that reads gives a plain text that reads back as the same
// instant, and formatting any date with any pattern never fails for a date in range.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"

using namespace zt;

namespace {

[[noreturn]] void fault(const char* what, TextView text) {
    std::fprintf(stderr, "text reader fault: %s: \"%s\"\n", what, toUtf8(text).c_str());
    std::abort();
}

Text textOf(FuzzedDataProvider& in, size_t maxUnits) {
    Text t;
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, maxUnits);
    for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
        // Mostly the characters dates, numbers and patterns are made of, sometimes any unit.
        static const char16_t kCommon[] = u"0123456789-+.,:/ eEdmyhnsqwAMPampT#\"'\\";
        if (in.ConsumeBool())
            t.push_back(kCommon[in.ConsumeIntegralInRange<size_t>(0, std::size(kCommon) - 2)]);
        else
            t.push_back(in.ConsumeIntegral<char16_t>());
    }
    return t;
}

template <class F>
void tolerate(F&& f) {
    try {
        f();
    } catch (const AutomationError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Text text = textOf(in, 64);
    const Variant v(text);

    const auto number = parseNumber(text);
    if (number.has_value() != readsAsNumber(v))
        fault("parseNumber and readsAsNumber disagree", text);
    tolerate([&] { (void)toInt32(v); });
    tolerate([&] { (void)toInt64(v); });
    tolerate([&] { (void)toBool(v); });
    tolerate([&] {
        const double d = toDouble(v);
        if (!std::isfinite(d)) fault("toDouble gave no finite number", text);
        // The plain text of a double reads back as a number.
        const Text plain = plainText(d);
        if (!parseNumber(plain)) fault("the plain text of a double does not read", plain);
    });

    if (const auto date = parseDate(text)) {
        const Text plain = plainText(*date);
        const auto back = parseDate(plain);
        if (!back || !sameInstant(*back, *date))
            fault("a date's plain text does not read back", text);
    }
    tolerate([&] { (void)toDate(v); });

    // Any pattern, any date: in range it formats, out of range it is a clear error.
    const Text pattern = textOf(in, 48);
    const double serial = in.ConsumeBool()
                              ? in.ConsumeFloatingPointInRange<double>(-657434.0, 2958465.99)
                              : in.ConsumeFloatingPoint<double>();
    const auto fdw = static_cast<FirstDayOfWeek>(in.ConsumeIntegralInRange<int>(0, 7));
    const auto fwy = static_cast<FirstWeekOfYear>(in.ConsumeIntegralInRange<int>(0, 3));
    tolerate([&] { (void)formatDate(Date{serial}, pattern, fdw, fwy); });
    tolerate([&] { (void)formatDateValue(v, pattern, fdw, fwy); });
    return 0;
}
