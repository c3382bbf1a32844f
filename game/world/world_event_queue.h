// vessarine::world_event_queue: the world's events wait here until play dispatches
// them once a frame; then every listener hears every event, in posting order. Posting
// never calls a listener; an event posted while a dispatch runs waits for the next
// one. Listeners are added once at start-up and never removed. Main thread only.
#pragma once

#include "game/world/world_event.h"

#include <functional>
#include <vector>

namespace vessarine {

class world_event_queue {
public:
    using listener = std::function<void(const world_event&)>;

    void post(const world_event& event);
    // An event with only these three fields set.
    void post_kind(world_event_kind kind, std::uint32_t source, std::uint32_t subject);
    // An empty function is ignored. Not to be called from inside a listener.
    void listen(listener function);
    // Delivers what was queued; a call from inside a listener does nothing.
    void dispatch();
    // Drops every waiting event undelivered.
    void clear();

    const std::vector<world_event>& queued() const { return queued_; }
    std::size_t listener_count() const { return listeners_.size(); }
    bool dispatching() const { return dispatching_; }

private:
    std::vector<world_event> queued_; // in posting order
    std::vector<listener> listeners_; // in the order they were added
    bool dispatching_ = false;
    std::vector<world_event> pending_; // posted while a dispatch was running
    std::vector<world_event> batch_;   // the batch being delivered, kept for its capacity
};

} // namespace vessarine
