#pragma once
// A sink that records every event of the objects it watches, in the order they arrive, as
// "Name" or "Name(arg, ...)" with the arguments' plain texts (prefixed "who." when given).

#include <string>
#include <vector>

#include "platform/automation/Conversions.h"
#include "platform/automation/EventSource.h"

namespace zt::test {

struct EventLog {
    std::vector<std::string> lines;
    std::vector<EventConnection> connections;

    void watch(Object& source, std::string who = {}) {
        connections.push_back(source.events()->connect([this, who](const Event& e) {
            std::string line = who.empty() ? std::string() : who + ".";
            line += toUtf8(Text(e.name));
            if (!e.args.empty()) {
                line += "(";
                for (size_t i = 0; i < e.args.size(); ++i)
                    line += (i ? ", " : "") + toUtf8(plainText(e.args[i]));
                line += ")";
            }
            lines.push_back(line);
        }));
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

}  // namespace zt::test
