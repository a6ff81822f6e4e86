// Arbitrary payloads as FFT packets (fuzz_fft_intake) or waterfall tiles (fuzz_tile_intake): the
// first byte picks the firmware layout (even: older than 3.3, odd: 3.3), the rest is the VITA
// payload, in a buffer of exactly that size. The views read every bin they are given, so a frame
// or tile that points past its datagram shows up at once.
#include "FuzzHarnesses.h"
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "radio/VITA.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vm::fuzz {
namespace displaystream {

struct ReadingViews : PanafallData, WaterfallData {
    void fftFrame(const PanafallFFTFrame& frame) override {
        for (std::uint32_t i = 0; i < frame.numBins; ++i) {
            sum += frame.bins[i];
        }
    }
    void waterfallTile(const std::shared_ptr<WaterfallTile>& tile) override {
        for (const std::uint16_t value : tile->waterFallBinData) {
            sum += value;
        }
    }
    unsigned sum = 0;
};

// The views every input is shown to, never destroyed: the dispatch threads go first at exit.
const std::shared_ptr<ReadingViews>& views() {
    static const auto& shown = *new std::shared_ptr<ReadingViews>(std::make_shared<ReadingViews>());
    return shown;
}

VITA packetOf(const std::uint8_t* data, std::size_t size) {
    VITA packet;
    packet.fversion = size > 0 && (data[0] & 1) ? 3.3 : 3.2;
    const std::size_t skip = size > 0 ? 1 : 0;
    packet.datagram = std::string_view(reinterpret_cast<const char*>(data) + skip, size - skip);
    packet.payload = packet.datagram.data();
    packet.payloadLength = static_cast<std::uint32_t>(packet.datagram.size());
    return packet;
}

// The packet handed to a new display of that kind, which shows it to the views.
template <typename Display>
int intake(const std::uint8_t* data, std::size_t size, const char* streamId) {
    const VITA packet = packetOf(data, size);
    const auto display = Display::create(nullptr, streamId);
    display->setDelegate(views());
    display->streamHandler(packet);
    display->runQueue()->sync([] {});
    return 0;
}

}  // namespace displaystream

int fftIntake(const std::uint8_t* data, std::size_t size) {
    return displaystream::intake<Panafall>(data, size, "0x40000000");
}

int tileIntake(const std::uint8_t* data, std::size_t size) {
    return displaystream::intake<Waterfall>(data, size, "0x42000000");
}

}  // namespace vm::fuzz
