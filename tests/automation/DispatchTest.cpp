/*
 * Checks how calls, errors and events travel through the automation layer, with a small published
 * class as the subject. A call names a member by number or text, the table picks the entry whose
 * kind fits, and its lambda converts the arguments and calls a typed method. Arguments and event
 * values live in an Args list that callees and handlers write into, which is how results come back
 * by reference. The later tests use EventSource to pin down delivery order, disconnection during
 * delivery, failing sinks and connections that outlive their source.
 */
#include <gtest/gtest.h>

#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/automation/EventSource.h"

using namespace zt;

namespace {

// Returns the caught error by value, so a test can check its number, source and description after
// the catch block has ended. A call that succeeds yields number 0 and does not fail the test by
// itself; the caller's comparison has to do that. Exceptions of other types pass through.
template <class F>
AutomationError errorOf(F&& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return e;
    }
    return AutomationError(0, u"", u"no error");
}

// A published class with a read/write property, a method with a by-reference argument, a hidden
// member and one event; the typed members are what the table maps onto.
class Gauge : public Object {
  public:
    int32_t level() const { return level_; }
    void setLevel(int32_t v) {
        if (v < 0) raise(err::kInvalidPropertyValue);
        level_ = v;
    }
    // Adds to the level and writes the new level back into `total`.
    void addTo(int32_t amount, Variant& total) {
        // Going through setLevel keeps the negative check, and a refused sum throws before `total`
        // is touched.
        setLevel(level_ + amount);
        total = level_;
    }
    void fireChanged(bool& cancel) {
        // The list holds copies, so a sink's change to a[1] reaches `cancel` only through the
        // assignment after the raise; if a sink throws, `cancel` keeps its old value.
        Args a{Variant(level_), Variant(cancel)};
        events_.raise(7, u"Changed", a);
        cancel = toBool(a[1]);
    }

    const DispatchTable& dispatchTable() const override {
        // Built once and shared by all gauges, which is why each lambda gets the object as a
        // parameter instead of capturing it.
        static const DispatchTable table(
            u"_Gauge", {{u"Level", kDispidValue, InvokeKind::Get, false,
                         [](Object& s, Args& a) -> Variant {
                             requireArgs(a, 0, 0, u"Level");
                             return static_cast<Gauge&>(s).level();
                         }},
                        {u"Level", kDispidValue, InvokeKind::Let, false,
                         [](Object& s, Args& a) -> Variant {
                             requireArgs(a, 1, 1, u"Level");
                             // The conversion lets a caller assign text: "12" becomes 12 here.
                             static_cast<Gauge&>(s).setLevel(toInt32(a.back()));
                             return {};
                         }},
                        {u"AddTo", 0x60030001, InvokeKind::Method, false,
                         [](Object& s, Args& a) -> Variant {
                             requireArgs(a, 2, 2, u"AddTo");
                             // a[1] is passed as a reference into the caller's list, so the new
                             // level lands there without a return value.
                             static_cast<Gauge&>(s).addTo(toInt32(a[0]), a[1]);
                             return {};
                         }},
                        {u"Secret", 99, InvokeKind::Method, true, [](Object&, Args&) -> Variant {
                             return Variant(u"hidden but callable");
                         }}});
        return table;
    }
    Text typeName() const override { return u"Gauge"; }
    Text progId() const override { return u"ZtTest.Gauge"; }
    EventSource* events() override { return &events_; }

  private:
    int32_t level_ = 0;
    EventSource events_;
};

}  // namespace

TEST(Dispatch, SameMemberByIdentifierAndByName) {
    auto g = std::make_shared<Gauge>();
    Args let{Variant(u"12")};
    g->invoke(kDispidValue, InvokeKind::Let, let);
    EXPECT_EQ(g->level(), 12);
    Args none;
    EXPECT_EQ(g->invoke(kDispidValue, InvokeKind::Get, none), Variant(12));
    EXPECT_EQ(g->invoke(u"level", InvokeKind::Get), Variant(12));  // names without regard to case
    Args add{Variant(3), Variant()};
    g->invoke(0x60030001, InvokeKind::Method, add);
    EXPECT_EQ(add[1], Variant(15));  // written back by reference
    Args add2{Variant(1), Variant()};
    // The two kinds are combined for a caller that cannot tell a method from a property read; the
    // method entry still matches.
    g->invoke(u"ADDTO", InvokeKind::Method | InvokeKind::Get, add2);
    EXPECT_EQ(add2[1], Variant(16));
    EXPECT_EQ(g->invoke(u"Secret", InvokeKind::Method).text(), u"hidden but callable");
    EXPECT_EQ(g->dispatchTable().dispidOf(u"addto"), 0x60030001);
    EXPECT_TRUE(g->dispatchTable().find(99, InvokeKind::Method)->hidden);
}

TEST(Dispatch, RefusalsAreClearAutomationErrors) {
    auto g = std::make_shared<Gauge>();
    struct Row {
        const char* name;
        std::function<void()> call;
        int32_t number;
        Text mentions;
    };
    const Row rows[] = {
        {"unknown identifier",
         [&] {
             Args a;
             g->invoke(12345, InvokeKind::Method, a);
         },
         err::kMemberNotFound, u"12345"},
        {"unknown name", [&] { g->invoke(u"Levle", InvokeKind::Get); }, err::kMemberNotFound,
         u"Levle"},
        {"set on a let property",
         [&] {
             Args a{Variant(1)};
             g->invoke(kDispidValue, InvokeKind::Set, a);
         },
         err::kMemberNotFound, u"set"},
        {"method called as a property",
         [&] {
             Args a{Variant(1), Variant()};
             g->invoke(u"AddTo", InvokeKind::Get, a);
         },
         err::kMemberNotFound, u"AddTo"},
        {"wrong argument count", [&] { g->invoke(u"AddTo", InvokeKind::Method, Args{Variant(1)}); },
         err::kWrongArgumentCount, u"AddTo"},
        {"wrong argument kind",
         [&] {
             Args a{Variant(u"x")};
             g->invoke(kDispidValue, InvokeKind::Let, a);
         },
         err::kTypeMismatch, u""},
        {"the member's own refusal",
         [&] {
             // -1 is a valid integer, so unlike the text above it gets past the conversion and
             // fails inside setLevel.
             Args a{Variant(-1)};
             g->invoke(kDispidValue, InvokeKind::Let, a);
         },
         err::kInvalidPropertyValue, u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AutomationError e = errorOf(row.call);
        EXPECT_EQ(e.number(), row.number);
        EXPECT_NE(e.description().find(row.mentions), Text::npos) << e.what();
    }
    EXPECT_EQ(errorOf([&] { g->invoke(u"Nope", InvokeKind::Method); }).source(), u"ZtTest.Gauge");
    // None of the refused calls may have changed the level, including the two that reached the Let
    // entry.
    EXPECT_EQ(g->level(), 0);
}

TEST(Events, EverySinkInConnectionOrderWithArgumentsByReference) {
    auto g = std::make_shared<Gauge>();
    std::vector<std::string> log;
    EventConnection first = g->events()->connect([&](const Event& e) {
        log.push_back("first " + toUtf8(e.name) + " " + toUtf8(plainText(e.args[0])));
        e.args[1] = true;  // cancel, by reference
    });
    EventConnection second = g->events()->connect([&](const Event& e) {
        log.push_back("second sees cancel=" + toUtf8(plainText(e.args[1])));
    });
    bool cancel = false;
    g->fireChanged(cancel);
    EXPECT_EQ(log, (std::vector<std::string>{"first Changed 0", "second sees cancel=True"}));
    EXPECT_TRUE(cancel);
}

TEST(Events, DisconnectingInsideAHandler) {
    EventSource source;
    std::vector<int> calls;
    EventConnection b;
    // The handler captures `a` and `b` by reference and uses them only when an event is raised, by
    // which time both have been assigned.
    EventConnection a = source.connect([&](const Event&) {
        calls.push_back(1);
        b.disconnect();  // a later sink, not yet reached
        a.disconnect();  // itself, while running
    });
    b = source.connect([&](const Event&) { calls.push_back(2); });
    EventConnection c;
    EventConnection d = source.connect([&](const Event&) {
        calls.push_back(3);
        // A sink connected during delivery hears the next event, not this one.
        c = source.connect([&](const Event&) { calls.push_back(4); });
    });
    source.raise(1, u"Tick");
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_FALSE(a.connected());
    EXPECT_FALSE(b.connected());
    d.disconnect();
    calls.clear();
    source.raise(1, u"Tick");
    EXPECT_EQ(calls, (std::vector<int>{4}));
    // a, b and d are gone, which leaves only the sink that c connected during the first event.
    EXPECT_EQ(source.sinkCount(), 1u);
}

TEST(Events, ASinkFailureReachesTheRaiserAndStopsDelivery) {
    EventSource source;
    int later = 0;
    EventConnection a =
        source.connect([](const Event&) { raiseError(err::kInvalidCall, u"Sink"); });
    EventConnection b = source.connect([&](const Event&) { ++later; });
    // The exception passes out of raise, so the sink connected second is not called.
    EXPECT_THROW(source.raise(1, u"Tick"), AutomationError);
    EXPECT_EQ(later, 0);
}

TEST(Events, ConnectionOutlivingItsSourceIsHarmless) {
    EventConnection c;
    {
        EventSource source;
        c = source.connect([](const Event&) {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.connected());
    // Disconnecting after the source is gone has to do nothing.
    c.disconnect();
}
