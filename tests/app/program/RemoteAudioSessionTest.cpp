// Remote audio in the connected application: restored from the preferences at the end of the
// start-up chain, switched off by its check box, and the session's end letting the engine go;
// the main bar's volume stepper showing and changing the level it stands for.
#include "ConnectingFixture.h"

#include "app/audio/RemoteAudioController.h"
#include "app/windows/MainControlsBar.h"
#include "audio/VMRemoteAudioHandler.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "session/SessionController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vm {
namespace {

using RemoteAudioSession = test::ConnectingFixture;
using test::runEventsUntil;

TEST_F(RemoteAudioSession, SavedRemoteAudioStartsAtTheChainsEndAndItsCheckBoxStopsIt) {
    Defaults::standard().set("remote_audio", PlistValue(1));
    launch();
    // Saved on: the sound system is joined at launch, ready for the session's start.
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().remoteAudio->audioSystemReady(); }));
    connectAsGui();
    const std::string create = "stream create type=remote_audio_rx compression=opus";
    ASSERT_TRUE(runEventsUntil([&] { return sent(create) && sent("sub pan all"); }));
    // Requested in the chain's finishing step, after the profiles and before the subscriptions.
    const auto texts = sim->commandTexts();
    const auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(at(create), at("sub pan all"));
    EXPECT_TRUE(prefsControl<CheckBox>("remoteAudioCheckBox").state());

    sim->sendStatus("stream 0x04000009 type=remote_audio_rx compression=opus ip=127.0.0.1");
    ASSERT_TRUE(runEventsUntil([&] {
        const auto& engine = controller->rooms().remoteAudio->audioHandler;
        return engine && engine->remoteAudioRxStream();
    }));
    auto& box = prefsControl<CheckBox>("remoteAudioCheckBox");
    box.setState(false);
    emit box.action();
    EXPECT_TRUE(runEventsUntil([&] { return sent("stream remove 0x04000009"); }));
    EXPECT_EQ(controller->rooms().remoteAudio->audioHandler, nullptr);
    EXPECT_EQ(Defaults::standard().integerForKey("remote_audio"), 0);
}

TEST_F(RemoteAudioSession, TheSessionsEndLetsTheEngineGoAndKeepsTheCheckBox) {
    launch();
    connectAsGui();
    EXPECT_FALSE(controller->rooms().remoteAudio->audioSystemStarted())
        << "not joined without remote audio";
    EXPECT_FALSE(sent("stream create type=remote_audio_rx compression=opus"));  // none stored
    auto& box = prefsControl<CheckBox>("remoteAudioCheckBox");
    box.setState(true);
    emit box.action();
    // The switch joins the sound system; the engine starts once it answers.
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().remoteAudio->audioHandler != nullptr; }));
    controller->rooms().sessionController->radioClosed();
    EXPECT_EQ(controller->rooms().remoteAudio->audioHandler, nullptr);
    EXPECT_TRUE(box.state());
    EXPECT_TRUE(sim->waitForCommand("remote_audio rx_on 0"));  // sent before the session closed
}

// The main bar's volume stepper shows remote audio's volume while it is on, and a click moves that
// volume (engine, speaker level and stored preference); moved elsewhere, the stepper follows.
// With remote audio off it shows and moves the radio's speaker level.
TEST_F(RemoteAudioSession, TheVolumeStepperShowsAndChangesTheLevelItStandsFor) {
    Defaults::standard().set("remote_audio", PlistValue(1));
    Defaults::standard().set("remote_audio_volume", PlistValue(60));
    launch();
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().remoteAudio->audioSystemReady(); }));
    connectAsGui();
    Stepper& stepper = *mainControls().volumeStepper;
    auto& speaker = prefsControl<Slider>("radioSpeakerVolumeSlider");
    ASSERT_TRUE(runEventsUntil([&] {
        const auto& engine = controller->rooms().remoteAudio->audioHandler;
        return engine && stepper.doubleValue() == 60 && speaker.doubleValue() == 60;
    })) << "stepper "
        << stepper.doubleValue();

    stepper.stepBy(1);
    EXPECT_TRUE(runEventsUntil([&] {
        return std::lround(speaker.doubleValue()) == 61 &&
               Defaults::standard().integerForKey("remote_audio_volume") == 61;
    }));
    EXPECT_FLOAT_EQ(controller->rooms().remoteAudio->audioHandler->outputVolume(), 0.61f);
    EXPECT_EQ(stepper.doubleValue(), 61);

    speaker.setDoubleValue(35);  // the operator drags the speaker level
    speaker.sendAction();
    EXPECT_TRUE(runEventsUntil([&] { return stepper.doubleValue() == 35; }));
    EXPECT_FLOAT_EQ(controller->rooms().remoteAudio->audioHandler->outputVolume(), 0.35f);

    // Remote audio off: the radio's speaker level, which the radio reports.
    Defaults::standard().set("local_audio_volume", PlistValue(70));
    prefsControl<CheckBox>("radioSpeakerMuteCheckBox").setState(true);
    auto& box = prefsControl<CheckBox>("remoteAudioCheckBox");
    box.setState(false);
    emit box.action();
    EXPECT_TRUE(runEventsUntil([&] { return stepper.doubleValue() == 70; }));
    stepper.stepBy(-1);
    EXPECT_TRUE(runEventsUntil([&] { return stepper.doubleValue() == 69; }));
    EXPECT_TRUE(sim->waitForCommand("mixer lineout gain 69").has_value());
    EXPECT_EQ(Defaults::standard().integerForKey("local_audio_volume"), 69);
}

}  // namespace
}  // namespace vm
