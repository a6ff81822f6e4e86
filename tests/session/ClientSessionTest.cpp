// The session announces each change of its life to its subscribers, in order, and a room that
// drops its subscription (also from within a handler) hears nothing more.
#include "display/Panafall.h"
#include "objects/Slice.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"
#include "support/QueueBarrier.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

using Strings = std::vector<std::string>;

// A room that writes down what it hears.
struct Listener {
    Strings heard;
    SessionSubscription subscription;

    explicit Listener(const ClientSession& session) {
        subscription = session.subscribe({
            .opened = [this](const auto&) { heard.push_back("opened"); },
            .closed = [this](const auto&) { heard.push_back("closed"); },
            .sliceAdded = [this](const auto& s) { heard.push_back(slice("added", *s)); },
            .sliceRemoved = [this](const auto& s) { heard.push_back(slice("removed", *s)); },
            .sliceMadeActive = [this](const auto& s) { heard.push_back(slice("active", *s)); },
            .panAdded = [this](const auto& p) { heard.push_back("pan added " + p->streamId()); },
            .panRemoved =
                [this](const auto& p) { heard.push_back("pan removed " + p->streamId()); },
        });
    }
    static std::string slice(const char* what, const Slice& s) {
        return fmt::format("slice {} {}", what, s.thisSliceNumber());
    }
};

std::vector<int> numbers(const ClientSession& session) {
    std::vector<int> out;
    for (const auto& s : session.slices()) {
        out.push_back(s->thisSliceNumber());
    }
    return out;
}

TEST(ClientSession, AnnouncesItsLifeInOrderAndListsSlicesByNumberAndPansByArrival) {
    ClientSession session;
    Listener room(session);
    session.open(Radio::createDetached(nullptr, {}, "velmoraSDR", 0));
    session.setConnectionState(kStateConnectedAsGui);
    EXPECT_TRUE(session.connectedAsGui());
    session.addSlice(Slice::create(nullptr, 2));
    session.addSlice(Slice::create(nullptr, 0));
    const auto replacing = Slice::create(nullptr, 2);
    session.addSlice(replacing);
    EXPECT_EQ(numbers(session), (std::vector<int>{0, 2}));
    EXPECT_EQ(session.slice(2), replacing);
    session.addPan(Panafall::create(nullptr, "0x40000001"));
    session.addPan(Panafall::create(nullptr, "0x40000000"));
    session.addPan(Panafall::create(nullptr, "0x40000001"));
    EXPECT_EQ(session.pans().front()->streamId(), "0x40000000");
    EXPECT_EQ(session.removeSlice(7), nullptr);
    EXPECT_EQ(session.removePan("0x40000009"), nullptr);
    EXPECT_NE(session.removeSlice(0), nullptr);

    // The ending session still answers while its rooms hear it closing, the last made first;
    // once they hear it closed, nothing of it is left.
    Strings order;
    std::size_t slicesWhenClosing = 0, slicesWhenClosed = 1;
    bool radioWhenClosing = false, radioWhenClosed = true;
    const auto first = session.subscribe({.closing = [&](const auto& radio) {
        order.push_back("first");
        slicesWhenClosing = session.slices().size();
        radioWhenClosing = session.radio() == radio;
    }});
    const auto last = session.subscribe({
        .closing = [&](const auto&) { order.push_back("last"); },
        .closed =
            [&](const auto&) {
                slicesWhenClosed = session.slices().size() + session.pans().size();
                radioWhenClosed = session.radio() != nullptr;
            },
    });
    const auto radio = session.close();
    EXPECT_NE(radio, nullptr);
    EXPECT_EQ(order, (Strings{"last", "first"}));
    EXPECT_EQ(slicesWhenClosing, 1u);
    EXPECT_TRUE(radioWhenClosing);
    EXPECT_EQ(slicesWhenClosed, 0u);
    EXPECT_FALSE(radioWhenClosed);
    EXPECT_FALSE(session.isOpen());
    EXPECT_TRUE(session.slices().empty());
    EXPECT_TRUE(session.pans().empty());
    EXPECT_EQ(room.heard, (Strings{"opened", "slice added 2", "slice added 0", "slice removed 2",
                                   "slice added 2", "pan added 0x40000001", "pan added 0x40000000",
                                   "pan removed 0x40000001", "pan added 0x40000001",
                                   "slice removed 0", "closed"}));
}

// The radio reports "active" on its own threads: the session announces it on the main queue, for
// a listed slice only; a slice added active is announced active at once.
TEST(ClientSession, AnnouncesASliceTheRadioReportsActiveOnTheMainQueue) {
    ClientSession session;
    Listener room(session);
    const auto a = Slice::create(nullptr, 0);
    const auto b = Slice::create(nullptr, 1);
    b->sliceActive.set(true);
    session.addSlice(a);
    session.addSlice(b);
    b->sliceActive.set(false);
    a->sliceActive.set(true);
    test::mainQueueBarrier();
    session.removeSlice(0);
    a->sliceActive.set(true);
    test::mainQueueBarrier();
    EXPECT_EQ(room.heard, (Strings{"slice added 0", "slice added 1", "slice active 1",
                                   "slice active 0", "slice removed 0"}));
}

TEST(ClientSession, ARoomThatDropsItsSubscriptionHearsNothingMoreEvenFromWithinAHandler) {
    ClientSession session;
    Strings heard;
    SessionSubscription first;
    first = session.subscribe({.sliceAdded = [&](const auto& s) {
        heard.push_back(fmt::format("first {}", s->thisSliceNumber()));
        first.cancel();
    }});
    Listener second(session);
    session.addSlice(Slice::create(nullptr, 0));
    second.subscription.cancel();
    session.addSlice(Slice::create(nullptr, 1));
    EXPECT_EQ(heard, Strings{"first 0"});
    EXPECT_EQ(second.heard, Strings{"slice added 0"});
}

}  // namespace
}  // namespace vm
