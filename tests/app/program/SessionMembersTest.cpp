// The controller's lookups over this client's panadapters and slices (by stream id, by slice, the
// panadapter on screen, the band name), the heads-up title as panadapters come and go, and the
// status parser's test lines handed to a session.
#include "ObserverFixture.h"

#include "app/control/TestParser.h"
#include "app/shell/ReleaseVersion.h"
#include "app/windows/HudWindow.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "lookups/PanLookups.h"
#include "objects/Meter.h"
#include "platform/ui/CheckBox.h"
#include "radio/Amplifier.h"
#include "radio/USBCable.h"
#include "session/SessionController.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

class SessionMembers : public test::ObserverFixture {
protected:
    void SetUp() override {
        ObserverFixture::SetUp();
        openRadio();
    }
    // A panadapter of this client, reported on a band and bound as the radio's notice binds it.
    std::shared_ptr<Panafall> reported(const char* streamId, float center) {
        auto pan = Panafall::create(link, streamId);
        pan->band.store("20");
        pan->center.store(center);
        pan->bandwidth.store(0.2f);
        controller->rooms().sessionController->panafallCreatedNotification(
            {"PanafallCreated", pan, {}});
        return pan;
    }
    void setDebug(bool on) {
        auto& box = prefsControl<CheckBox>("debug_enabled");
        box.setChecked(on);
        ASSERT_EQ(controller->rooms().prefsWindow->radioPage().debugEnabled(), on);
    }
};

TEST_F(SessionMembers, StreamIdsSlicesAndPanadapterViewsFindTheirPanadapter) {
    const ClientSession& session = *controller->rooms().session;
    // The lookups' debug lines follow the Radio tab's debug box, as the program's callers read it.
    const auto debugOn = [&] {
        return controller->rooms().prefsWindow->radioPage().debugEnabled();
    };
    const auto twenty = reported("0x40000000", 14.1f);
    const auto forty = reported("0x40000001", 7.1f);
    const auto fifteen = reported("0x40000005", 21.2f);  // the third: in the third window

    setDebug(true);
    const struct {
        const char* streamId;
        std::shared_ptr<Panafall> pan;
        const char* band;
        const char* line;  // the debug line; none for an empty id
    } cases[] = {
        {"0x40000000", twenty, "20M", "streamIdToPan for 0x40000000 found"},
        {"0x40000001", forty, "40M", "streamIdToPan for 0x40000001 found"},
        {"0x40000005", fifteen, "15M", "streamIdToPan for 0x40000005 found"},
        {"0x40000009", nullptr, "", "streamIdToPan no Panafalls match 0x40000009"},
        {"", nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        const auto pan = streamIdToPan(session, c.streamId, debugOn());
        EXPECT_EQ(pan, c.pan) << c.streamId;
        EXPECT_EQ(session.panNameForPan(pan), c.band) << c.streamId;
        if (c.line) {
            EXPECT_TRUE(capture.contains(c.line)) << c.line;
        } else {
            EXPECT_FALSE(capture.contains("streamIdToPan")) << "an empty id is not looked up";
        }
    }
    setDebug(false);
    {
        test::LogCapture capture;
        EXPECT_FALSE(streamIdToPan(session, "0x40000009", debugOn()));
        EXPECT_FALSE(capture.contains("streamIdToPan")) << "debug lines only with debug on";
    }

    // The slice's "pan" names its panadapter.
    const struct {
        const char* panForSlice;
        std::shared_ptr<Panafall> pan;
    } slices[] = {
        {"0x40000001", forty}, {"0x40000000", twenty}, {"", nullptr}, {"0x40000009", nullptr}};
    for (const auto& c : slices) {
        const auto slice = Slice::create(link, 0);
        slice->panForSlice.store(std::string(c.panForSlice));
        EXPECT_EQ(session.panOfSlice(*slice), c.pan) << c.panForSlice;
    }

    // The panadapter on screen that shows it: each pan in the first window free when it came,
    // whatever its number; a fifth pan finds no window; another object of a shown stream id finds
    // the pan that shows that stream.
    EXPECT_EQ(controller->rooms().panadapterWindows->showing(twenty), &panadapter(0));
    EXPECT_EQ(controller->rooms().panadapterWindows->showing(forty), &panadapter(1));
    EXPECT_EQ(controller->rooms().panadapterWindows->showing(fifteen), &panadapter(2));
    reported("0x40000002", 3.6f);
    const auto fifth = reported("0x40000003", 1.8f);
    EXPECT_FALSE(controller->rooms().panadapterWindows->showing(fifth));
    EXPECT_EQ(controller->rooms().panadapterWindows->showing(Panafall::create(link, "0x40000001")),
              &panadapter(1));
    EXPECT_FALSE(controller->rooms().panadapterWindows->showing(Panafall::create(link, "")));
    EXPECT_FALSE(controller->rooms().panadapterWindows->showing(nullptr));
}

// The heads-up display names the band of the panadapter under it as soon as a panadapter comes
// or goes, not a heartbeat later (the tests run without the heartbeat), with no blank at the end.
TEST_F(SessionMembers, TheHeadsUpTitleFollowsThePanadaptersAsTheyComeAndGo) {
    // The display lies over the first window, where pan 0 is shown.
    controller->rooms().hud->move(panadapter(0).velmoraSDRWindow->frameGeometry().topLeft());
    const auto title = [&] { return controller->rooms().hud->windowTitle().toStdString(); };
    const std::string version = versionTitleString(shortVersionString(), bundleVersionString());
    const auto forty = reported("0x40000000", 7.1f);
    EXPECT_EQ(title(), version + " 40M");
    controller->rooms().sessionController->panafallDeletedNotification(
        {"PanafallDeleted", forty, {}});
    EXPECT_EQ(title(), version) << "no blank left for the missing band";
    EXPECT_FALSE(controller->rooms().session->panUnderHud());
    reported("0x40000000", 14.1f);
    EXPECT_EQ(title(), version + " 20M");
}

TEST_F(SessionMembers, TheParsersTestLinesReadAsTheAmplifierItsMetersAndTheUsbCable) {
    test::LogCapture capture;
    const std::shared_ptr<Radio> radio = controller->rooms().session->radio();
    testParser(radio);
    radio->radioRunQueue()->sync([] {});
    test::mainQueueBarrier();

    const std::shared_ptr<Amplifier> amplifier = radio->amplifier();
    ASSERT_TRUE(amplifier);
    EXPECT_EQ(amplifier->model(), "PGXL");
    EXPECT_EQ(amplifier->antenna(), "ANT2");
    EXPECT_EQ(amplifier->state(), "TRANSMIT_A");
    EXPECT_EQ(radio->amplifierState(), "TRANSMIT_A");
    for (const char* name : {"FWD", "RL", "ID", "TEMP", "VOLTS"}) {
        const auto meter =
            radio->metersByShortName()->with([&](const auto& byName) -> std::shared_ptr<Meter> {
                const auto found = byName.find(name);
                return found == byName.end() ? nullptr : found->second;
            });
        ASSERT_TRUE(meter) << name;
        EXPECT_EQ(meter->meterSource(), kMeterSourceAmp) << name;
    }
    ASSERT_TRUE(radio->usbCable());
    EXPECT_EQ(radio->usbCable()->name(), "Logger");
    EXPECT_EQ(radio->usbCable()->speed(), "38400");
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("Unrecognized"), std::string::npos) << line;
        EXPECT_EQ(line.find("Unknown"), std::string::npos) << line;
    }
    testParser(nullptr);  // no session: nothing happens
}

}  // namespace
}  // namespace vm
