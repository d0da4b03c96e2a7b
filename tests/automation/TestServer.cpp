// A small in-process server for the registry tests: one class "ZtTest.Counter" with a value and
// an Increment method, and one class whose creation fails. Built as a loadable module.

#include "platform/automation/AppInfo.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/InprocServer.h"

namespace {

// The value belongs to each object, while the table is static and shared. The lambdas cast `self`
// back to Counter without a check, so the table must only be used with objects of this class.
class Counter : public zt::Object {
  public:
    int32_t value = 0;

    const zt::DispatchTable& dispatchTable() const override {
        static const zt::DispatchTable table(
            u"_Counter", {{u"Value", zt::kDispidValue, zt::InvokeKind::Get, false,
                           [](zt::Object& self, zt::Args&) -> zt::Variant {
                               return static_cast<Counter&>(self).value;
                           }},
                          {u"Increment", 1, zt::InvokeKind::Method, false,
                           [](zt::Object& self, zt::Args&) -> zt::Variant {
                               // Pre-increment makes the call return the new value: the first
                               // Increment on a fresh object gives 1.
                               return ++static_cast<Counter&>(self).value;
                           }}});
        return table;
    }
    zt::Text typeName() const override { return u"Counter"; }
    zt::Text progId() const override { return u"ZtTest.Counter"; }
};

zt::InprocServer& server();

zt::ObjectRef makeCounter(zt::InprocServer& s) { return s.make<Counter>(); }

// raiseError throws, so no return statement is needed and whoever asked for the object gets an
// error instead.
zt::ObjectRef failToMake(zt::InprocServer&) {
    zt::raiseError(zt::err::kInvalidCall, u"ZtTest.Broken", u"This class refuses to be created");
}

zt::InprocServer& server() {
    // Created on the first call and kept from then on, so later calls share one server and one
    // class list.
    static zt::InprocServer s(
        reinterpret_cast<const void*>(&makeCounter),
        {{u"ZtTest.Counter", "{6A1F0C2E-5B7D-4C11-9E0A-00000000C0DE}", makeCounter},
         {u"ZtTest.Broken", "{6A1F0C2E-5B7D-4C11-9E0A-0000000000BB}", failToMake}});
    return s;
}

const zt::AppInfoPublication kAppInfo(u"ZtTestServer",
                                      {u"Test server", u"ZtTest Server", 2, 0, 7, u"Nobody"});

}  // namespace

ZT_INPROC_SERVER_EXPORTS(server())
