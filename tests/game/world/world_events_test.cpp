/*
 * Checks a queue that separates posting an event from hearing it. Posting only stores; dispatch
 * takes the stored batch and passes each event to the listeners in the order they were added.
 * Events posted by a listener stay behind for the next dispatch, so a batch cannot grow while it
 * is delivered.
 */
#include "game/world/world_event_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vessarine::world_event;
using vessarine::world_event_kind;
using vessarine::world_event_queue;

TEST(world_events, kind_names)
{
    // The position in this array is the numeric value of the kind, so the order has to follow the
    // enumeration.
    const char* names[] = {"spawned", "despawned", "cast started", "cast finished", "cast cancelled",
                           "damaged", "healed",    "died",         "item dropped",  "item taken"};
    for (int value = 0; value < 10; ++value) {
        EXPECT_STREQ(vessarine::world_event_kind_name(static_cast<world_event_kind>(value)), names[value]);
    }
    // One past the last name and one below the first: both ends of the lookup need their bound.
    EXPECT_STREQ(vessarine::world_event_kind_name(static_cast<world_event_kind>(10)), "unknown");
    EXPECT_STREQ(vessarine::world_event_kind_name(static_cast<world_event_kind>(-1)), "unknown");
}

TEST(world_events, every_listener_hears_each_event_before_the_next)
{
    world_event_queue queue;
    std::vector<std::string> heard;
    queue.listen([&](const world_event& e) { heard.push_back("a" + std::to_string(e.subject)); });
    queue.listen({});
    EXPECT_EQ(queue.listener_count(), 1u) << "an empty function is not a listener";
    queue.listen([&](const world_event& e) { heard.push_back("b" + std::to_string(e.subject)); });

    queue.post_kind(world_event_kind::damaged, 7, 1);
    world_event full;
    full.kind = world_event_kind::item_dropped;
    full.subject = 2;
    full.item = "apple";
    full.count = 3;
    // Too large for 32 bits, so the field has to be wider to hold it.
    full.coins = 5'000'000'000;
    queue.post(full);
    EXPECT_TRUE(heard.empty()) << "posting calls no listener";
    queue.dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
    EXPECT_TRUE(queue.queued().empty());

    heard.clear();
    queue.dispatch();
    EXPECT_TRUE(heard.empty()) << "a batch is delivered once";
}

TEST(world_events, events_posted_while_dispatching_wait_for_the_next_dispatch)
{
    world_event_queue queue;
    std::vector<std::uint32_t> heard;
    int nested_dispatches = 0;
    queue.listen([&](const world_event& e) {
        heard.push_back(e.subject);
        // Only subject 1 posts more, so the follow-up events 10 and 11 start no endless chain. If
        // the nested dispatch did deliver, they would be heard before 2.
        if (e.subject == 1) {
            queue.post_kind(world_event_kind::died, 0, 10);
            queue.post_kind(world_event_kind::died, 0, 11);
            queue.dispatch(); // does nothing from inside a listener
            ++nested_dispatches;
        }
    });
    queue.post_kind(world_event_kind::damaged, 0, 1);
    queue.post_kind(world_event_kind::damaged, 0, 2);
    queue.dispatch();
    EXPECT_EQ(nested_dispatches, 1);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{1, 2})) << "events from listeners are not in this batch";
    ASSERT_EQ(queue.queued().size(), 2u);

    // Posted after 10 and 11, which are still waiting, so it joins the queue behind them.
    queue.post_kind(world_event_kind::healed, 0, 3);
    heard.clear();
    queue.dispatch();
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{10, 11, 3})) << "held events come first, in order";
}

TEST(world_events, clear_and_no_listeners)
{
    world_event_queue queue;
    // Dispatched before any listener exists. The listener added later must not hear it, so the
    // final count of 0 covers this event as well as the cleared one.
    queue.post_kind(world_event_kind::spawned, 0, 1);
    queue.dispatch();
    EXPECT_TRUE(queue.queued().empty()) << "with no listeners the batch is dropped";
    int calls = 0;
    queue.listen([&](const world_event&) { ++calls; });
    queue.post_kind(world_event_kind::spawned, 0, 1);
    queue.clear();
    queue.dispatch();
    EXPECT_EQ(calls, 0);
}

} // namespace
