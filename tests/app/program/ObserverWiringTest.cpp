// The wiring of the observers: this client's slices and panadapters bound when the radio reports
// them, replaced when reported again, released when deleted, and the defaults a panadapter
// without a band is given.
#include "ObserverFixture.h"

#include "app/panels/SlicePanelController.h"

#include "app/windows/MainControlsBar.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/SlicePanel.h"
#include "app/windows/ViewArea.h"
#include "display/views/WaterFallView.h"
#include "platform/ui/CheckBox.h"
#include "session/SessionController.h"
#include "support/LogCapture.h"
#include "support/SlicePanelControls.h"
#include "util/VMKVOManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vm {
namespace {

class ObserverWiring : public test::ObserverFixture {
protected:
    void SetUp() override {
        ObserverFixture::SetUp();
        // openRadio uses the controller, so it can only run after the base SetUp has launched it;
        // the open radio's name, SimRadio, is what reported slices are matched against, as the log
        // line checked at 151 shows.
        openRadio();
    }
    // Unlike the fixture's boundSlice, this goes through sliceCreatedNotification, the path a
    // radio report takes, so the radio check, replacement and binding all run; values from `fill`
    // are stored before the report, so the panel reads them when it binds rather than as announced
    // changes.
    std::shared_ptr<Slice> created(int number, const std::function<void(Slice&)>& fill = {}) {
        auto slice = Slice::create(link, number);
        if (fill) {
            fill(*slice);
        }
        controller->rooms().sessionController->sliceCreatedNotification(slice);
        return slice;
    }
    SlicePanelController& panel(int index) {
        return *controller->rooms().slicePanelControllers[std::size_t(index)];
    }
    // Numbers come back in the session's list order; the first test reports 3, 1, 0 and expects 0,
    // 1, 3, so the list is kept ordered by slice number.
    std::vector<int> listedNumbers() const {
        std::vector<int> numbers;
        for (const auto& slice : controller->rooms().session->slices()) {
            numbers.push_back(slice->thisSliceNumber());
        }
        return numbers;
    }
};

// Slice 1 is reported twice, the second time with audio level 35: the list keeps one entry per
// number, and the panel follows the newer slice.
TEST_F(ObserverWiring, ASliceReportedAgainReplacesTheOlderOneWhichIsNoLongerObserved) {
    created(3);
    const auto older = created(1);
    created(0);
    const auto newer = created(1, [](Slice& s) { s.sliceAudioLevel.store(35); });
    EXPECT_EQ(listedNumbers(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(controller->rooms().session->slice(1), newer);
    EXPECT_EQ(slicePanel(1).volumeSlider->doubleValue(), 35);
    // `set` announces a change where `store` does not; had the older slice still been observed,
    // the slider would jump to 2.
    older->sliceAudioLevel.set(2);
    EXPECT_EQ(slicePanel(1).volumeSlider->doubleValue(), 35);
}

// Two reports are rejected here: a slice whose link names radio Other, and a null object; each
// leaves a log line and nothing is listed or bound.
TEST_F(ObserverWiring, SlicesOfAnotherRadioOrWithoutARadioNameAreIgnored) {
    test::LogCapture capture;
    auto other = std::make_shared<test::RecordingLink>();
    other->radioRecord()->name = "Other";
    controller->rooms().sessionController->sliceCreatedNotification(Slice::create(other, 2));
    controller->rooms().sessionController->sliceCreatedNotification(nullptr);
    EXPECT_TRUE(controller->rooms().session->slices().empty());
    // Panel 2 gets no KVO manager at all, in contrast to a deleted slice's panel, which keeps an
    // unregistered one.
    EXPECT_FALSE(panel(2).sliceKVOManager());
    EXPECT_TRUE(
        capture.contains("sliceCreatedNotification: thisSliceNumber:[2] belongs to "
                         "radio:[Other] not to selected radio:[SimRadio]"));
    EXPECT_TRUE(capture.contains("sliceCreatedNotification: did not contain an object"));
}

// Slice 0 is active and slice 1 is not, so slice 1 at 7.000000 MHz is the one shown as the
// alternate VFO.
TEST_F(ObserverWiring, DeletingTheAlternateSliceClearsTheAlternateVfoAndItsBinding) {
    created(0, [](Slice& s) { s.sliceActive.store(true); });
    const auto b = created(1, [](Slice& s) {
        s.sliceActive.store(false);
        s.sliceFrequency.store("7.000000");
        s.sliceAudioLevel.store(10);
    });
    // The VFO fields are filled from the main queue, so it is drained before they are read.
    test::mainQueueBarrier();
    const auto vfo = mainControls();
    EXPECT_DOUBLE_EQ(vfo.vfo_alt_mhz->doubleValue(), 7.0);
    controller->rooms().sessionController->sliceDeletedNotification(b);
    EXPECT_EQ(vfo.vfo_alt_mhz->doubleValue(), 0.0);
    EXPECT_TRUE(vfo.vfoAltText->text().isEmpty());
    EXPECT_EQ(listedNumbers(), std::vector<int>{0});
    // After the deletion the manager still exists but is unregistered, so the later level change
    // of 90 leaves the slider at the bound value of 10.
    EXPECT_FALSE(panel(1).sliceKVOManager()->registered());
    b->sliceAudioLevel.set(90);
    EXPECT_EQ(slicePanel(1).volumeSlider->doubleValue(), 10);

    test::LogCapture capture;
    // A second deletion of the same slice finds nothing in the list and is only logged.
    controller->rooms().sessionController->sliceDeletedNotification(b);
    EXPECT_TRUE(capture.contains("sliceDeletedNotification: Slice Not Found"));
}

// A created slice's antennas fill its panel's pop-ups and the memory window's of the same
// letter; without transmit antennas of its own it transmits on its receive ones.
TEST_F(ObserverWiring, TheMemoryWindowOffersTheAntennasOfThePanelsSlice) {
    // A transmit list holding one empty name counts as having no transmit antennas, so both
    // pop-ups are expected to offer the three receive antennas.
    created(1, [](Slice& s) {
        s.antList.store(List{TextList{"ANT1", "ANT2", "RX_A"}});
        s.txAntList.store(List{TextList{""}});
    });
    const auto titles = [](const PopUpButton* popup) {
        std::vector<std::string> items;
        for (int i = 0; i < popup->count(); ++i) {
            items.push_back(popup->itemText(i).toStdString());
        }
        return items;
    };
    const std::vector<std::string> offered{"ANT1", "ANT2", "RX_A"};
    for (const PopUpButton* popup : {slicePanel(1).rxAntPopup, slicePanel(1).txAntPopup,
                                     controller->rooms().memoryPanel->rxAntPopups[1],
                                     controller->rooms().memoryPanel->txAntPopups[1]}) {
        // The pop-up's object name is printed so that a failure tells which of the four pop-ups
        // differed.
        EXPECT_EQ(titles(popup), offered) << popup->objectName().toStdString();
    }
    EXPECT_EQ(controller->rooms().memoryPanel->rxAntPopups[0]->count(), 0)
        << "panel A has no slice";
}

// Slice 2 in USB from 100 to 2800 Hz is 2700 Hz wide, which matches the 2.7K preset; slice 5 has
// no panel (past kSlicePanels), so its 1600 Hz width is only logged, yet it is still listed, and
// no panel may show 1.6K.
TEST_F(ObserverWiring, ACreatedSliceShowsItsFilterPresetAndASliceWithoutAPanelIsOnlyLogged) {
    created(2, [](Slice& s) {
        s.sliceMode.store("USB");
        s.sliceFilterLo.store(100);
        s.sliceFilterHi.store(2800);
    });
    EXPECT_EQ(slicePanel(2).filterPresetPopup->title(), "2.7K")
        << "the presets are built at launch";

    test::LogCapture capture;
    created(5, [](Slice& s) {
        s.sliceMode.store("USB");
        s.sliceFilterLo.store(100);
        s.sliceFilterHi.store(1700);
    });
    EXPECT_TRUE(capture.contains(
        "setPresetPopupBasedOnFilter:Slice:5 Low:100 Hi:1700 Slice number out of range"));
    EXPECT_EQ(listedNumbers(), (std::vector<int>{2, 5}));
    for (int panel = 0; panel < kSlicePanels; ++panel) {
        EXPECT_NE(slicePanel(panel).filterPresetPopup->title(), "1.6K");
    }
}

// The radio's description of a new pan decides: one it has not described yet (made from the reply
// to the create command) is left where it is until it has, and one described without a band is
// put on 20 m.
TEST_F(ObserverWiring, APanadapterWithoutABandIsPutOnTwentyMetresAndShownInItsWindow) {
    // The pan and its waterfall are linked both ways before the report, so that their commands can
    // be told apart by stream id below.
    auto pan = Panafall::create(link, "0x40000001");
    auto waterfall = Waterfall::create(link, "0x42000001");
    pan->updateWaterfallRef(waterfall);
    waterfall->updatePanafallRef(pan);
    // Commands already on the link are skipped; only those caused by the report are checked.
    const std::size_t start = link->commands().size();
    controller->rooms().sessionController->panafallCreatedNotification(
        {"PanafallCreated", pan, {}});
    // Each object sends through its own run queue; syncing both puts their queued commands on the
    // link.
    const auto sync = [&] {
        pan->runQueue()->sync([] {});
        waterfall->runQueue()->sync([] {});
    };
    sync();
    // Any command setting a band, a dBm level, a centre or a colour gain counts as a default being
    // applied.
    const auto described = [&](const std::string& text) {
        return text.find("band=") != text.npos || text.find("_dbm=") != text.npos ||
               text.find("center=") != text.npos || text.find("color_gain=") != text.npos;
    };
    const auto before = link->commands();
    EXPECT_TRUE(std::none_of(before.begin() + std::ptrdiff_t(start), before.end(), described));
    // Once described, the pan gets its defaults: the 20 m band, centre 14.1 MHz, a 0.2 MHz span,
    // -50 to -133 dBm, and a colour gain of 10 on the waterfall.
    pan->described.set(true);  // the radio describes it without a band or a span
    sync();
    // The client's only pan fills the first window, whatever its number; it is as large as the
    // area of its spectrum view.
    const QWidget& area = *panadapter(0).velmoraSDRWindow->panAdapterViewArea;
    // The first expected command carries the area's pixel size, so the area must be laid out
    // first.
    ASSERT_GT(area.width(), 100);
    // Each object's commands in their order (the two objects' queues may interleave).
    std::vector<std::string> panCommands, waterfallCommands;
    const auto commands = link->commands();
    // Commands naming the waterfall's id 0x42000001 go to its list and all others to the pan's,
    // keeping each object's own order.
    for (auto it = commands.begin() + std::ptrdiff_t(start); it != commands.end(); ++it) {
        (it->find("0x42000001") != std::string::npos ? waterfallCommands : panCommands)
            .push_back(*it);
    }
    EXPECT_EQ(panCommands, (std::vector<std::string>{
                               fmt::format("display panafall set 0x40000001 xpixels={} ypixels={}",
                                           area.width(), area.height()),
                               "display pan set 0x40000001 band=20",
                               "display panafall set 0x40000001 center=14.100000 autocenter=0",
                               "display panafall set 0x40000001 bandwidth=0.200000 autocenter=0",
                               "display panafall set 0x40000001 max_dbm=-50.000000",
                               "display panafall set 0x40000001 min_dbm=-133.000000"}));
    EXPECT_EQ(waterfallCommands,
              std::vector<std::string>{"display panafall set 0x42000001 color_gain=10"});
    EXPECT_EQ(panadapter(0).panafall, pan);
    EXPECT_TRUE(panadapter(0).velmoraSDRWindow->isVisible());
    EXPECT_EQ(panadapter(0).velmoraSDRWindow->windowTitle(), "velmoraSDR 0x40000001");
    EXPECT_EQ(panadapter(0).waterFallView->myPanafall(), pan);
    // The band field shows the centre to three decimals: 14.1 MHz reads 14.100.
    EXPECT_EQ(panadapter(0).panControls->bandText->stringValue(), "14.100");
    EXPECT_EQ(panadapter(0).panControls->minDbmText->stringValue(), "-133");
    EXPECT_EQ(panadapter(0).waterFallView->colorGain(), 10);

    // Reported again under the same stream id: the newer one replaces it, bound once.
    auto again = Panafall::create(link, "0x40000001");
    again->band.store("40");
    again->bandwidth.store(0.1f);
    again->center.store(7.1f);
    controller->rooms().sessionController->panafallCreatedNotification(
        {"PanafallCreated", again, {}});
    EXPECT_EQ(controller->rooms().session->pans(), std::vector<std::shared_ptr<Panafall>>{again});
    EXPECT_EQ(panadapter(0).panafall, again);
    // An announced change on the replaced pan leaves the field at 7.100, so only the newer pan is
    // observed.
    pan->center.set(1.8f);
    EXPECT_EQ(panadapter(0).panControls->bandText->stringValue(), "7.100");

    // Removed by the radio: the list lets it go, then its window does. A pan the list does not
    // hold (another client's) is looked for in the windows, and named as not ours.
    prefsControl<CheckBox>("debug_enabled").setChecked(true);
    test::LogCapture capture;
    controller->rooms().sessionController->panafallDeletedNotification(
        {"PanafallDeleted", again, {}});
    EXPECT_TRUE(controller->rooms().session->pans().empty());
    EXPECT_FALSE(panadapter(0).panafall);
    EXPECT_TRUE(panadapter(0).velmoraSDRWindow->isVisible()) << "the main window stays";
    EXPECT_FALSE(panadapter(0).waterFallView->myPanafall());
    // This pan's client handle differs from ours, which the log shows as empty.
    auto theirs = Panafall::create(link, "0x40000007");
    theirs->clientHandle.store("0x11111111");
    controller->rooms().sessionController->panafallDeletedNotification(
        {"PanafallDeleted", theirs, {}});
    auto lines = capture.lines();
    // Only the deletion path's lines are kept; any other logging is dropped before comparing.
    std::erase_if(lines, [](const std::string& line) {
        return !line.starts_with("panafallDeleted") && !line.starts_with("cancelPanafalKVO");
    });
    // The cancel line reports the replacement's band 40 and 0.1 MHz span, confirming which pan was
    // released.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "panafallDeletedNotification:streamID:[0x40000001]",
                  "cancelPanafalKVO:removed Panafall streamId:[0x40000001] from doroPanafalls",
                  "cancelPanafalKVO:cancel streamID:[0x40000001] band:[40] bandwidth:[0.1] MHz",
                  "panafallDeletedNotification:streamID:[0x40000007]",
                  "cancelPanafalKVO:could not remove Panafall with streamId:[0x40000007] from "
                  "this clients doroPanafalls",
                  "cancelPanafalKVO:streamID:[0x40000007] owned by:[0x11111111] not us:[]"}));
}

// With the four windows showing pans, a fifth finds none.
TEST_F(ObserverWiring, APanadapterPastTheFourthIsListedButShownNowhere) {
    // Each pan is reported with a band and span of its own.
    const auto reported = [&](const char* streamId) {
        auto pan = Panafall::create(link, streamId);
        pan->band.store("40");
        pan->bandwidth.store(0.1f);
        controller->rooms().sessionController->panafallCreatedNotification(
            {"PanafallCreated", pan, {}});
        return pan;
    };
    // These four pans fill the four panadapter windows.
    for (const char* shown : {"0x40000000", "0x40000001", "0x40000002", "0x40000003"}) {
        reported(shown);
    }
    const auto pan = reported("0x40000005");
    EXPECT_EQ(controller->rooms().session->pans().size(), 5u);
    for (const auto& shown : controller->rooms().panadapters) {
        // A window slot may be empty; none may hold the fifth pan.
        EXPECT_TRUE(!shown || shown->panafall != pan);
    }
    // Unshown, the fifth pan is never given a window size, so its dimensions stay 0 by 0.
    EXPECT_EQ(pan->panDimensions(), (PanSize{0, 0}));
}

}  // namespace
}  // namespace vm
