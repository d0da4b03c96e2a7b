// The script host's lexer and parser: any text is either a script (one statement per line) or a
// syntax error naming its line. Nothing else may come out of them: no crash, no other exception,
// no stack overflow on deep nesting.

#include <cstdint>
#include <string_view>

#include "platform/automation/AutomationError.h"
#include "tools/scripthost/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    try {
        (void)zt::script::parseScript(source);
    } catch (const zt::script::SyntaxError&) {
    } catch (const zt::AutomationError&) {
        // a literal out of range, refused by the conversions
    }
    return 0;
}
