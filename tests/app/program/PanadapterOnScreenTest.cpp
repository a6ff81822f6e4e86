// The panadapter on a real X server of the test's own, with the simulated radio streaming its
// spectrum: slice A is tuned from outside the pan (a program through the CAT server, a frequency
// typed into the main window's VFO field, the tuning knob), and within one frame period the screen
// shows its flag and its line where a whole repaint of the view draws them, and nothing of them
// where they were. Pictures of the screen before and after go to build/screenshots/.
#include "ConnectingFixture.h"

#include "app/control/CatServer.h"
#include "app/control/CatServerController.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PanadapterWindow.h"
#include "cat/CatTestClient.h"
#include "display/views/PanAdapterView.h"
#include "objects/Slice.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/TextField.h"
#include "support/LoopbackPort.h"
#include "support/PseudoTerminal.h"
#include "support/sim/SimLines.h"

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <ostream>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::runEventsUntil;

constexpr int kFramePeriodMs = 40;  // 25 frames a second

enum class From { CatServer, TypedFrequency, Knob };

std::string fromName(From from) {
    return from == From::CatServer        ? "CatServer"
           : from == From::TypedFrequency ? "TypedFrequency"
                                          : "Knob";
}
void PrintTo(From from, std::ostream* out) { *out << fromName(from); }

class PanadapterOnScreen : public test::ConnectingFixture,
                           public ::testing::WithParamInterface<From> {
protected:
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }
    PanAdapterView& view() { return *panadapter(0).panAdapterView; }

    // The program on the screen with pan 0 (14.0 to 14.2 MHz) and slice A on 14.074 MHz.
    void start() {
        if (GetParam() == From::Knob) {
            // The knob, left on, opens at launch on a pseudo-terminal.
            ASSERT_TRUE(knob_.makeRaw());
            Defaults& defaults = Defaults::standard();
            defaults.set("doro_control", PlistValue(std::int64_t{1}));
            defaults.set("vm_virtual_serial_port", PlistValue(knob_.path()));
            defaults.set("doro_control_port", PlistValue(knob_.path()));
            defaults.set("doro_control_task", PlistValue(std::string("Active Slice VFO")));
            knob_.send("F1.02;");
        }
        ASSERT_NO_FATAL_FAILURE(launchShowingTheMainWindow());
        connectAsGui();
        const std::uint32_t waterfall = 0x42000000;
        ASSERT_TRUE(sim->sendStatus(
            sim::panStatus(test::kPan,
                           "center=14.100000 bandwidth=0.200000 band=20 min_dbm=-130.00 "
                           "max_dbm=-40.00 waterfall=" +
                               sim::streamIdText(waterfall) + " " + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(waterfall, "line_duration=80 " + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0, "in_use=1 pan=" + sim::streamIdText(test::kPan) +
                   " RF_frequency=14.074000 mode=USB filter_lo=100 filter_hi=2900 active=1 tx=1 "
                   "index_letter=A mode_list=LSB,USB,CW,DIGU " +
                   ours())));
        ASSERT_TRUE(runEventsUntil([&] {
            return controller->rooms().session->slices().size() == 1 && view().myPanafall() &&
                   view().isVisible();
        }));
        ASSERT_TRUE(sim->waitForStreamDestination());
        // The spectrum streams at 25 frames a second: the same frame each time, so that the
        // trace is the same whenever the screen is compared with a whole repaint.
        std::vector<std::uint16_t> bins(2048);
        for (std::size_t i = 0; i < bins.size(); ++i) {
            bins[i] = static_cast<std::uint16_t>(150 + (i * 37) % 11);
        }
        frames_.setInterval(kFramePeriodMs);
        QObject::connect(&frames_, &QTimer::timeout,
                         [this, bins] { sim->sendFftFrame(test::kPan, bins, frameIndex_++, 2); });
        frames_.start();
        ASSERT_TRUE(runEventsUntil([&] { return view().firstFftReceived(); }));
        // The heads-up display floats over the pan's top right: out of the way of the flags.
        controller->rooms().hud->hide();
    }

    // The event loop as the program runs it (it waits for events between them) for `ms`.
    static void runFor(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The operator's ways of tuning slice A to 14.100 MHz without touching the pan.
    void tuneFromOutside(From from) {
        if (from == From::CatServer) {
            controller->rooms().prefsWindow->show();
            prefsControl<QTabWidget>("prefsTabView").setCurrentIndex(0);
            const std::uint16_t port = test::unusedLoopbackPort();
            auto& field = prefsControl<TextField>("catServerPortField");
            field.setFocus();
            field.selectAll();
            QTest::keyClicks(&field, QString::number(port));
            QTest::keyClick(&field, Qt::Key_Return);
            prefsControl<CheckBox>("catServerCheckBox").click();
            ASSERT_TRUE(runEventsUntil([&] {
                return prefsControl<QLabel>("catServerStatus").text().startsWith("Listening");
            }));
            controller->rooms().prefsWindow->hide();
            auto answer = std::async(std::launch::async, [port] {
                test::CatTestClient program(port);
                return program.ask("F 14100000");
            });
            ASSERT_TRUE(
                runEventsUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }));
            EXPECT_EQ(answer.get(), "RPRT 0\n");
        } else if (from == From::Knob) {
            ASSERT_TRUE(runEventsUntil(
                [&] { return prefsControl<QLabel>("doroControlStatus").text() == "Reading"; }));
            knob_.send("U04;");  // a fast turn up: 50 steps of 100 Hz, to 14.079 MHz
        } else {
            TextField& field = *mainControls().vfo_mhz;
            field.window()->activateWindow();
            field.setFocus();
            field.selectAll();
            QTest::keyClicks(&field, QStringLiteral("14.1"));
            QTest::keyClick(&field, Qt::Key_Return);
        }
        // "slice tune 0 14.100000" from the CAT server, "14.10000" typed; the knob's steps.
        ASSERT_TRUE(runEventsUntil([&] {
            const auto sent = sim->commandTexts();
            return std::any_of(sent.begin(), sent.end(), [](const std::string& command) {
                return command.starts_with("slice tune 0 ");
            });
        }));
    }

    // The view's pixels on the screen, and the view drawn whole now.
    QImage onScreen() {
        const QRect area(view().mapToGlobal(QPoint()), view().size());
        return view()
            .screen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage wholeRepaint() { return view().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void save(const QImage& image, const std::string& what) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
        const std::string name = "panadapter_tuned_by_" + fromName(GetParam()) + "_" + what;
        EXPECT_TRUE(image.save(
            QStringLiteral(VM_SCREENSHOT_DIR "/") + QString::fromStdString(name) + ".png", "PNG"));
    }

    QTimer frames_;
    std::uint32_t frameIndex_ = 0;
    test::PseudoTerminal knob_;
};

// The pixels of `area` that differ between the two pictures.
int differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return n;
}

TEST_P(PanadapterOnScreen, TheFlagAndTheLineMoveWithinOneFrame) {
    ASSERT_NO_FATAL_FAILURE(start());
    runFor(3 * kFramePeriodMs);
    const QImage before = onScreen();
    save(before, "before");
    const int width = view().width();
    const auto column = [&](double mhz) { return int((mhz - 14.0) / 0.2 * width); };

    ASSERT_NO_FATAL_FAILURE(tuneFromOutside(GetParam()));
    // Tuned: to 14.100 MHz, or up by the knob's turn.
    const auto tunedTo = [&] {
        const Text frequency = controller->rooms().session->slice(0)->sliceFrequency();
        return frequency ? std::strtod(frequency->c_str(), nullptr) : 0.0;
    };
    const double target = GetParam() == From::Knob ? 0 : 14.1;
    ASSERT_TRUE(runEventsUntil([&] {
        return target == 0 ? std::abs(tunedTo() - 14.074) > 1e-7
                           : std::abs(tunedTo() - target) < 1e-9;
    }));
    runFor(kFramePeriodMs);
    // Held still while the two are taken.
    frames_.stop();
    const QImage after = onScreen();
    const QImage whole = wholeRepaint();
    save(after, "after");
    ASSERT_EQ(after.size(), whole.size());
    // The flags' rows across the view, and the columns of the old and the new line.
    const struct {
        const char* name;
        QRect area;
    } parts[] = {
        {"the flag row", QRect(0, 0, width, 50)},
        {"the old line", QRect(column(14.074) - 3, 0, 7, view().height())},
        {"the new line", QRect(column(tunedTo()) - 3, 0, 7, view().height())},
    };
    for (const auto& part : parts) {
        const int stale = differing(after, whole, part.area & after.rect());
        EXPECT_EQ(stale, 0) << part.name;
        if (stale != 0) {
            save(whole, "whole_repaint");
        }
    }
    EXPECT_GT(differing(before, after, parts[0].area), 0) << "the flag moved";
}

INSTANTIATE_TEST_SUITE_P(Tuned, PanadapterOnScreen,
                         ::testing::Values(From::CatServer, From::TypedFrequency, From::Knob),
                         [](const ::testing::TestParamInfo<From>& param) {
                             return fromName(param.param);
                         });

}  // namespace
}  // namespace vm
