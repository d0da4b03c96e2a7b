// Form files: any bytes are read as a form file; a form that reads is written in each code page
// and read again, which must give the same form (compared by its UTF-8 form file) or a clear
// refusal of the writer. Anything but an automation error is a fault, and so is a written file
// that does not read back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "controls/ZtRowlane.h"
#include "platform/container/ControlFactory.h"
#include "platform/container/FormFile.h"

using namespace zt;

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "form file fault: %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::unique_ptr<Form> read(std::string_view bytes) {
    FormReadOptions options;
    options.sourceName = u"fuzz";
    return readForm(bytes, options);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerControlClass(u"ZtADOControls.ZtRowlane", [] { return ZtRowlane::create(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<Form> form;
    try {
        form = read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const AutomationError&) {
        return 0;
    }
    std::string canonical;
    try {
        canonical = writeForm(*form, {kCodePageUtf8});
    } catch (const AutomationError&) {
        return 0;  // a value a form file cannot hold, refused with an error
    }
    for (int codePage : {kCodePageUtf8, 1250, 1251, 1252}) {
        std::string bytes;
        try {
            bytes = writeForm(*form, {codePage});
        } catch (const AutomationError& e) {
            if (codePage == kCodePageUtf8) fault("UTF-8 refused what it wrote before", e.what());
            continue;  // a character the code page lacks
        }
        std::unique_ptr<Form> again;
        try {
            again = read(bytes);
        } catch (const AutomationError& e) {
            fault("a written form does not read back", std::string(e.what()) + "\n" + bytes);
        }
        std::string second;
        try {
            second = writeForm(*again, {kCodePageUtf8});
        } catch (const AutomationError& e) {
            fault("a form read back cannot be written", e.what());
        }
        if (second != canonical)
            fault("the form read back differs", canonical + "\n----\n" + second);
    }
    return 0;
}
