// What a radio's discovery record tells at a glance: its firmware's major and minor number, and
// whether another client holds it.
#include "app/control/RadioInstanceLookups.h"
#include "radio/RadioInstance.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using lookups::busyRadio;
using lookups::radioFirmwareVersion;

struct FirmwareCase {
    const char* name;
    const char* version;
    // With no radio open, the version is always reported as 0.0, whatever the string holds.
    bool radioOpen;
    double expected;
};

void PrintTo(const FirmwareCase& c, std::ostream* os) { *os << c.name; }

class FirmwareVersion : public ::testing::TestWithParam<FirmwareCase> {};

TEST_P(FirmwareVersion, MajorPlusATenthOfMinorForFourParts) {
    RadioInstance radio;
    radio.version = std::string(GetParam().version);
    // DOUBLE_EQ allows for the rounding in 3 + 0.4.
    EXPECT_DOUBLE_EQ(radioFirmwareVersion(&radio, GetParam().radioOpen), GetParam().expected);
}

// Only a version string of exactly four parts counts; three or five parts, an empty string, or no
// open radio all give 0.0.
INSTANTIATE_TEST_SUITE_P(Versions, FirmwareVersion,
                         ::testing::Values(FirmwareCase{"FourParts", "3.4.12.345", true, 3.4},
                                           FirmwareCase{"MinorZero", "2.0.1.7", true, 2.0},
                                           FirmwareCase{"ThreeParts", "3.4.12", true, 0.0},
                                           FirmwareCase{"FiveParts", "3.4.12.345.6", true, 0.0},
                                           FirmwareCase{"Empty", "", true, 0.0},
                                           FirmwareCase{"NoRadioOpen", "3.4.12.345", false, 0.0}),
                         [](const auto& c) { return std::string(c.param.name); });

// A null record gives 0.0 even when a radio is open.
TEST(FirmwareVersion, NoRecordIsNoVersion) { EXPECT_EQ(radioFirmwareVersion(nullptr, true), 0.0); }

TEST(BusyRadio, ARadioInUseIsBusyAndSaysByWhom) {
    RadioInstance radio;
    // Busy is decided from this exact status text; the loop below shows that lowercase "in_use"
    // does not count.
    radio.status = "In_Use";
    radio.inUseIp = "192.168.1.40";
    radio.inUseHost = "shack-pc";
    test::LogCapture capture;
    // The second argument is this client's own address, which goes into the log beside the
    // holder's address and host name.
    EXPECT_TRUE(busyRadio(radio, "192.168.1.7"));
    // A busy radio logs four lines with padded labels: the status, the holder's address, the
    // holder's host name and the client's own address.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "busyRadio:status    : In_Use", "busyRadio:inUseIp   : 192.168.1.40",
                  "busyRadio:inUseHost : shack-pc", "busyRadio:_my_ip    : 192.168.1.7"}));

    for (const char* status : {"Available", "in_use", ""}) {
        radio.status = std::string(status);
        EXPECT_FALSE(busyRadio(radio, "192.168.1.7")) << status;
    }
    // An unset status is not busy, in the same way as an empty one.
    radio.status.reset();
    EXPECT_FALSE(busyRadio(radio, "192.168.1.7"));
    // The four lines all come from the first call; the five calls that found no busy radio logged
    // nothing.
    EXPECT_EQ(capture.lines().size(), 4u) << "only a busy radio is logged";
}

}  // namespace
}  // namespace vm
