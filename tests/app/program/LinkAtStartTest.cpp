// The program as a logger starts it: `velmorasdr 'kbrx://tune?freq=14.2&mode=usb'` on an X server
// with a window manager, no copy of it running. It opens the radio it opened last (the simulated
// radio, found by discovery) and then tunes it as the link asks. The test runs in a network
// namespace of its own, so that the program's discovery port is its own.
#include "ProgramRun.h"

#include "support/XvfbDesktop.h"
#include "support/sim/SimLines.h"
#include "support/sim/SimRadio.h"

#include <QCoreApplication>

#include <algorithm>
#include <fstream>
#include <thread>

namespace vm {
namespace {

using namespace std::chrono_literals;

bool received(const sim::SimRadio& radio, const std::string& command) {
    const auto texts = radio.commandTexts();
    return std::find(texts.begin(), texts.end(), command) != texts.end();
}

TEST(LinkAtStart, TheProgramStartedByALinkTunesItsSavedRadio) {
    static int argc = 1;
    static char name[] = "test_app_link_at_start";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    const test::XvfbDesktop desktop;
    ASSERT_TRUE(desktop.started()) << desktop.failure();
    const test::XvfbServer& xvfb = desktop.server();

    const auto radio = sim::SimRadio::start();
    ASSERT_TRUE(radio);
    radio->scriptStartupReplies();
    test::ProgramRun run("link-at-start");
    std::filesystem::create_directories(run.preferences().parent_path());
    std::ofstream(run.preferences())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>check_for_updates</key><integer>0</integer>"
           "<key>dororadio_radio_name</key><string>"
        << radio->identity().nickname << "</string></dict></plist>\n";
    ASSERT_TRUE(run.start({QStringLiteral("kbrx://tune?freq=14.2&mode=usb")}));
    ASSERT_TRUE(run.waitForLog("openDoroSDR:Open"));
    ASSERT_TRUE(run.waitForLog("handleURLEvent:url:[kbrx://tune?freq=14.2&mode=usb] waiting"));

    // The radio announces itself each second, as a radio does, until the program has opened it.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (radio->sessionCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        radio->announce({"127.0.0.1", 4992});
        radio->waitForSessions(1, 1s);
    }
    ASSERT_EQ(radio->sessionCount(), 1) << run.log();
    ASSERT_TRUE(radio->waitForCommand("client program velmoraSDR")) << run.log();

    // What the radio reports for the program once bound: a panadapter and slice 0 on it, active.
    const std::string ours = "client_handle=0x" + radio->identity().handle;
    ASSERT_TRUE(radio->sendStatus(
        sim::panStatus(0x40000000,
                       "center=7.100000 bandwidth=0.200000 band=40 min_dbm=-130.00 max_dbm=-40.00 "
                       "fps=25 average=40 rfgain=0 waterfall=0x42000000 " +
                           ours)));
    ASSERT_TRUE(radio->sendStatus(
        sim::waterfallStatus(0x42000000, "line_duration=80 color_gain=60 auto_black=1")));
    ASSERT_TRUE(radio->sendStatus(sim::sliceStatus(
        0,
        "in_use=1 RF_frequency=7.074000 mode=DIGU mode_list=LSB,USB,CW,AM,DIGU active=1 "
        "filter_lo=100 filter_hi=2900 pan=0x40000000 index_letter=A " +
            ours)));
    for (const char* command : {"slice tune 0 14.2", "slice set 0 mode=USB"}) {
        EXPECT_TRUE(radio->waitForCommand(command, 60s)) << command << "\n" << run.log();
    }

    // The screen as the operator sees it then.
    const std::filesystem::path shots(VM_SCREENSHOT_DIR);
    std::filesystem::create_directories(shots);
    const std::string grab = "DISPLAY=" + xvfb.display() + " import -window root '" +
                             (shots / "link_at_start_openbox.png").string() + "'";
    EXPECT_EQ(std::system(grab.c_str()), 0);
    EXPECT_TRUE(received(*radio, "slice tune 0 14.2"));
}

}  // namespace
}  // namespace vm
