// Where things stand, as the main window shows it, against the simulated radio with the
// application offscreen: no radio answering on this network, radios answering but none chosen, a
// radio open, and the window after Radio > Disconnect; each told by the chooser and across the
// panadapter, not only by the status line. A disconnect, and a pan the radio removes, leave no
// band, frequency or pan value of the old radio on screen.
#include "ConnectingFixture.h"
#include "RadioPictures.h"

#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanadapterWindow.h"
#include "display/views/PanAdapterView.h"
#include "display/views/WaterFallView.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimLines.h"

#include <fmt/format.h>

#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::kPan;
using test::runEventsUntil;

class StationStates : public test::ConnectingFixture {
protected:
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }
    PanadapterWindow& mainWindow() { return *panadapter(0).velmoraSDRWindow; }
    std::string status() { return mainWindow().frameStatus->text().toStdString(); }
    std::string advice() { return panadapter(0).panAdapterView->offlineReason().toStdString(); }
    std::string title() { return mainWindow().windowTitle().toStdString(); }
    std::string placeholder() { return chooser().placeholderText().toStdString(); }

    // The main window at the size the pictures are taken at.
    void operatingSize() { mainWindow().resize(1200, 700); }
    void launchAtOperatingSize() {
        launchShowingTheMainWindow();
        operatingSize();
    }

    // What the radio reports once bound: this client's pan on `band` m around `centre` MHz, slice
    // A active at `active` and slice B, transmitting, 10 kHz above it.
    void reportSession(const char* band, double centre, double active) {
        ASSERT_TRUE(sim->sendStatus(sim::panStatus(
            kPan, fmt::format("center={:.6f} bandwidth=0.200000 band={} min_dbm=-130.00 "
                              "max_dbm=-40.00 fps=25 average=40 waterfall=0x42000000 {}",
                              centre, band, ours()))));
        ASSERT_TRUE(sim->sendStatus(
            sim::waterfallStatus(0x42000000, "line_duration=80 color_gain=60 black_level=20")));
        for (int slice = 0; slice < 2; ++slice) {
            ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
                slice, fmt::format("in_use=1 RF_frequency={:.6f} mode=USB "
                                   "mode_list=LSB,USB,CW active={} tx={} pan=0x40000000 "
                                   "index_letter={} {}",
                                   active + 0.01 * slice, int(slice == 0), int(slice == 1),
                                   slice == 0 ? "A" : "B", ours()))));
        }
        ASSERT_TRUE(runEventsUntil([&] {
            return panadapter(0).panafall && controller->rooms().session->slices().size() == 2 &&
                   mainControls().vfo_alt_mhz->doubleValue() > 0;
        }));
        // A heartbeat titles the window; timers due together reach the main queue in no fixed
        // order, so the title itself is waited for.
        advance(1s);
        const std::string bandTitle = fmt::format("velmoraSDR {}M - Panadapter 1", band);
        ASSERT_TRUE(runEventsUntil([&] { return !litBands().empty() && title() == bandTitle; }))
            << title();
    }

    std::vector<std::string> litBands() {
        std::vector<std::string> lit;
        const auto bar = mainControls();
        for (std::size_t i = 0; i < bar.bandButtons.size(); ++i) {
            if (bar.bandButtons[i]->isChecked()) {
                lit.emplace_back(MainControlsBar::kBands[i]);
            }
        }
        return lit;
    }

    // The pan's value fields that show something, by name.
    std::vector<std::string> panValuesShown() {
        std::vector<std::string> shown;
        for (const TextField* field : panadapter(0).panControls->findChildren<TextField*>()) {
            if (!field->text().isEmpty()) {
                shown.push_back(field->objectName().toStdString() + "=" +
                                field->text().toStdString());
            }
        }
        return shown;
    }
    std::vector<std::string> slidersOffTheirLowest() {
        std::vector<std::string> off;
        for (const Slider* slider : panadapter(0).panControls->findChildren<Slider*>()) {
            if (slider->doubleValue() != slider->minValue()) {
                off.push_back(slider->objectName().toStdString());
            }
        }
        return off;
    }

    // The window as drawn, without the activity light: it blinks with each heartbeat, with or
    // without a radio, and a picture can catch it lit.
    QImage picture() {
        operatingSize();
        mainWindow().repaint();
        QImage image = mainWindow().grab().toImage();
        const QWidget& light = *mainControls().pollButton;
        // The painter draws in the window's own units, whatever the picture's pixel ratio.
        QPainter(&image).fillRect(QRect(light.mapTo(&mainWindow(), QPoint()), light.size()),
                                  Qt::black);
        return image;
    }
    // Where two pictures of the same size differ; empty where they are the same.
    static QRect differingArea(const QImage& one, const QImage& other) {
        if (one.size() != other.size()) {
            return one.rect().united(other.rect());
        }
        QRect area;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                if (one.pixel(x, y) != other.pixel(x, y)) {
                    area = area.united(QRect(x, y, 1, 1));
                }
            }
        }
        return area;
    }
    void save(const char* name) {
        operatingSize();
        mainWindow().repaint();
        test::saveScreenshot(mainWindow(), QString::fromLatin1(name),
                             mainWindow().palette().window().color());
    }
};

// No radio answers: once discovery has listened long enough, the chooser says that none was found
// and the panadapter what to check. A radio that announces itself turns it into the choice.
TEST_F(StationStates, NoRadioOnTheNetworkSaysSoAndWhatToCheckUntilOneAnswers) {
    launchAtOperatingSize();
    EXPECT_EQ(placeholder(), "Looking for radios") << "not yet listened long enough";
    advance(3s);
    EXPECT_TRUE(runEventsUntil([&] { return placeholder() == "No radio found"; })) << placeholder();
    EXPECT_EQ(status(), "No radio answers on this network");
    EXPECT_EQ(prefsControl<QLabel>("frameStatus1").text().toStdString(), status());
    for (const char* check : {"switched on", "network cable", "firewall", "UDP port", "subnet"}) {
        EXPECT_NE(advice().find(check), std::string::npos) << check << " in: " << advice();
    }
    EXPECT_EQ(chooser().count(), 0);
    save("station_no_radio.png");

    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil([&] { return chooser().count() > 0; }));
    EXPECT_EQ(chooser().title(), "") << "a radio listed is not a radio chosen";
    EXPECT_EQ(placeholder(), "Choose your radio");
    EXPECT_EQ(status(), "No Radio Connected: choose your radio");
    EXPECT_EQ(advice().rfind("Choose your radio\n", 0), 0u) << advice();
    save("station_radios_found.png");
}

// After Radio > Disconnect the window is the one of radios found, none chosen: the same pixels as
// before the radio was opened, with nothing of the radio left in the title, the chooser, the VFOs,
// the band buttons or the pan's controls.
TEST_F(StationStates, AfterDisconnectTheWindowIsTheOneBeforeTheRadioWasChosen) {
    launchAtOperatingSize();
    ASSERT_TRUE(announce());
    ASSERT_TRUE(runEventsUntil([&] { return chooser().count() > 0; }));
    advance(3s);
    const QImage before = picture();
    const std::string titleBefore = title();

    connectAsGui();
    ASSERT_NO_FATAL_FAILURE(reportSession("12", 24.94, 24.92));
    EXPECT_EQ(chooser().title(), "SimRadio");
    EXPECT_EQ(status(), "");
    EXPECT_EQ(advice(), "");
    EXPECT_EQ(title(), "velmoraSDR 12M - Panadapter 1");
    EXPECT_EQ(litBands(), std::vector<std::string>{"12"});
    EXPECT_DOUBLE_EQ(mainControls().vfo_mhz->doubleValue(), 24.92);
    EXPECT_FALSE(panValuesShown().empty());
    // The radio's pictures: the waterfall's lines, then the spectrum over them.
    operatingSize();
    WaterFallView& waterfall = *panadapter(0).waterFallView;
    test::sendWaterfallLines(*sim, 0x42000000, 24.84, 200);
    ASSERT_TRUE(runEventsUntil([&] { return waterfall.frameCount() >= 200; }));
    PanAdapterView& panView = *panadapter(0).panAdapterView;
    test::sendSpectrum(*sim, kPan, panView);
    ASSERT_TRUE(runEventsUntil([&] { return panView.numFrameBins() > 0; }));
    save("station_connected.png");

    ASSERT_TRUE(mainMenus().disconnectMenuItem->isEnabled());
    mainMenus().disconnectMenuItem->trigger();
    ASSERT_EQ(controller->rooms().session->radio(), nullptr);
    test::mainQueueBarrier();
    EXPECT_EQ(chooser().title(), "") << "the chooser shows a state, not the command chosen";
    EXPECT_EQ(placeholder(), "Choose your radio");
    EXPECT_EQ(title(), "velmoraSDR - Panadapter 1") << "no band in the title";
    EXPECT_EQ(titleBefore, title());
    EXPECT_FALSE(controller->rooms().hud->windowTitle().contains(QStringLiteral("12M")))
        << controller->rooms().hud->windowTitle().toStdString();
    EXPECT_EQ(litBands(), std::vector<std::string>{}) << "no band lit";
    const auto bar = mainControls();
    EXPECT_EQ(bar.vfo_mhz->text().toStdString(), "") << "no frequency";
    EXPECT_EQ(bar.vfo_alt_mhz->text().toStdString(), "") << "no frequency";
    EXPECT_EQ(bar.vfoAltText->text().toStdString(), "");
    EXPECT_EQ(bar.vfo_mode->count(), 0) << "no mode";
    EXPECT_EQ(bar.split_popup->indexOfSelectedItem(), 0) << "no split";
    EXPECT_EQ(panValuesShown(), std::vector<std::string>{}) << "no pan value";
    EXPECT_EQ(slidersOffTheirLowest(), std::vector<std::string>{}) << "no pan value";
    EXPECT_EQ(status(), "No Radio Connected: choose your radio");
    save("station_after_disconnect.png");

    // Through the heartbeats that follow, the window stays as it was before the radio.
    advance(2s);
    const QImage after = picture();
    EXPECT_EQ(differingArea(after, before), QRect()) << "see station_after_disconnect.png";
}

// A session the radio ended says why over its last pictures while the radio list changes; the
// operator's Disconnect ends the wait for it and the window asks for the choice again.
TEST_F(StationStates, ASessionTheRadioEndedSaysWhyUntilTheOperatorActs) {
    launchAtOperatingSize();
    connectAsGui();
    ASSERT_TRUE(sim->closeSession());
    ASSERT_TRUE(
        runEventsUntil([&] { return controller->rooms().session->connectionState() == 9; }));
    advance(1s);
    ASSERT_TRUE(runEventsUntil([&] { return controller->rooms().session->radio() == nullptr; }));
    NotificationCenter::defaultCenter().post(kAvailableRadioListChanged);
    test::mainQueueBarrier();
    EXPECT_EQ(status(), "Radio Disconnected");
    EXPECT_EQ(advice(), "Radio Disconnected");
    EXPECT_EQ(panadapter(0).waterFallView->offlineReason().toStdString(), "Radio Disconnected");

    test::LogCapture capture;
    chooser().selectItemWithTitle("Disconnect");
    chooser().sendAction();
    EXPECT_TRUE(capture.contains("radioLost:[SimRadio] no longer waited for: "));
    EXPECT_EQ(chooser().title(), "");
    EXPECT_EQ(status(), "No Radio Connected: choose your radio");
    EXPECT_EQ(advice().rfind("Choose your radio\n", 0), 0u) << advice();
    EXPECT_EQ(panadapter(0).waterFallView->offlineReason().toStdString(), "");
}

// The radio removes the main window's pan: the window names no band, lights none and shows no
// pan values, while the session goes on.
TEST_F(StationStates, AMainWindowWhosePanWasRemovedShowsNoBand) {
    launchAtOperatingSize();
    connectAsGui();
    ASSERT_NO_FATAL_FAILURE(reportSession("40", 7.1, 7.074));
    EXPECT_EQ(title(), "velmoraSDR 40M - Panadapter 1");
    EXPECT_EQ(litBands(), std::vector<std::string>{"40"});

    ASSERT_TRUE(sim->sendStatus(sim::panStatus(kPan, "removed")));
    ASSERT_TRUE(runEventsUntil([&] { return controller->rooms().session->pans().empty(); }));
    EXPECT_EQ(title(), "velmoraSDR - Panadapter 1");
    EXPECT_EQ(litBands(), std::vector<std::string>{});
    EXPECT_EQ(panValuesShown(), std::vector<std::string>{});
    advance(2s);
    EXPECT_EQ(title(), "velmoraSDR - Panadapter 1") << "and through the heartbeats";
    EXPECT_EQ(litBands(), std::vector<std::string>{});
    EXPECT_FALSE(controller->rooms().hud->windowTitle().contains(QStringLiteral("40M")))
        << controller->rooms().hud->windowTitle().toStdString();
    ASSERT_TRUE(controller->rooms().session->radio()) << "the session goes on";
}

}  // namespace
}  // namespace vm
