// The meter displays: the S steps of the scale and the value texts; the heads-up S-meter (the
// average over the last three readings of the active slice's "LEVEL" meter, the bar passed on only
// when it changes), forward power while transmitting and SWR while tuning; the Meters tab's slots,
// the amplifier's meters and the microphone's levels, each only while its tab is shown.
#include "app/audio/RemoteMicLevels.h"
#include "app/control/SMeterBarListener.h"
#include "app/panels/TransmitState.h"
#include "app/shell/MeterDisplays.h"
#include "app/shell/SMeterScale.h"
#include "app/windows/HudWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "objects/Meter.h"
#include "objects/ObjectsTestSupport.h"
#include "objects/Slice.h"
#include "platform/ui/LevelIndicator.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"

#include <QDir>
#include <QLabel>
#include <QTabWidget>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace vm {
namespace {

// Each step's lower bound is checked from both sides: -73.01 dBm is still S8 while -73 is S9.
// Anything from -7 up, 20 included, stays at the top text S9+60.
TEST(SMeterScale, StepsIncludeTheirLowerBound) {
    const struct {
        double dbm;
        int step;
        const char* text;
    } cases[] = {{-121.5, 0, "S0"},  {-121, 1, "S1"},    {-73.01, 8, "S8"},    {-73, 9, "S9"},
                 {-63, 10, "S9+33"}, {-57, 11, "S9+36"}, {-17.5, 14, "S9+46"}, {-17, 16, "S9+53"},
                 {-7, 18, "S9+60"},  {20, 18, "S9+60"}};
    for (const auto& c : cases) {
        const SMeterReading reading = sMeterReading(c.dbm);
        EXPECT_EQ(reading.step, c.step) << c.dbm;
        EXPECT_EQ(reading.text, c.text) << c.dbm;
    }
}

TEST(SMeterScale, ValuesWithAFractionShowTwoDecimals) {
    // Whole values print with no decimals and others with two, after the prefix and name and with
    // the unit in brackets; -0.0 prints as 0.
    EXPECT_EQ(meterValueText("", "FWDPWR", 10.0, "dBm"), "FWDPWR 10 (dBm)");
    EXPECT_EQ(meterValueText("", "FWDPWR", 10.25, "dBm"), "FWDPWR 10.25 (dBm)");
    EXPECT_EQ(meterValueText("B:", "LEVEL", -73.5, "dBm"), "B:LEVEL -73.50 (dBm)");
    EXPECT_EQ(meterValueText("", "PATEMP", -0.0, "degC"), "PATEMP 0 (degC)");
}

TEST(SMeterScale, BarsOverTheMetersRange) {
    // The bar runs from 0 at low to 32 at high: (5-1)/(5-1)*32 = 32 and (7-1)/(5-1)*32 = 48, since
    // nothing limits a value past the top. A range with equal ends gives 0.
    EXPECT_EQ(meterBar(5.0, 1.0, 5.0), 32);
    EXPECT_EQ(meterBar(7.0, 1.0, 5.0), 48) << "past the top overfills";
    EXPECT_EQ(meterBar(3.0, 1.0, 1.0), 0) << "an empty range";
}

// One object fills all three interfaces the displays ask of their host; the tests flip its flags
// and read back every bar it was given.
struct MeterHost : TransmitState, RemoteMicLevels, SMeterBarListener {
    bool transmitting = false, tuning = false, remoteAudio = false;
    std::optional<MicLevels> micLevels;
    std::vector<int> bars;

    bool inTransmit() const override { return transmitting; }
    bool tuneInProgress() const override { return tuning; }
    bool remoteAudioOn() const override { return remoteAudio; }
    std::optional<MicLevels> remoteMicLevels() const override { return micLevels; }
    // Records each bar in order, so a test can tell which readings changed the bar.
    void sMeterBarChanged(int bar) override { bars.push_back(bar); }
};

class MeterDisplaysTest : public ::testing::Test {
protected:
    // A meter of the open radio, filed by number and by short name as the session files it.
    std::shared_ptr<Meter> addMeter(const std::string& name, int source, float value, float low = 0,
                                    float high = 100, int sliceNum = 0) {
        // Each meter is filed under a new number from the counter, so numbers never clash, while a
        // later meter with the same short name replaces the earlier one in the by-name map. Units
        // are always dBm, which is why SWR and TEMP show (dBm).
        auto meter = std::make_shared<Meter>();
        meter->shortName.store(name);
        meter->meterSource.store(source);
        meter->sliceNum.store(sliceNum);
        meter->low.store(low);
        meter->high.store(high);
        meter->value.store(value);
        meter->unitsLabel.store("dBm");
        meter->meterSourceString.store("RAD");
        meter->meterDescription.store(name + " reading");
        const std::string number = std::to_string(++meterCount_);
        session->radio()->meters()->with([&](auto& byNumber) { byNumber[number] = meter; });
        session->radio()->metersByShortName()->with([&](auto& byName) { byName[name] = meter; });
        return meter;
    }
    template <class Control>
    Control& control(const QString& name) {
        // Looked up by object name among the preferences window's children; the throw names the
        // missing control rather than dereferencing null.
        auto* found = prefs.findChild<Control*>(name);
        if (!found) {
            throw std::runtime_error("no control " + name.toStdString());
        }
        return *found;
    }
    QString slotText(int slot) {
        return control<QLabel>(QStringLiteral("meter_%1_Label").arg(slot)).text();
    }
    LevelIndicator& slotBar(int slot) {
        return control<LevelIndicator>(QStringLiteral("meter_%1").arg(slot));
    }

    // The preferences window is shown on that tab.
    void showTab(int tab) {
        // The window is shown before the tab is chosen, since the displays fill only the panel of
        // the tab that is shown.
        prefs.show();
        prefs.selectTab(tab);
    }

    // Declaration order matters here: meters is built last, from the windows, session and host
    // declared before it.
    HudWindow hud;
    PreferencesWindow prefs;
    std::shared_ptr<ClientSession> session = openSession();
    std::shared_ptr<MeterHost> host = std::make_shared<MeterHost>();
    // The same host object fills all three roles.
    std::shared_ptr<MeterDisplays> meters =
        MeterDisplays::create(hud, prefs, session, {host, host, host});

private:
    static std::shared_ptr<ClientSession> openSession() {
        auto opened = std::make_shared<ClientSession>();
        // Opened on a radio from test::detachedRadio, whose meter maps addMeter then fills.
        opened->open(test::detachedRadio());
        return opened;
    }
    int meterCount_ = 0;
};

class HudSMeter : public MeterDisplaysTest {
protected:
    void SetUp() override {
        // The level meter is named LEVEL and held by slice 0, which is marked active before it
        // joins the session, so hudSMeter finds it as the active slice's level.
        level->shortName.store("LEVEL");
        active = Slice::create(test::detachedRadio(), 0);
        active->sliceActive.store(true);
        active->addMeter(level);
        session->addSlice(active);
    }
    void read(float dbm) {
        // One reading per call: the value is stored on the meter, then hudSMeter adds it to the
        // three-reading average.
        level->value.store(dbm);
        meters->hudSMeter();
    }

    std::shared_ptr<Meter> level = std::make_shared<Meter>();
    std::shared_ptr<Slice> active;
};

TEST_F(HudSMeter, AveragesTheLastThreeReadingsAndPassesOnlyNewBars) {
    read(-73);
    // A single reading of -73 averages to itself, giving S9, bar 16, and the raw dBm as the tool
    // tip.
    EXPECT_EQ(hud.s_meter_text->text(), "S9");
    EXPECT_EQ(hud.s_meter_level_indicator->doubleValue(), 16);
    EXPECT_EQ(hud.s_meter_level_indicator->toolTip(), "-73.0 dBm");
    read(-73);
    read(-43);  // average -63
    EXPECT_EQ(hud.s_meter_text->text(), "S9+33");
    read(-43);  // -73 dropped: average -53
    EXPECT_EQ(meters->sMeterValues(), (std::vector<double>{-73, -43, -43}));
    EXPECT_EQ(hud.s_meter_text->text(), "S9+36");
    // The four reads averaged to -73, -73, -63 and -53; the repeated -73 kept bar 16, so only
    // three bars were passed on.
    EXPECT_EQ(host->bars, (std::vector<int>{16, 18, 20}));

    // Shown at a fixed size and saved to the build's screenshot directory, which is created first
    // if it does not exist.
    hud.resize(320, 80);
    hud.show();
    const QString dir = QStringLiteral(VM_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(hud.grab().save(dir + QStringLiteral("/hud_s_meter.png")));
}

TEST_F(HudSMeter, NothingWithoutAnActiveSliceOrItsLevelMeter) {
    const QString shown = hud.s_meter_text->text();
    // Removes slices through a copy of the list, since removeSlice changes the session's own list.
    for (const auto& listed : std::vector(session->slices())) {
        session->removeSlice(listed->thisSliceNumber());
    }
    // First with no slice at all, then with the active slice back but without its LEVEL meter;
    // hudSMeter must record nothing and leave the text as it was.
    read(-50);
    session->addSlice(active);
    active->removeMeter(level);
    meters->hudSMeter();
    EXPECT_TRUE(meters->sMeterValues().empty());
    EXPECT_TRUE(host->bars.empty());
    EXPECT_EQ(hud.s_meter_text->text(), shown);
}

TEST_F(HudSMeter, ShowsSwrWhileTuningAndForwardPowerWhileTransmitting) {
    addMeter("SWR", kMeterSourceTransmit, 5.0f, 1.0f, 999.0f);
    addMeter("FWDPWR", kMeterSourceTransmit, 40.0f, 0.0f, 60.0f);
    level->value.store(-73);

    host->tuning = true;
    host->transmitting = true;  // a tune transmits too: the SWR wins
    meters->meterTimer();
    EXPECT_EQ(hud.s_meter_text->text(), "5.00");
    EXPECT_EQ(hud.s_meter_level_indicator->doubleValue(), 32) << "5:1 fills the bar";
    EXPECT_EQ(hud.s_meter_level_indicator->toolTip(), "SWR 5.00");

    host->tuning = false;
    meters->meterTimer();
    EXPECT_EQ(hud.s_meter_text->text(), "40 dBm");
    // 40 over the 0 to 60 range is about 21.3 of the 32 steps, shown as 21. The tool tip turns 40
    // dBm into 10 W, since 10^(40/10) mW is 10,000 mW.
    EXPECT_EQ(hud.s_meter_level_indicator->doubleValue(), 21);
    EXPECT_EQ(hud.s_meter_level_indicator->toolTip(), "10.0 Watts");
    EXPECT_TRUE(meters->sMeterValues().empty()) << "no S-meter reading while transmitting";

    host->transmitting = false;
    meters->meterTimer();
    EXPECT_EQ(hud.s_meter_text->text(), "S9");
    // Back on receive, the LEVEL reading of -73 gives S9 and the first bar, 16.
    EXPECT_EQ(host->bars, (std::vector<int>{16}));

    // Without its meter the heads-up display keeps what it showed.
    session->radio()->metersByShortName()->with([](auto& byName) { byName.clear(); });
    host->transmitting = true;
    meters->meterTimer();
    EXPECT_EQ(hud.s_meter_text->text(), "S9");
}

TEST_F(MeterDisplaysTest, TheMetersTabFillsItsSlotsWithTheChosenSourceByShortName) {
    // 30 slice meters whose names sort in another order than their numbers, two of slice 1.
    for (int i = 29; i >= 0; --i) {
        // Added from 29 down, so M29 gets number 1 and M00 number 30. M00 and M01 are on slice 1
        // and show the B: prefix; the rest show A:.
        addMeter(fmt::format("M{:02}", i), kMeterSourceSlice, 10.25f, 0, 100, i < 2 ? 1 : 0);
    }
    addMeter("AAA", kMeterSourceRadio, 50.0f);  // another source
    addMeter("AAB", kMeterSourceSlice, 0.0f);   // at its low: not shown
    addMeter("SWR", kMeterSourceSlice, 3.0f, 1.0f, 999.0f);
    control<PopUpButton>(QStringLiteral("meterPanelPopUp")).selectItemAtIndex(2);  // slice

    meters->prefsMeters();
    // Slots follow short names. AAB sorts first but sits at its low and is skipped, so M00 takes
    // slot 1 and M02 slot 3; 10.25 over 0 to 100 is 3.28 of 32, shown as 3.
    EXPECT_EQ(slotText(1), "B:M00 10.25 (dBm)");
    EXPECT_EQ(slotText(3), "A:M02 10.25 (dBm)");
    EXPECT_EQ(slotBar(3).doubleValue(), 3);
    EXPECT_EQ(slotBar(3).toolTip(), "RAD: M02 reading");
    EXPECT_EQ(slotText(28), "A:M27 10.25 (dBm)") << "the first 28 by short name";
    EXPECT_FALSE(slotBar(28).isHidden());

    // The radio source: one meter, the other 27 slots emptied and hidden.
    control<PopUpButton>(QStringLiteral("meterPanelPopUp")).selectItemAtIndex(3);
    meters->prefsMeters();
    EXPECT_EQ(slotText(1), "AAA 50 (dBm)");
    // 50 over 0 to 100 is half the bar, 16.
    EXPECT_EQ(slotBar(1).doubleValue(), 16);
    for (const int slot : {2, 28}) {
        EXPECT_EQ(slotText(slot), "") << slot;
        EXPECT_TRUE(slotBar(slot).isHidden()) << slot;
    }

    // SWR's bar ends at 5:1 whatever its high.
    control<PopUpButton>(QStringLiteral("meterPanelPopUp")).selectItemAtIndex(2);
    // Only SWR is left among the numbered meters, so it alone fills the slice source's first slot.
    session->radio()->meters()->with([](auto& byNumber) {
        std::erase_if(byNumber,
                      [](const auto& entry) { return entry.second->shortName() != "SWR"; });
    });
    meters->prefsMeters();
    EXPECT_EQ(slotText(1), "A:SWR 3 (dBm)");
    // (3-1)/(5-1)*32 = 16: the bar uses the range 1 to 5, not the meter's 1 to 999.
    EXPECT_EQ(slotBar(1).doubleValue(), 16);

    // Slot numbers outside 1 to 28 are ignored.
    meters->loadMeterDisplayNumber(0, nullptr);
    meters->loadMeterDisplayNumber(29, nullptr);
}

TEST_F(MeterDisplaysTest, TheTimerFillsOnlyThePanelOfTheShownTab) {
    addMeter("FWD", kMeterSourceAmp, 500.0f, 0, 1000);
    addMeter("TEMP", kMeterSourceAmp, 40.0f, 0, 80);
    addMeter("MIC", kMeterSourceTransmit, -20.0f, -150, 20);
    addMeter("MICPEAK", kMeterSourceTransmit, -6.0f, -150, 20);
    auto& ampBar = control<LevelIndicator>(QStringLiteral("amp_meter_1"));
    auto& micText = control<TextField>(QStringLiteral("micLevelText"));

    // With the preferences window never shown, the amplifier bar stays hidden and the microphone
    // text stays empty.
    meters->meterTimer();  // no panel shown
    EXPECT_TRUE(ampBar.isHidden());
    EXPECT_EQ(micText.stringValue(), "");

    showTab(10);  // Amplifier
    meters->meterTimer();
    EXPECT_FALSE(ampBar.isHidden());
    // 500 over 0 to 1000 is half the bar, 16. The tool tip is the slot's own text, not the meter's
    // description.
    EXPECT_EQ(ampBar.doubleValue(), 16);
    EXPECT_EQ(ampBar.toolTip(), "Forward power");
    EXPECT_EQ(control<QLabel>(QStringLiteral("amp_meter_label_1")).text(), "FWD 500 (dBm)");
    EXPECT_TRUE(control<LevelIndicator>(QStringLiteral("amp_meter_3")).isHidden())
        << "no current drain meter";
    EXPECT_EQ(control<QLabel>(QStringLiteral("amp_meter_label_4")).text(), "TEMP 40 (dBm)");
    EXPECT_EQ(micText.stringValue(), "");

    showTab(4);  // Audio: the radio's microphone meters
    meters->meterTimer();
    // The microphone bar takes the dBfs value itself, -20, rather than a scaled step.
    EXPECT_EQ(micText.stringValue(), "-20 dBfs");
    EXPECT_EQ(control<LevelIndicator>(QStringLiteral("micLevelIndicator")).doubleValue(), -20);
    EXPECT_EQ(control<TextField>(QStringLiteral("micPeakLevelText")).stringValue(), "-6 dBfs");

    // With remote audio on, the engine's levels; none while the engine does not run.
    host->remoteAudio = true;
    meters->meterTimer();
    // With remote audio on but no engine levels yet, the radio's -20 stays.
    EXPECT_EQ(micText.stringValue(), "-20 dBfs");
    host->micLevels = RemoteMicLevels::MicLevels{-33.4, -12.6};
    meters->meterTimer();
    // Engine levels are rounded to whole dBfs: -33.4 becomes -33 and -12.6 becomes -13.
    EXPECT_EQ(micText.stringValue(), "-33 dBfs");
    EXPECT_EQ(control<TextField>(QStringLiteral("micPeakLevelText")).stringValue(), "-13 dBfs");
    // No microphone: the engine hears only zeros, and the texts say so rather than "-300 dBfs".
    host->micLevels = RemoteMicLevels::MicLevels{-300, -300};
    meters->meterTimer();
    EXPECT_EQ(micText.stringValue(), "No signal");
    EXPECT_EQ(control<TextField>(QStringLiteral("micPeakLevelText")).stringValue(), "No signal");
}

}  // namespace
}  // namespace vm
