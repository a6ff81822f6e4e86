/*
 * Produces and checks the simulated radio's audio: sine tones, 16-bit conversion, Opus encoding
 * and decoding with libopus at 24000 Hz stereo, and big-endian float payloads. `readStreamPacket`
 * splits a client datagram into its 28-byte header fields and payload, and the analysis functions
 * measure a decoded mono signal's frequency and level. The encoder keeps a running frame count so
 * successive `tone` calls make one continuous signal.
 */
#include "support/sim/SimAudio.h"

#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vm::sim {

std::vector<float> stereoTone(double hz, double rate, std::size_t frames, double amplitude,
                              std::size_t firstFrame) {
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // `firstFrame` lets a later call continue where an earlier one stopped, without a phase
        // jump.
        const double t = double(firstFrame + i) / rate;
        const auto value = float(amplitude * std::sin(2 * std::numbers::pi * hz * t));
        out[i * 2] = value;
        out[i * 2 + 1] = value;
    }
    return out;
}

std::vector<std::int16_t> toInt16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float s) {
        // Clamped, then scaled by 32767: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives
        // 16383.5, which rounds to 16384.
        return std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    return out;
}

SimOpusEncoder::SimOpusEncoder() {
    int error = 0;
    encoder_ = opus_encoder_create(kOpusRate, 2, OPUS_APPLICATION_AUDIO, &error);
    // 96 kbit/s for the stereo stream.
    opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(96000));
}

SimOpusEncoder::~SimOpusEncoder() { opus_encoder_destroy(encoder_); }

std::string SimOpusEncoder::encode(const std::int16_t* frames) {
    unsigned char packet[4000];
    const opus_int32 size = opus_encode(encoder_, frames, kOpusFrames, packet, sizeof packet);
    // A failed encode (negative size) gives an empty packet.
    return size > 0 ? std::string(reinterpret_cast<char*>(packet), std::size_t(size))
                    : std::string();
}

std::vector<std::string> SimOpusEncoder::tone(double hz, int packets, double amplitude) {
    std::vector<std::string> out;
    for (int p = 0; p < packets; ++p) {
        // `frame_` advances 240 per packet, so every packet, across calls too, continues the same
        // sine.
        const auto pcm = toInt16(stereoTone(hz, kOpusRate, kOpusFrames, amplitude, frame_));
        frame_ += kOpusFrames;
        out.push_back(encode(pcm.data()));
    }
    return out;
}

SimOpusDecoder::SimOpusDecoder() {
    int error = 0;
    decoder_ = opus_decoder_create(kOpusRate, 2, &error);
}

SimOpusDecoder::~SimOpusDecoder() { opus_decoder_destroy(decoder_); }

std::vector<std::int16_t> SimOpusDecoder::decode(std::string_view packet) {
    std::vector<std::int16_t> pcm(5760 * 2);
    const int frames = opus_decode(decoder_, reinterpret_cast<const unsigned char*>(packet.data()),
                                   opus_int32(packet.size()), pcm.data(), 5760, 0);
    // A packet that fails to decode (negative count) gives an empty vector; otherwise the buffer
    // is cut to the decoded stereo frames.
    pcm.resize(frames > 0 ? std::size_t(frames) * 2 : 0);
    return pcm;
}

std::string bigEndianFloats(const std::vector<float>& samples) {
    std::string out(samples.size() * 4, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        uint32_t word;
        std::memcpy(&word, &samples[i], 4);
        for (int b = 0; b < 4; ++b) {
            // Byte 0 takes the top 8 bits: 1.0f is 0x3F800000 and becomes 3F 80 00 00.
            out[i * 4 + std::size_t(b)] = char((word >> (24 - 8 * b)) & 0xFF);
        }
    }
    return out;
}

std::vector<float> floatsFromBigEndian(std::string_view bytes) {
    // Trailing bytes short of a full word are ignored.
    std::vector<float> out(bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            word = word << 8 | uint8_t(bytes[i * 4 + std::size_t(b)]);
        }
        std::memcpy(&out[i], &word, 4);
    }
    return out;
}

namespace {

uint32_t wordAt(std::string_view bytes, std::size_t index) {
    uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b) {
        word = word << 8 | uint8_t(bytes[index * 4 + b]);
    }
    return word;
}

}  // namespace

std::optional<ReceivedPacket> readStreamPacket(std::string_view datagram) {
    // 28 bytes are the first seven words: header word, stream id, OUI, the two class codes, and 12
    // bytes of timestamps.
    if (datagram.size() < 28) {
        return std::nullopt;
    }
    ReceivedPacket p;
    const uint32_t w0 = wordAt(datagram, 0);
    // Word 0 from the top: 4 bits of type, then bit 27 and bit 26 as flags, 2 bits each at 23-22
    // and 21-20, 4 bits of count at 19-16, and a 16-bit size.
    p.packetType = uint8_t(w0 >> 28);
    p.classIdPresent = (w0 >> 27) & 1;
    p.trailerPresent = (w0 >> 26) & 1;
    p.tsi = uint8_t((w0 >> 22) & 3);
    p.tsf = uint8_t((w0 >> 20) & 3);
    p.packetCount = uint8_t((w0 >> 16) & 0xF);
    p.packetSize = uint16_t(w0 & 0xFFFF);
    p.streamId = wordAt(datagram, 1);
    p.oui = wordAt(datagram, 2);
    const uint32_t codes = wordAt(datagram, 3);
    p.informationClassCode = uint16_t(codes >> 16);
    p.packetClassCode = uint16_t(codes & 0xFFFF);
    // Timestamps stay raw; the payload is everything after byte 28, trailer included even when
    // `trailerPresent` is set.
    p.timestamps = std::string(datagram.substr(16, 12));
    p.payload = std::string(datagram.substr(28));
    return p;
}

double toneFrequency(const std::vector<float>& mono, double rate) {
    std::vector<double> rising;
    for (std::size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0 && mono[i] >= 0) {
            // Interpolated crossing.
            const double fraction = mono[i - 1] / double(mono[i - 1] - mono[i]);
            rising.push_back(double(i - 1) + fraction);
        }
    }
    if (rising.size() < 2) {
        return 0;
    }
    // n crossings span n - 1 periods: 11 crossings 240 samples apart at 24000 Hz are 10 periods in
    // 10 ms, so 1000 Hz. Fewer than two crossings give 0.
    return rate * double(rising.size() - 1) / (rising.back() - rising.front());
}

double medianToneFrequency(const std::vector<float>& mono, double rate) {
    std::vector<double> crossings, periods;
    for (std::size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0 && mono[i] >= 0) {
            crossings.push_back(double(i - 1) + mono[i - 1] / double(mono[i - 1] - mono[i]));
        }
    }
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        periods.push_back(crossings[i] - crossings[i - 1]);
    }
    if (periods.empty()) {
        return 0;
    }
    // Only the middle element is put in place; with an even count it takes the upper of the two
    // middle periods.
    std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2),
                     periods.end());
    return rate / periods[periods.size() / 2];
}

double rmsLevel(const std::vector<float>& mono) {
    double sum = 0;
    for (const float s : mono) {
        sum += double(s) * s;
    }
    // An empty signal has level 0.
    return mono.empty() ? 0 : std::sqrt(sum / double(mono.size()));
}

}  // namespace vm::sim
