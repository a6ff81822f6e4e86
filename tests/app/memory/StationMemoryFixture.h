#pragma once
// The station memory's rooms without the application, offscreen, in a session with the simulated
// radio: the client session holds the radio, the slices it reports and hears its reports (as the
// session controller has them: new notch filters, transverters...), and a host of the test's
// own gives a panadapter frequency for the TNF picks and keeps a record of what they asked of it
// and told the user.
#include "app/memory/TnfHost.h"
#include "app/memory/UserMemoryHost.h"
#include "attach/RadioObjects.h"
#include "objects/Slice.h"
#include "platform/ui/Alert.h"
#include "platform/ui/UserNotice.h"
#include "session/ClientSession.h"
#include "session/SessionRadioReports.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimLines.h"

#include "radio/SimSessionFixture.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vm::test {

class StationHost : public UserMemoryHost, public TnfHost, public UserNotice {
public:
    std::optional<double> mouseMHz;
    std::vector<std::string> told;

    Text radioCallsign() const override { return "N0CALL"; }
    Number rfPowerLevel() const override { return 42; }
    void setRfPowerLevel(Number level) override {
        told.push_back(fmt::format("rf power {}", level.value_or(-1)));
    }
    void showBandOfMemory(double presentMHz, double memoryMHz) override {
        told.push_back(fmt::format("band of {:g} on the pan of {:g}", memoryMHz, presentMHz));
    }
    std::optional<QPalette> windowAppearance() const override { return std::nullopt; }
    void show(const std::string& title, const std::string&) override {
        told.push_back("notification " + title);
    }
    std::optional<double> mouseMHzOfLastPanEntered() const override { return mouseMHz; }
};

// Answers every alert with the button of `index` and keeps what the alerts said.
class AlertAnswers {
public:
    explicit AlertAnswers(int index) {
        previous_ = Alert::setTestResponder([this, index](Alert& alert) {
            messages.push_back(alert.messageText());
            return index;
        });
    }
    ~AlertAnswers() { Alert::setTestResponder(previous_); }
    std::vector<std::string> messages;

private:
    Alert::TestResponder previous_;
};

class StationMemoryFixture : public SimSessionFixture {
protected:
    void SetUp() override {
        attach = attachRadioObjects;
        ASSERT_NO_FATAL_FAILURE(SimSessionFixture::SetUp());
        session->open(radio);
        radioReports_ = std::make_unique<SessionRadioReports>(session, radio);
        sliceCreated_ = radio->events().sliceCreated.subscribe(
            [this](const std::shared_ptr<Slice>& slice) { session->addSlice(slice); });
    }
    void TearDown() override {
        sliceCreated_.cancel();
        radioReports_.reset();
        SimSessionFixture::TearDown();
    }

    std::shared_ptr<Slice> addSlice(int number, const std::string& settings) {
        const std::size_t before = session->slices().size();
        EXPECT_TRUE(sim->sendStatus(sim::sliceStatus(number, "in_use=1 " + settings)));
        EXPECT_TRUE(waitFor([&] { return session->slices().size() > before; }));
        mainQueueBarrier();
        return session->slices().back();
    }

    // The commands starting with `prefix` the radio received from the `start`th on, once the
    // main queue, the slices' queues and the radio's have sent what they were asked.
    std::vector<std::string> commandsFrom(std::size_t start, const std::string& prefix) {
        std::vector<DispatchQueuePtr> queues{radio->radioRunQueue()};
        for (const auto& slice : session->slices()) {
            queues.push_back(slice->sliceRunQueue());
        }
        return commandsSince(*radio, *sim, start, prefix, queues);
    }
    std::size_t commandCount() {
        commandBarrier(*radio, *sim);
        return sim->commandTexts().size();
    }

    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();
    std::shared_ptr<StationHost> host = std::make_shared<StationHost>();

private:
    std::unique_ptr<SessionRadioReports> radioReports_;
    EventSubscription sliceCreated_;
};

}  // namespace vm::test
