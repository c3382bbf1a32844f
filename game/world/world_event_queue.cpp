/*
 * Delivers events in batches, with a separate vector taking whatever listeners post meanwhile. No
 * post can therefore grow the batch being walked, and a chain of events spreads over successive
 * dispatches instead of looping within one.
 */
#include "game/world/world_event_queue.h"

namespace vessarine {

void world_event_queue::post(const world_event& event) { (dispatching_ ? pending_ : queued_).push_back(event); }

void world_event_queue::post_kind(world_event_kind kind, std::uint32_t source, std::uint32_t subject)
{
    world_event event;
    event.kind = kind;
    event.source = source;
    event.subject = subject;
    post(event);
}

void world_event_queue::listen(listener function)
{
    if (function)
        listeners_.push_back(std::move(function));
}

void world_event_queue::dispatch()
{
    if (dispatching_ || queued_.empty())
        return;
    // The batch and the queue swap buffers, so a steady frame reuses both.
    batch_.clear();
    batch_.swap(queued_);
    dispatching_ = true;
    for (const world_event& event : batch_) {
        for (const listener& function : listeners_)
            function(event);
    }
    dispatching_ = false;
    // Posts went to pending_ during delivery, so queued_ is still empty here and posting order
    // holds.
    for (world_event& event : pending_)
        queued_.push_back(std::move(event));
    pending_.clear();
    batch_.clear();
}

void world_event_queue::clear()
{
    // batch_ is left alone because a listener may call this mid-dispatch; the rest of that batch
    // is still delivered.
    queued_.clear();
    pending_.clear();
}

} // namespace vessarine
