/*
 * Delivers events through sinks that are owned jointly by the source's list and the connection
 * handle, so either side may go first. Disconnecting marks the sink inactive and drops its
 * handler; the dead entry stays in the list until the next connect prunes it. Raising walks a
 * snapshot of the list and checks each sink again just before calling it.
 */
#include "platform/automation/EventSource.h"

#include <algorithm>

namespace zt {

struct EventConnection::Sink {
    EventHandler handler;
    bool active = true;
};

struct EventSource::State {
    std::vector<std::shared_ptr<EventConnection::Sink>> sinks;
    void prune() {
        sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [](auto& s) { return !s->active; }),
                    sinks.end());
    }
};

EventConnection::EventConnection(EventConnection&& o) noexcept : sink_(std::move(o.sink_)) {}

EventConnection& EventConnection::operator=(EventConnection&& o) noexcept {
    if (this != &o) {
        disconnect();
        // The old connection has to be ended before this, or its sink would stay active in the
        // source with no handle left to stop it.
        sink_ = std::move(o.sink_);
    }
    return *this;
}

EventConnection::~EventConnection() { disconnect(); }

void EventConnection::disconnect() {
    if (sink_) {
        // A delivery in progress may still hold this sink in its snapshot, and the flag makes it
        // skip the call.
        sink_->active = false;
        sink_->handler = nullptr;
        sink_.reset();
    }
}

bool EventConnection::connected() const { return sink_ && sink_->active; }

EventSource::EventSource() : state_(std::make_shared<State>()) {}

EventSource::~EventSource() {
    // Handles may outlive the source; clearing the flag makes their connected() answer false.
    for (auto& s : state_->sinks) s->active = false;
}

EventConnection EventSource::connect(EventHandler handler) {
    state_->prune();
    auto sink = std::make_shared<EventConnection::Sink>();
    sink->handler = std::move(handler);
    state_->sinks.push_back(sink);
    EventConnection c;
    c.sink_ = std::move(sink);
    return c;
}

void EventSource::raise(int32_t dispid, TextView name, Args& args) {
    // A copy, so that sinks may connect and disconnect while the event is delivered; keep the
    // state alive too, in case a sink destroys the object that raises.
    auto state = state_;
    auto sinks = state->sinks;
    Event e{dispid, name, args};
    for (auto& s : sinks) {
        if (!s->active || !s->handler) continue;
        auto handler = s->handler;  // survives a disconnect from inside the handler
        handler(e);
    }
}

size_t EventSource::sinkCount() const {
    return static_cast<size_t>(std::count_if(state_->sinks.begin(), state_->sinks.end(),
                                             [](auto& s) { return s->active; }));
}

}  // namespace zt
