#pragma once
#pragma GCC visibility push(default)
// Event sources: an object keeps its sinks in connection order and delivers each event to every
// sink. A connection is an owning handle: destroying or resetting it disconnects, so whoever holds
// a reference to an event source and its connection stops hearing the events the moment it lets
// the reference go.
//
// Delivery: the sinks connected when the event is raised are called in connection order; a sink
// disconnected meanwhile is skipped. Arguments are passed by reference, so a sink may write back
// into an argument the event declares by reference. A sink's exception stops the delivery and
// reaches the raiser; callers at the boundary of a toolkit event loop must catch it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/automation/Object.h"

namespace zt {

struct Event {
    int32_t dispid;
    TextView name;
    Args& args;
};
using EventHandler = std::function<void(const Event&)>;

class EventConnection {
  public:
    EventConnection() = default;
    EventConnection(EventConnection&&) noexcept;
    EventConnection& operator=(EventConnection&&) noexcept;
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;
    ~EventConnection();

    void disconnect();
    bool connected() const;

  private:
    friend class EventSource;
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

class EventSource {
  public:
    EventSource();
    ~EventSource();
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    [[nodiscard]] EventConnection connect(EventHandler handler);
    void raise(int32_t dispid, TextView name, Args& args);
    void raise(int32_t dispid, TextView name, Args&& args = {}) { raise(dispid, name, args); }
    size_t sinkCount() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zt

#pragma GCC visibility pop
