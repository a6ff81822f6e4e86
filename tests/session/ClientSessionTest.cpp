// The session announces each change of its life to its subscribers, in order, and a room that
// drops its subscription (also from within a handler) hears nothing more.
#include "display/Panafall.h"
#include "objects/Slice.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Radio.h"
#include "radio/RadioEvents.h"
#include "radio/RadioInstance.h"
#include "radio/TNF.h"
#include "radio/Xvtr.h"
#include "session/ClientSession.h"
#include "session/SessionRadioReports.h"
#include "support/QueueBarrier.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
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

// The radio's answers to profile loads and saves, its transverter lines, new notch filters, GUI
// client changes and ping answers reach the rooms while the session lists the radio's reports;
// another session's do not.
TEST(ClientSession, TellsTheOpenRadiosProfileAnswersAndTransvertersTyped) {
    auto session = std::make_shared<ClientSession>();
    Strings heard;
    const SessionSubscription subscription = session->subscribe({
        .profileAnswered =
            [&](const auto& answer) {
                heard.push_back(fmt::format("profile {} {} {}", int(answer->kind),
                                            answer->saved ? "saved" : "loaded", answer->result));
            },
        .xvtrAdded = [&](const auto& x) { heard.push_back("xvtr added " + x->key.value_or("")); },
        .xvtrRemoved =
            [&](const auto& x) { heard.push_back("xvtr removed " + x->key.value_or("")); },
        .tnfCreated = [&](const auto& tnf) { heard.push_back(fmt::format("tnf {}", tnf->tnf_id)); },
        .guiClientsChanged = [&](const auto&) { heard.push_back("clients"); },
        .pingAnswered = [&](const auto&) { heard.push_back("ping"); },
    });
    const auto radio =
        Radio::createDetached(std::make_shared<RadioInstance>(), {}, "velmoraSDR", 0);
    const auto other =
        Radio::createDetached(std::make_shared<RadioInstance>(), {}, "velmoraSDR", 0);
    session->open(radio);
    const SessionRadioReports reports(session, radio);
    const SessionRadioReports otherReports(session, other);
    const auto xvtr = [](const char* key, int inUse) {
        auto record = std::make_shared<Xvtr>();
        record->key = key;
        record->in_use = inUse;
        return record;
    };
    auto tnf = std::make_shared<TNF>();
    tnf->tnf_id = 3;
    RadioEvents& events = radio->events();
    events.profileAnswered.tell({ProfileKind::mic, true, 0x50001000});
    other->events().profileAnswered.tell({ProfileKind::global, false, 0});
    other->events().pingAnswered.tell();
    events.profileAnswered.tell({ProfileKind::transmit, false, 0});
    events.xvtrReported.tell(xvtr("0", 1));
    events.xvtrReported.tell(xvtr("0", 0));
    events.tnfCreated.tell(tnf);
    events.guiClientsChanged.tell();
    events.pingAnswered.tell();
    test::mainQueueBarrier();
    EXPECT_EQ(heard, (Strings{"profile 2 saved 1342181376", "profile 1 loaded 0", "xvtr added 0",
                              "xvtr removed 0", "tnf 3", "clients", "ping"}));
    session->close();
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

// A room may outlive the session it subscribed to: dropping its subscription then does nothing.
TEST(ClientSession, ASubscriptionOutlivesItsSession) {
    auto session = std::make_unique<ClientSession>();
    auto room = std::make_unique<Listener>(*session);
    SessionSubscription moved = std::move(room->subscription);
    session.reset();
    moved.cancel();
    room.reset();
    SUCCEED();
}

// A room made by a handler subscribes there: it hears the next event, not the one under way, and
// the listeners after the handler still hear it however many subscribe meanwhile.
TEST(ClientSession, ASubscriptionMadeWithinAHandlerHearsTheNextEvent) {
    ClientSession session;
    std::vector<std::unique_ptr<Listener>> made;
    const auto maker = session.subscribe({.sliceAdded = [&](const auto&) {
        for (int n = 0; n < 16; ++n) {
            made.push_back(std::make_unique<Listener>(session));
        }
    }});
    Listener after(session);
    session.addSlice(Slice::create(nullptr, 0));
    ASSERT_EQ(made.size(), 16u);
    EXPECT_TRUE(made.front()->heard.empty());
    EXPECT_EQ(after.heard, Strings{"slice added 0"});
    session.removeSlice(0);
    EXPECT_EQ(made.front()->heard, Strings{"slice removed 0"});
    EXPECT_EQ(made.back()->heard, Strings{"slice removed 0"});
}

// A handler that changes the session announces within an announcement: every room hears the
// nested event at once, and a room that drops its subscription in the nested one neither hears
// more nor takes another room's place in the outer one.
TEST(ClientSession, AnAnnouncementNestedInAHandlerReachesEveryRoom) {
    ClientSession session;
    session.addSlice(Slice::create(nullptr, 1));
    Strings order;
    const auto first = session.subscribe({
        .sliceAdded =
            [&](const auto& s) {
                order.push_back(Listener::slice("first added", *s));
                if (s->thisSliceNumber() == 0) {
                    session.removeSlice(1);
                }
            },
        .sliceRemoved =
            [&](const auto& s) { order.push_back(Listener::slice("first removed", *s)); },
    });
    SessionSubscription second;
    second = session.subscribe({
        .sliceAdded = [&](const auto& s) { order.push_back(Listener::slice("second added", *s)); },
        .sliceRemoved =
            [&](const auto& s) {
                order.push_back(Listener::slice("second removed", *s));
                second.cancel();
            },
    });
    Listener third(session);
    session.addSlice(Slice::create(nullptr, 0));
    EXPECT_EQ(order,
              (Strings{"slice first added 0", "slice first removed 1", "slice second removed 1"}));
    EXPECT_EQ(third.heard, (Strings{"slice removed 1", "slice added 0"}));
    EXPECT_EQ(numbers(session), std::vector<int>{0});
}

#ifndef NDEBUG
// Rooms live on the main thread: a debug build stops a subscription or an announcement made on
// any other.
TEST(ClientSessionDeathTest, SubscribingOrAnnouncingOffTheMainThreadStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClientSession session;
    const auto offMain = [](const std::function<void()>& act) { std::thread(act).join(); };
    EXPECT_DEATH(offMain([&] { (void)session.subscribe({}); }), "main thread");
    EXPECT_DEATH(offMain([&] { session.addSlice(Slice::create(nullptr, 0)); }), "main thread");
}
#endif

}  // namespace
}  // namespace vm
