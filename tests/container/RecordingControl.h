#pragma once
// A hosted control for the container's tests: it writes every life-cycle call into a shared log
// ("Name:call"), reads and writes two properties, and can be told to fail in one call.

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/ErrorCodes.h"
#include "platform/container/ControlSite.h"
#include "platform/container/HostedControl.h"
#include "platform/container/PropertyBag.h"

namespace zt::test {

using CallLog = std::vector<std::string>;

class RecordingControl : public Object, public HostedControl {
  public:
    explicit RecordingControl(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

    // Properties: "Title" (default "untitled") and "Count" (default 0).
    Text title = u"?";
    int32_t count = -1;
    std::string failIn;  // the call that throws ("init", "read", "write", "terminate")
    ControlSite* site = nullptr;
    bool sawRunTime = false;

    void setTitle(Text t) {
        title = std::move(t);
        if (site) site->propertyChanged(u"Title");
    }

    void siteChanged(ControlSite* s) override {
        if (s) name_ = toUtf8(s->name());
        site = s;
        note(s ? "site" : "unsited");
    }
    void initProperties() override {
        note("init");
        maybeFail("init");
        title = u"untitled";
        count = 0;
    }
    void readProperties(const PropertyBag& bag) override {
        note("read");
        sawRunTime = site && site->ambientUserMode();
        maybeFail("read");
        title = bag.readText(u"Title", u"untitled");
        count = bag.readInt32(u"Count", 0);
    }
    void writeProperties(PropertyBag& bag) override {
        note("write");
        maybeFail("write");
        bag.write(u"Title", title, Text(u"untitled"));
        bag.write(u"Count", count, int32_t{0});
    }
    void resize() override { note("resize"); }
    void terminate() override {
        note("terminate");
        maybeFail("terminate");
    }

    const DispatchTable& dispatchTable() const override {
        static const DispatchTable table(u"_Recording", {});
        return table;
    }
    Text typeName() const override { return u"Recording"; }
    Text progId() const override { return u"Test.Recording"; }

  private:
    void note(const char* call) { log_->push_back(name_ + ":" + call); }
    void maybeFail(const char* call) {
        if (failIn == call)
            raiseError(err::kInvalidCall, u"Test.Recording", u"asked to fail in " + fromUtf8(call));
    }
    std::shared_ptr<CallLog> log_;
    std::string name_ = "?";
};

}  // namespace zt::test
