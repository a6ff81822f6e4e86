/*
 * Converts PCM between two stream formats in chunks the caller pulls. Each chunk is decoded to
 * interleaved floats, mapped to the output channel count, resampled and encoded into the caller's
 * buffer list. create picks the resampling path once from the rate ratio: none at 1, a half-band
 * filter at exactly 2 or 0.5, and libsamplerate for any other valid ratio. fillComplexBuffer
 * drives the work, reading input through pull and writing output through write. Input or output
 * that does not fit one call is kept and emitted first by the next, and reset drops that carried
 * state.
 */
#include "platform/audio/AudioConverter.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vm {

// *converter is reset before any check, so every failure after the null test leaves it empty. An
// early return after src_new frees the resampler through the unfinished converter's destructor.
OSStatus AudioConverter::create(const AudioStreamBasicDescription& source,
                                const AudioStreamBasicDescription& destination,
                                std::unique_ptr<AudioConverter>* converter) {
    if (!converter) {
        return kAudioParamError;
    }
    converter->reset();
    PcmLayout in;
    PcmLayout out;
    if (!pcmLayout(source, &in) || !pcmLayout(destination, &out)) {
        return kAudioFormatUnsupportedError;
    }
    // Counts may differ only when one side is mono: 1→2 and 2→1 pass, while 2→6 is refused.
    if (in.channels != out.channels && in.channels != 1 && out.channels != 1) {
        return kAudioFormatUnsupportedError;
    }
    std::unique_ptr<AudioConverter> made(new AudioConverter);
    made->sourceFormat_ = source;
    made->destinationFormat_ = destination;
    made->in_ = in;
    made->out_ = out;
    // For example, 48000 to 24000 gives 0.5 and the half-band filter, while 44100 to 48000 gives
    // about 1.088 and libsamplerate.
    made->ratio_ = destination.mSampleRate / source.mSampleRate;
    if (made->ratio_ == 2 || made->ratio_ == 0.5) {
        made->halfBand_ = std::make_unique<HalfBandResampler>(
            made->ratio_ == 2 ? HalfBandResampler::Direction::Up
                              : HalfBandResampler::Direction::Down,
            out.channels);
    } else if (made->ratio_ != 1) {
        int error = 0;
        // The resampler takes the output channel count because channels are mapped before
        // resampling.
        made->resampler_ = src_new(SRC_SINC_MEDIUM_QUALITY, int(out.channels), &error);
        if (!made->resampler_ || src_is_valid_ratio(made->ratio_) == 0) {
            return kAudioFormatUnsupportedError;
        }
    }
    // Each scratch buffer holds kChunk frames: decoded_ in input channels, mapped_ and resampled_
    // in output channels. Every pull and resample request is capped to fit.
    made->inputList_.resize(audioBufferListSize(in.buffers()));
    made->decoded_.resize(std::size_t(kChunk) * in.channels);
    made->mapped_.resize(std::size_t(kChunk) * out.channels);
    made->resampled_.resize(std::size_t(kChunk) * out.channels);
    *converter = std::move(made);
    return 0;
}

AudioConverter::~AudioConverter() {
    if (resampler_) {
        src_delete(resampler_);
    }
}

// Clears held input, pending half-band output, the filters' history and the stock_/lookahead_
// estimate, so nothing from before is emitted next.
void AudioConverter::reset() {
    heldFrames_ = heldOffset_ = 0;
    stock_ = lookahead_ = 0;
    if (resampler_) {
        src_reset(resampler_);
    }
    if (halfBand_) {
        halfBand_->reset();
    }
    pendingOffset_ = pendingFrames_ = 0;
}

OSStatus AudioConverter::maximumOutputPacketSize(std::uint32_t* size) const {
    if (!size) {
        return kAudioParamError;
    }
    *size = out_.bytesPerFrame;
    return 0;
}

OSStatus AudioConverter::pull(AudioConverterInputProc input, std::uint32_t want, float* dst,
                              std::uint32_t* got) {
    *got = 0;
    // The list is set to in_.buffers() empty buffers before each call, so buffers from the last
    // call are not reused. Interleaved input uses one buffer holding all channels, planar input
    // one buffer per channel.
    auto* list = reinterpret_cast<AudioBufferList*>(inputList_.data());
    list->mNumberBuffers = in_.buffers();
    for (std::uint32_t b = 0; b < in_.buffers(); ++b) {
        audioBuffers(list)[b] = AudioBuffer{in_.interleaved ? in_.channels : 1, 0, nullptr};
    }
    std::uint32_t count = want;
    AudioStreamPacketDescription* descriptions = nullptr;
    if (OSStatus status = input(&count, list, &descriptions)) {
        return status;
    }
    // frames is capped by the reported count, by want, and by each buffer's bytes: a 4000-byte
    // buffer at 8 bytes per frame allows 500 frames. A buffer with no data is an error only when
    // frames remain.
    std::uint32_t frames = std::min(count, want);
    if (list->mNumberBuffers < in_.buffers()) {
        return kAudioParamError;
    }
    for (std::uint32_t b = 0; b < in_.buffers(); ++b) {
        const AudioBuffer& buffer = audioBuffers(list)[b];
        frames = std::min(frames, buffer.mDataByteSize / in_.bytesPerFrame);
        if (!buffer.mData && frames > 0) {
            return kAudioParamError;
        }
    }
    // Decode to interleaved floats of the input channels.
    const std::uint32_t inChannels = in_.channels;
    // Each channel is read with a stride of bytesPerFrame and stored in every inChannels-th float
    // of decoded_, starting at index c.
    for (std::uint32_t c = 0; c < inChannels; ++c) {
        const auto* base =
            static_cast<const std::uint8_t*>(audioBuffers(list)[in_.interleaved ? 0 : c].mData);
        const std::size_t offset = in_.interleaved ? std::size_t(c) * in_.bytesPerSample : 0;
        if (frames > 0) {
            decodeSamples(in_, base + offset, in_.bytesPerFrame, decoded_.data() + c, inChannels,
                          frames);
        }
    }
    // Map to the output channels.
    const std::uint32_t outChannels = out_.channels;
    // Equal counts copy straight through, and mono input is copied to every output channel.
    // Otherwise, as create allows only then, the output is mono and gets the mean: L 0.5 and R
    // -0.1 give 0.2.
    if (inChannels == outChannels) {
        std::memcpy(dst, decoded_.data(), sizeof(float) * frames * inChannels);
    } else if (inChannels == 1) {
        for (std::uint32_t f = 0; f < frames; ++f) {
            std::fill_n(dst + std::size_t(f) * outChannels, outChannels, decoded_[f]);
        }
    } else {
        for (std::uint32_t f = 0; f < frames; ++f) {
            float sum = 0;
            for (std::uint32_t c = 0; c < inChannels; ++c) {
                sum += decoded_[std::size_t(f) * inChannels + c];
            }
            dst[f] = sum / float(inChannels);
        }
    }
    *got = frames;
    return 0;
}

void AudioConverter::write(const float* frames, std::uint32_t count, AudioBufferList* out,
                           std::uint32_t at) const {
    for (std::uint32_t c = 0; c < out_.channels; ++c) {
        auto* base = static_cast<std::uint8_t*>(audioBuffers(out)[out_.interleaved ? 0 : c].mData);
        const std::size_t offset = out_.interleaved ? std::size_t(c) * out_.bytesPerSample : 0;
        encodeSamples(out_, frames + c, out_.channels,
                      base + std::size_t(at) * out_.bytesPerFrame + offset, out_.bytesPerFrame,
                      count);
    }
}

// Asks the input for just what the rest of the output needs (the filter takes in exactly what it
// is given); an output frame that does not fit this call is written first by the next.
OSStatus AudioConverter::fillHalfBand(AudioConverterInputProc input, std::uint32_t capacity,
                                      AudioBufferList* outData, std::uint32_t* written) {
    const bool up = halfBand_->direction() == HalfBandResampler::Direction::Up;
    while (*written < capacity) {
        if (pendingFrames_ == 0) {
            const std::uint32_t rest = capacity - *written;
            // Up doubles, so rest 5 asks for 3 input frames and gets 6, leaving one pending. Down
            // halves, so it asks for 2·rest. The caps keep the filter's output within resampled_.
            const std::uint32_t want =
                up ? std::min((rest + 1) / 2, kChunk / 2) : std::min(2 * rest, kChunk);
            std::uint32_t got = 0;
            if (OSStatus status = pull(input, want, mapped_.data(), &got)) {
                return status;
            }
            if (got == 0) {
                return 0;
            }
            pendingOffset_ = 0;
            pendingFrames_ = halfBand_->process(mapped_.data(), got, resampled_.data());
        }
        const std::uint32_t n = std::min(pendingFrames_, capacity - *written);
        write(resampled_.data() + std::size_t(pendingOffset_) * out_.channels, n, outData,
              *written);
        *written += n;
        // Whatever did not fit stays at pendingOffset_ and is written before any new input is
        // pulled.
        pendingOffset_ += n;
        pendingFrames_ -= n;
    }
    return 0;
}

OSStatus AudioConverter::fillComplexBuffer(
    AudioConverterInputProc input, std::uint32_t* ioOutputDataPackets, AudioBufferList* outData,
    AudioStreamPacketDescription* /*outPacketDescriptions*/) {
    if (!ioOutputDataPackets || !outData || outData->mNumberBuffers < out_.buffers()) {
        return kAudioParamError;
    }
    // Capacity is the smallest of the request and every buffer's room; a buffer with no data makes
    // it 0, so nothing is pulled.
    std::uint32_t capacity = *ioOutputDataPackets;
    for (std::uint32_t b = 0; b < out_.buffers(); ++b) {
        const AudioBuffer& buffer = audioBuffers(outData)[b];
        capacity = std::min(capacity, buffer.mData ? buffer.mDataByteSize / out_.bytesPerFrame : 0);
    }
    std::uint32_t written = 0;
    OSStatus status = 0;
    if (halfBand_) {
        status = fillHalfBand(input, capacity, outData, &written);
    } else if (!resampler_) {
        while (written < capacity) {
            std::uint32_t got = 0;
            status = pull(input, std::min(capacity - written, kChunk), mapped_.data(), &got);
            if (status || got == 0) {
                break;
            }
            write(mapped_.data(), got, outData, written);
            written += got;
        }
    } else {
        bool inputEnded = false;
        while (written < capacity) {
            // Held input stays in mapped_ between calls; new input is pulled only once all of it
            // is used.
            if (heldFrames_ == 0 && !inputEnded) {
                // Only what the resampler lacks for the rest of the output: libsamplerate takes in
                // all it is given, so asking for more each time would move input from the
                // caller's buffer into the resampler a little at every call, and the caller's
                // buffer would seem to run low while the resampler sat on its audio.
                const double needed = double(capacity - written) / ratio_ + lookahead_ - stock_;
                const auto want = std::uint32_t(std::clamp(std::ceil(needed), 1.0, double(kChunk)));
                status = pull(input, want, mapped_.data(), &heldFrames_);
                heldOffset_ = 0;
                if (status) {
                    break;
                }
                // Zero frames marks the end of input; the resampler is still called with no input,
                // and the loop ends once that too yields nothing.
                inputEnded = heldFrames_ == 0;
            }
            SRC_DATA data{};
            data.data_in = mapped_.data() + std::size_t(heldOffset_) * out_.channels;
            data.input_frames = long(heldFrames_);
            data.data_out = resampled_.data();
            data.output_frames = long(std::min(capacity - written, kChunk));
            data.src_ratio = ratio_;
            if (src_process(resampler_, &data) != 0) {
                status = kAudioFormatUnsupportedError;
                break;
            }
            // Used input leaves the held window; the rest is fed on the next pass or the next
            // call.
            heldOffset_ += std::uint32_t(data.input_frames_used);
            heldFrames_ -= std::uint32_t(data.input_frames_used);
            stock_ += double(data.input_frames_used) - double(data.output_frames_gen) / ratio_;
            if (heldFrames_ == 0 && data.output_frames_gen < data.output_frames) {
                lookahead_ = std::max(lookahead_, stock_);  // it ran out of input
            }
            write(resampled_.data(), std::uint32_t(data.output_frames_gen), outData, written);
            written += std::uint32_t(data.output_frames_gen);
            if (inputEnded && data.output_frames_gen == 0) {
                break;
            }
        }
    }
    // Each buffer reports the bytes written, and the frame count goes back even when status
    // carries an error after a partial fill.
    for (std::uint32_t b = 0; b < out_.buffers(); ++b) {
        audioBuffers(outData)[b].mDataByteSize = written * out_.bytesPerFrame;
    }
    *ioOutputDataPackets = written;
    return status;
}

}  // namespace vm
