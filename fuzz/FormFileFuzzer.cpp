// Form files: any bytes are read as a form file; a form that reads is written in each code page
// and read again, which must give the same form (compared by its UTF-8 form file) or a clear
// refusal of the writer. Anything but an automation error is a fault, and so is a written file
// that does not read back.

#include <cctype>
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
    std::fprintf(stderr, "form file fault: %s\n", what);
    std::fwrite(detail.data(), 1, detail.size(), stderr);  // (it may hold NUL characters)
    std::fprintf(stderr, "\n");
    std::abort();
}

std::unique_ptr<Form> read(std::string_view bytes) {
    FormReadOptions options;
    options.sourceName = u"fuzz";
    return readForm(bytes, options);
}

// The form written fresh in UTF-8: without the layout of the file it was read from, which a
// form keeps for writing in that file's code page.
std::string fresh(Form& form) {
    auto layout = form.fileLayout();
    form.setFileLayout(nullptr);
    std::string out;
    try {
        out = writeForm(form, {kCodePageUtf8});
    } catch (const AutomationError& e) {
        out = std::string("(refused: ") + e.what() + ")";
    }
    form.setFileLayout(layout);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerControlClass(u"ZtADOControls.ZtRowlane", [] { return ZtRowlane::create(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<Form> form;
    try {
        form = read(input);
    } catch (const AutomationError&) {
        return 0;
    }
    try {
        (void)writeForm(*form, {kCodePageUtf8});
    } catch (const AutomationError& e) {
        // A value a form file cannot hold is refused; UTF-8 holds every character, so a refusal
        // there must not be about a character.
        if (std::string(e.what()).find("cannot be written in code page") != std::string::npos)
            fault("UTF-8 refused a character", e.what());
        return 0;
    }
    for (int codePage : {kCodePageUtf8, 1250, 1251, 1252}) {
        std::string bytes;
        try {
            bytes = writeForm(*form, {codePage});
        } catch (const AutomationError&) {
            continue;  // a character the code page lacks
        }
        std::unique_ptr<Form> again;
        try {
            again = read(bytes);
        } catch (const AutomationError& e) {
            fault("a written form does not read back", std::string(e.what()) + "\n" + bytes);
        }
        const std::string first = fresh(*form);
        const std::string second = fresh(*again);
        if (first != second) fault("the form read back differs", first + "\n----\n" + second);
    }
    return 0;
}
