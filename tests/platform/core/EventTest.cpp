/*
 * Tests of Event: listeners without a queue are called inline on the emitting thread in the order
 * they subscribed, a listener given a queue hears each event later on that queue, and a dropped
 * subscription stops deliveries, even ones already queued, even when dropped from inside its own
 * handler or after the event is gone.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

TEST(Event, ListenersHearTheValuesInTheOrderTheySubscribedOnTheEmittingThread) {
    Event<std::string, int> event;
    std::vector<std::string> heard;
    std::thread::id thread;
    const EventSubscription first = event.subscribe([&](const std::string& text, int number) {
        heard.push_back("first " + text + std::to_string(number));
        thread = std::this_thread::get_id();
    });
    const EventSubscription second = event.subscribe([&](const std::string& text, int number) {
        heard.push_back("second " + text + std::to_string(number));
    });
    // The event is told on a thread of its own, so the checks below show that a listener given no
    // queue runs on that thread, not on the main one.
    std::thread emitter([&] { event.tell("a", 1); });
    const auto emitterId = emitter.get_id();
    emitter.join();
    EXPECT_EQ(heard, (std::vector<std::string>{"first a1", "second a1"}));
    EXPECT_EQ(thread, emitterId);
}

// A listener that gives a queue hears the event there; one whose subscription is dropped before
// the queued delivery runs never hears it.
TEST(Event, AQueuedDeliveryIsDroppedWithItsSubscription) {
    Event<> event;
    int calls = 0;
    EventSubscription heard = event.subscribe([&] { ++calls; }, DispatchQueue::main());
    event.tell();
    // Nothing has run yet: tell only queued the delivery on the main queue.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(runMainUntil([&] { return calls == 1; }));

    event.tell();
    heard.cancel();
    // A second cancel of the same subscription is expected to change nothing.
    heard.cancel();
    DispatchQueue::drainMain();
    // Still 1 after the main queue was drained: the second delivery was queued before the cancel
    // and was dropped with it.
    EXPECT_EQ(calls, 1);
}

TEST(Event, AHandlerMayDropItsOwnSubscriptionAndOneMayOutliveTheEvent) {
    auto event = std::make_unique<Event<int>>();
    std::vector<int> heard;
    EventSubscription once;
    once = event->subscribe([&](int value) {
        heard.push_back(value);
        // Replacing the subscription with an empty one from inside the handler drops it during
        // tell(1); kept still hears 1 in that same tell, so the order is 1, -1, then only -2.
        once = EventSubscription();
    });
    EventSubscription kept = event->subscribe([&](int value) { heard.push_back(-value); });
    event->tell(1);
    event->tell(2);
    EXPECT_EQ(heard, (std::vector<int>{1, -1, -2}));
    event.reset();
    kept.cancel();  // its event is gone: nothing to do
}

}  // namespace
}  // namespace vm
