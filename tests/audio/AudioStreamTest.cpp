// The audio stream objects on their own: the packet-count check, the packets they send with their
// exact headers, DAX byte order and packet splitting, their status tables, and the session's
// routes that make, feed and remove them.
#include "attach/RadioObjects.h"
#include "audio/DAXAudio.h"
#include "audio/OpusAudio.h"
#include "audio/RemoteAudio.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Radio.h"
#include "radio/RadioLines.h"
#include "radio/RadioStreams.h"
#include "support/QueueBarrier.h"
#include "support/StatusTableWalk.h"
#include "support/sim/SimAudio.h"

#include "../radio/RadioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

namespace vm {
namespace {

using test::waitFor;

// The session as the stream objects see it: it records what they send.
class FakeLink : public RadioLink {
public:
    // Each command is appended under the mutex, so sends from any thread are kept in the order
    // they were made, and the tests compare the whole list.
    void commandToRadio(const std::string& command) override {
        std::lock_guard lock(mutex);
        commands.push_back(command);
    }
    // Records the command just as the plain overload does and answers sequence 1. The delegate is
    // dropped, so no reply ever comes back to the caller.
    std::optional<std::uint32_t> commandToRadio(const std::string& command,
                                                std::weak_ptr<RadioDelegate>) override {
        commandToRadio(command);
        return 1;
    }
    std::shared_ptr<RadioInstance> radioRecord() const override { return record; }
    int logLevel() const override { return 0; }
    // Each packet is kept whole and success is reported, so tests can read its exact bytes with
    // wordAt.
    bool txStreamPacket(const Bytes& packet) override {
        std::lock_guard lock(mutex);
        packets.push_back(packet);
        return true;
    }
    // Only number 2 has a slice, which matches the "slice=2" status in the DAX send test. Any
    // other number, such as the -1 in the test that sends nothing, yields null.
    std::shared_ptr<Slice> sliceAt(int number) const override {
        return number == 2 ? slice : nullptr;
    }
    // Recorded with a prefix ("old 3", "v3 3"), so the command list shows which creation path ran
    // and for which channel.
    void cmdNewAudioStream(int channel) override {
        commandToRadio("old " + std::to_string(channel));
    }
    void cmdNewAudioStreamV3(int channel) override {
        commandToRadio("v3 " + std::to_string(channel));
    }
    // Only counts the calls: the closing test expects 1 after two closeStream calls and none from
    // a destructor alone.
    void cmdRemoveAudioStreamHandler(const std::shared_ptr<DAXAudio>&) override { ++removals; }

    std::mutex mutex;
    std::vector<std::string> commands;
    std::vector<Bytes> packets;
    std::shared_ptr<RadioInstance> record = std::make_shared<RadioInstance>();
    // Left null unless a test sets it; sliceAt hands it out for number 2 only.
    std::shared_ptr<Slice> slice;  // slot 2
    int removals = 0;
};

// Implements both handler interfaces, so one recorder can be the delegate of a RemoteAudio or a
// DAXAudio stream.
class FrameRecorder : public RemoteAudioHandler, public DaxAudioStreamHandler {
public:
    void streamReceive(const StreamFrame& frame) override {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
    }
    // Takes the lock because frames are added on the stream's run queue while the test thread
    // reads the count.
    std::size_t count() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    std::mutex mutex;
    std::vector<StreamFrame> frames;
};

// Builds an encoded VITA packet of the Opus class for stream 0x04000009 with the given count in
// its header. The default payload is 8 zero bytes; callers pass a bigger one to change the sample
// count.
VITA packetWithCount(int count, std::string payload = std::string(8, '\0')) {
    return VITA(std::make_shared<Bytes>(sim::encodeVita(
        sim::streamHeader(sim::kClassOpus, 0x04000009, static_cast<uint8_t>(count)), payload)));
}

// One row: the packet counts fed in order, how many frames must reach the delegate, and the lost
// count the stream must report.
struct CountCase {
    const char* name;
    std::vector<int> counts;
    std::size_t delivered;
    std::int64_t lost;
};
// Lets gtest name a failing case by its row name instead of dumping the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class PacketCounts : public ::testing::TestWithParam<CountCase> {};

// Every count is fed through streamHandler in order. The barrier then waits until all of them have
// been handled, and rateCalculator runs on the run queue before the lost and received counters are
// read.
TEST_P(PacketCounts, DeliverAndCountLossesAsTheRadioNumbersThem) {
    const auto stream = RemoteAudio::create();
    const auto recorder = std::make_shared<FrameRecorder>();
    stream->setDelegate(std::weak_ptr<RemoteAudioHandler>(recorder));
    for (const int count : GetParam().counts) {
        stream->streamHandler(packetWithCount(count));
    }
    // Without this wait the delegate might not have seen every frame yet, and the count would
    // race.
    test::queueBarrier(stream->runQueue());
    EXPECT_EQ(recorder->count(), GetParam().delivered);
    // The lost and received figures are checked only after this runs on the stream's own queue.
    stream->runQueue()->sync([&] { stream->rateCalculator(); });
    EXPECT_EQ(stream->lostPacketCount(), GetParam().lost);
    EXPECT_EQ(stream->rxPackets(), static_cast<std::int64_t>(GetParam().delivered));
}

// The rows: any first count is accepted; 14, 15, 0, 1 is in order across the 4-bit wrap; a gap
// ahead is still delivered; a count behind the last one is dropped; and 14 followed by 1, skipping
// 15 and 0, is dropped and counted as one loss.
INSTANTIATE_TEST_SUITE_P(
    Streams, PacketCounts,
    ::testing::Values(CountCase{"FirstPacketAnyCount", {9}, 1, 0},
                      CountCase{"InOrderAcrossTheWrap", {14, 15, 0, 1}, 4, 0},
                      CountCase{"GapAheadIsDeliveredAndResynchronises", {3, 4, 6, 11}, 4, 1},
                      CountCase{"CountBehindIsDropped", {5, 2}, 1, 1},
                      CountCase{"TwoLostAcrossTheWrapDrops", {14, 1}, 1, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// Where each frame was handled: by which thread, holding the stream's run queue or not.
class WhereRecorder : public RemoteAudioHandler, public DaxAudioStreamHandler {
public:
    // What one delivery saw: the thread it ran on, whether that thread was inside the run queue,
    // and the frame's sample count.
    struct Seen {
        std::thread::id thread;
        bool heldRunQueue;
        std::int64_t numSamples;
    };
    // isCurrent is read at delivery time, so each entry records whether the handler ran while
    // holding the stream's queue.
    void streamReceive(const StreamFrame& frame) override {
        std::lock_guard lock(mutex);
        seen.push_back({std::this_thread::get_id(), runQueue->isCurrent(), frame.numSamples});
    }
    std::vector<Seen> frames() {
        std::lock_guard lock(mutex);
        return seen;
    }
    // Set by the test right after make returns and before the first feed, because streamReceive
    // reads it.
    DispatchQueuePtr runQueue;
    std::mutex mutex;
    std::vector<Seen> seen;
};

// One stream kind under test. It pairs a factory that wires the recorder with the number of
// payload bytes per reported sample.
struct DeliveryCase {
    const char* name;
    // Makes the stream with the recorder as its delegate; answers its run queue and a feed that
    // hands it the packet of this count with a payload of this many bytes.
    std::function<std::pair<DispatchQueuePtr, std::function<void(int, std::size_t)>>(
        const std::shared_ptr<WhereRecorder>&)>
        make;
    // Payload bytes per reported sample: 1 for RemoteAudio and 8 for DAXAudio. So an 8-byte
    // payload gives 8 samples on the first and 1 on the second.
    std::int64_t bytesPerSample;
};
void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

template <class Stream, class Handler>
auto deliveryStream(const std::shared_ptr<WhereRecorder>& recorder) {
    const auto stream = Stream::create();
    stream->setDelegate(std::weak_ptr<Handler>(recorder));
    // The rate timer's first tick is due at once and would hold the queue when the first packet
    // comes: stopped, and any tick already queued run, the queue is idle until the test uses it.
    stream->stopRateTimer();
    test::queueBarrier(stream->runQueue());
    // The feed captures the stream by shared pointer, so the stream lives as long as the test
    // holds the returned function.
    return std::pair<DispatchQueuePtr, std::function<void(int, std::size_t)>>(
        stream->runQueue(), [stream](int count, std::size_t bytes) {
            stream->streamHandler(packetWithCount(count, std::string(bytes, '\0')));
        });
}

class FrameDelivery : public ::testing::TestWithParam<DeliveryCase> {};

// A packet every 10 ms mostly finds its stream's queue free: the router's thread then handles the
// frame itself, holding the queue, instead of waking a pool thread for it. A busy queue still
// gets its frames in order, after what it was doing.
TEST_P(FrameDelivery, AnIdleStreamHandlesTheFrameOnTheRoutersThreadABusyOneQueuesItInOrder) {
    // The recorder has to exist before make wires it as the delegate, and its runQueue is filled
    // in from make's answer.
    const auto recorder = std::make_shared<WhereRecorder>();
    auto [queue, feed] = GetParam().make(recorder);
    recorder->runQueue = queue;
    const auto bytesPerSample = GetParam().bytesPerSample;

    // The queue is idle here, so the frame must already be recorded when feed returns.
    feed(0, 8);
    auto frames = recorder->frames();
    ASSERT_EQ(frames.size(), 1u) << "the idle stream's frame was not handled at once";
    // Handled on the calling thread, which stands in for the router's thread.
    EXPECT_EQ(frames[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(frames[0].heldRunQueue);

    // The async task blocks the queue on the future until set_value, so the next two feeds find
    // the queue busy.
    std::promise<void> release;
    queue->async([done = release.get_future().share()] { done.wait(); });
    // These two packets must be queued, not handled beside the blocking task; the size check below
    // proves neither has run yet.
    feed(1, 16);
    feed(2, 24);
    EXPECT_EQ(recorder->frames().size(), 1u) << "a frame ran beside the queue's own task";
    release.set_value();
    // After release, the barrier waits for both queued frames to run.
    test::queueBarrier(queue);
    frames = recorder->frames();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The payloads were 8, 16 and 24 bytes. For RemoteAudio that gives 8, 16 and 24 samples;
        // for DAXAudio, 1, 2 and 3.
        EXPECT_EQ(frames[i].numSamples, std::int64_t(8 * (i + 1)) / bytesPerSample) << i;
        EXPECT_TRUE(frames[i].heldRunQueue) << i;
    }
    // The queued frame ran on a queue thread, not the test thread.
    EXPECT_NE(frames[1].thread, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FrameDelivery,
    ::testing::Values(DeliveryCase{"RemoteAudio", deliveryStream<RemoteAudio, RemoteAudioHandler>,
                                   1},
                      DeliveryCase{"DaxAudio", deliveryStream<DAXAudio, DaxAudioStreamHandler>, 8}),
    [](const auto& param) { return std::string(param.param.name); });

// Reads 32-bit word number `word` and reverses its bytes, which on a little-endian host gives the
// value as sent in network order.
std::uint32_t wordAt(const Bytes& bytes, std::size_t word) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + word * 4, 4);
    return __builtin_bswap32(value);
}

// Seventeen sends check that the 4-bit packet count wraps from 15 back to 0. The trailing empty
// send must add no packet, so 18 calls leave 17 packets.
TEST(AudioStreamSend, OpusPacketHasTheExactHeaderAndTheCountWraps) {
    const auto link = std::make_shared<FakeLink>();
    const auto stream = RemoteAudio::create();
    stream->streamType.set(std::string("remote_audio_tx"));
    stream->attachedRadio(link, "0x84000001");
    const Bytes opus(45, 'x');
    for (int i = 0; i < 17; ++i) {
        stream->streamSend(opus);
    }
    stream->streamSend(Bytes());
    ASSERT_EQ(link->packets.size(), 17u);
    const Bytes& first = link->packets[0];
    // 28 header bytes plus the 45-byte payload is 73 bytes; rounded up to whole words that is the
    // 19 in the low bits of word 0.
    EXPECT_EQ(first.size(), 73u);
    // Type 3, class id, no trailer, TSI 3, TSF 1, count 0, 19 words.
    EXPECT_EQ(wordAt(first, 0), 0x38D00013u);
    EXPECT_EQ(wordAt(first, 1), 0x84000001u);
    EXPECT_EQ(wordAt(first, 2), 0x00001C2Du);
    EXPECT_EQ(wordAt(first, 3), 0x534C8005u);
    // Bytes 16 to 27 are words 4 to 6, the integer and fractional timestamps, all zero.
    EXPECT_EQ(first.substr(16, 12), std::string(12, '\0'));
    EXPECT_EQ(first.substr(28), opus);
    // The packet count sits in bits 16 to 19 of word 0. The sixteenth packet carries 15 and the
    // seventeenth wraps to 0.
    EXPECT_EQ((wordAt(link->packets[15], 0) >> 16) & 0xF, 15u);
    EXPECT_EQ((wordAt(link->packets[16], 0) >> 16) & 0xF, 0u);
}

// Before txOn is set, sending makes no packet at all; once it is 1, the packet carries the stream
// id in word 1.
TEST(AudioStreamSend, OpusAudioSendsOnlyWhileTransmitIsOn) {
    const auto link = std::make_shared<FakeLink>();
    const auto stream = OpusAudio::create();
    stream->attachedRadio(link, "0x4B000000");
    stream->streamSend(Bytes(20, 'a'));
    EXPECT_TRUE(link->packets.empty());
    stream->txOn.set(1);
    stream->streamSend(Bytes(20, 'a'));
    ASSERT_EQ(link->packets.size(), 1u);
    EXPECT_EQ(wordAt(link->packets[0], 1), 0x4B000000u);
    EXPECT_EQ(wordAt(link->packets[0], 3), 0x543C03E3u);
}

// A stream made with a radio and an id, without the session's binding: the plain stream's queue
// and packet count, holding just the radio and the id.
TEST(AudioStreamCreate, WithARadioAndAnIdAlone) {
    // The streams are made with a link and an id only, with no attachedRadio call.
    const auto link = std::make_shared<FakeLink>();
    const auto remote = RemoteAudio::create(link, "0x04000009");
    const auto opus = OpusAudio::create(link, "0x4B000000");
    struct Case {
        const char* name;
        std::shared_ptr<AudioStream> stream;
        const char* queue;
    };
    for (const Case& c :
         {Case{"RemoteAudio", remote, "RemoteAudio"}, Case{"OpusAudio", opus, "OpusAudio"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stream->radio(), link);
        EXPECT_EQ(c.stream->runQueue()->label(), c.queue);
        // -1 before any packet has been received.
        EXPECT_EQ(c.stream->rxSeq(), -1);
    }
    EXPECT_EQ(remote->streamIdRX(), "0x04000009");
    // Only the receive id is set: the transmit id stays empty and the type stays unset.
    EXPECT_EQ(remote->streamIdTX(), "");
    EXPECT_EQ(remote->streamType(), std::nullopt);
    EXPECT_EQ(opus->streamId(), "0x4B000000");
}

TEST(DaxAudio, SixHundredFramesLeaveAsThreePacketsInNetworkOrder) {
    const auto link = std::make_shared<FakeLink>();
    // The slice only has to be non-null for sliceAt(2). The deleter frees it as the int it was
    // allocated as.
    link->slice = std::shared_ptr<Slice>(reinterpret_cast<Slice*>(new int(0)),
                                         [](Slice* s) { delete reinterpret_cast<int*>(s); });
    const auto stream = DAXAudio::create();
    stream->attachedRadio(link, "0x04000008");
    // Slice 2 is found through sliceAt, dax_tx turns transmit on, and tx_stream gives the id that
    // appears in word 1 of each packet.
    Scanner status(" dax=1 slice=2 dax_tx=1 tx_stream=0x84000002");
    stream->statusParser(status, true);
    // The slice and the single "audio stream ... slice 2 gain 0" command are checked only after
    // the main queue has drained.
    test::mainQueueBarrier();
    ASSERT_TRUE(stream->slice());
    EXPECT_EQ(link->commands, (std::vector<std::string>{"audio stream 0x04000008 slice 2 gain 0"}));

    // 1200 floats are 600 interleaved stereo frames, each sample holding its own index so
    // positions can be checked.
    std::vector<float> samples(1200);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(i);
    }
    // Split at 256 frames per packet: 256 × 2 × 4 = 2048 bytes plus 28 header bytes is 2076 (519
    // words). The remaining 88 frames give 704 + 28 = 732 bytes (183 words).
    stream->streamSend(samples.data(), 600);
    ASSERT_EQ(link->packets.size(), 3u);
    const std::vector<std::size_t> sizes{2076, 2076, 732};
    const std::vector<std::uint32_t> words{519, 519, 183};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(link->packets[p].size(), sizes[p]);
        // Each packet carries its index as the count in bits 16 to 19, and its size in words in
        // the low bits.
        EXPECT_EQ(wordAt(link->packets[p], 0), 0x18D00000u | std::uint32_t(p) << 16 | words[p]);
        EXPECT_EQ(wordAt(link->packets[p], 1), 0x84000002u);
        EXPECT_EQ(wordAt(link->packets[p], 3), 0x543C03E3u);
    }
    // The second packet begins with frame 256: left sample 512, as a big-endian float.
    EXPECT_EQ(sim::floatsFromBigEndian(link->packets[1].substr(28, 8)),
              (std::vector<float>{512, 513}));
}

// With no transmit stream and slice=-1, which sliceAt answers with null, neither send produces a
// packet. The gain of 40 is stored but sends no command.
TEST(DaxAudio, WithoutTransmitOrSliceNothingIsSentAndTheGainOnlyKept) {
    const auto link = std::make_shared<FakeLink>();
    const auto stream = DAXAudio::create();
    stream->attachedRadio(link, "0x04000008");
    const float frame[2]{1, 2};
    stream->streamSend(frame, 1);
    Scanner status("slice=-1 dax_tx=1");
    stream->statusParser(status, true);
    test::mainQueueBarrier();
    stream->streamSend(frame, 1);
    stream->setRxGain(40);
    // setRxGain is applied on the run queue, so that queue is drained before the gain is read.
    test::queueBarrier(stream->runQueue());
    EXPECT_EQ(stream->rxGain(), 40);
    EXPECT_TRUE(link->packets.empty());
    EXPECT_TRUE(link->commands.empty());
}

TEST(DaxAudio, ReceivedBigEndianFloatsReachTheDelegateInHostOrder) {
    const auto stream = DAXAudio::create();
    const auto recorder = std::make_shared<FrameRecorder>();
    stream->setDelegate(std::weak_ptr<DaxAudioStreamHandler>(recorder));
    // 512 floats are 256 stereo frames, each a multiple of 0.25 so the round trip compares
    // exactly.
    std::vector<float> samples(512);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(i) / 4;
    }
    stream->streamHandler(packetWithCount(0, sim::bigEndianFloats(samples)));
    test::queueBarrier(stream->runQueue());
    ASSERT_EQ(recorder->count(), 1u);
    const StreamFrame& frame = recorder->frames[0];
    // 256 frames with 4-byte samples: 2048 bytes, copied out below and compared with what was
    // sent.
    EXPECT_EQ(frame.numSamples, 256);
    EXPECT_EQ(frame.sizeofSample, 4);
    std::vector<float> received(512);
    std::memcpy(received.data(), frame.samples, 2048);
    EXPECT_EQ(received, samples);
}

// A second closeStream must not ask the session again, so removals stays at 1.
TEST(DaxAudio, ClosingAsksTheSessionOnceAndTheDestructorAnnouncesNothing) {
    const auto link = std::make_shared<FakeLink>();
    {
        const auto stream = DAXAudio::create();
        stream->attachedRadio(link, "0x04000008");
        stream->closeStream();
        stream->closeStream();
    }
    EXPECT_EQ(link->removals, 1);
    { DAXAudio::create()->attachedRadio(link, "0x04000009"); }
    EXPECT_EQ(link->removals, 1);
}

// The last outside reference goes inside the statistics timer's own event: the stream is freed
// there, and its timer does nothing more however long the clock runs on.
TEST(AudioStreamStatistics, AStreamReleasedWhileItsTimerRunsIsFreedAndTheTimerFallsSilent) {
    auto stream = RemoteAudio::create();
    const std::weak_ptr<RemoteAudio> weak = stream;
    const auto queue = stream->runQueue();
    // The timer is stopped and one packet is fed, so that the next timer event sees a changed rate
    // and notifies.
    stream->stopRateTimer();
    stream->streamHandler(packetWithCount(0));
    test::queueBarrier(queue);
    // Each event stores the rate, which differs from one event to the next after the packet.
    std::shared_ptr<RemoteAudio> held;  // touched on the run queue only
    std::atomic<int> events{0};
    // The first rxRate event drops the only strong reference, so the stream is freed inside its
    // own timer event.
    stream->addObserver("rxRate", [&](const Change&) {
        ++events;
        held.reset();
    });
    // The timer's first event queues behind this task, which takes the only reference.
    queue->sync([&] {
        held = std::move(stream);
        held->startRateTimer();
    });
    // Waits for the stream to be freed from within the timer's event.
    ASSERT_TRUE(waitFor([&] { return weak.expired(); }));
    // Runs the queue's clock 3 s ahead: a timer still alive would fire again and raise the count
    // above 1.
    test::advanceBarrier(queue, std::chrono::seconds(3));
    EXPECT_EQ(events.load(), 1);
}

// A new stream whose statistics timer has stopped and whose first statistics are published, so
// that only status lines announce anything while the walk observes it.
template <class Stream>
std::shared_ptr<Stream> withoutStatistics(std::shared_ptr<Stream> stream) {
    // The timer is stopped and the queue drained, so any statistics already queued are published
    // before the walk attaches.
    stream->stopRateTimer();
    test::queueBarrier(stream->runQueue());
    return stream;
}

// Each type's status table is walked against a fresh stream, so that every key reaches its row.
TEST(AudioStreamStatus, EveryKeyFindsItsRow) {
    test::walkStatusTable<RemoteAudio>(RemoteAudio::statusTable(),
                                       [] { return withoutStatistics(RemoteAudio::create()); });
    test::walkStatusTable<OpusAudio>(OpusAudio::statusTable(),
                                     [] { return withoutStatistics(OpusAudio::create()); });
    test::walkStatusTable<DAXAudio>(DAXAudio::statusTable(),
                                    [] { return withoutStatistics(DAXAudio::create()); });
}

// The session's routes, on a session that reads the lines it is given.
class AudioStreamRoutes : public ::testing::Test {
protected:
    // A detached radio with V3 support reads only the lines the test feeds it.
    void SetUp() override {
        auto record = std::make_shared<RadioInstance>();
        record->supportsV3_API = true;
        radio = Radio::createDetached(record, {}, "velmoraSDR", 0, attachRadioObjects);
        // Gives the session handle 0x12345678. The tests below send this client's lines as
        // S12345678 and another client's as S87654321.
        radio->lines().parseRadioStream("H12345678");
        for (const char* name : {"com.velmorasoftware.doro.remote_audio_stream_created",
                                 "com.velmorasoftware.doro.opus_stream_created"}) {
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& n) { posted.push_back(n); }));
        }
        // The DAX streams are the session's events, heard in the same list.
        const auto heard = [this](const char* name) {
            return [this, name](const std::shared_ptr<DAXAudio>& stream) {
                posted.push_back({name, stream, {}});
            };
        };
        daxHeard.push_back(radio->events().daxStreamCreated.subscribe(heard("AudioStreamCreated")));
        daxHeard.push_back(radio->events().daxStreamDeleted.subscribe(heard("AudioStreamDeleted")));
    }
    void TearDown() override {
        for (const auto token : tokens) {
            NotificationCenter::defaultCenter().removeObserver(token);
        }
    }
    // Parses on the radio's run queue and waits there, then drains the main queue so that any
    // announcement has been posted before the test checks.
    void line(const std::string& text) {
        radio->radioRunQueue()->sync([&] { radio->lines().parseRadioStream(text); });
        test::mainQueueBarrier();
    }
    template <class T>
    std::shared_ptr<T> find(ObjectsById<T>& table, const std::string& key) {
        return table.with([&](const auto& byId) {
            const auto found = byId.find(key);
            return found == byId.end() ? nullptr : found->second;
        });
    }

    std::shared_ptr<Radio> radio;
    std::vector<NotificationCenter::Token> tokens;
    std::vector<Notification> posted;
    std::vector<EventSubscription> daxHeard;
};

TEST_F(AudioStreamRoutes, RemoteAudioStreamsAreMadeAnnouncedFedAndDropped) {
    // A dax_rx stream is not a remote audio stream, so nothing is made and nothing is posted.
    line("S12345678|stream 0x4000009 type=dax_rx dax_channel=1");
    // Another client's remote_audio_rx line makes nothing either.
    line("S87654321|stream 0x04000009 type=remote_audio_rx compression=OPUS ip=10.0.0.2");
    EXPECT_TRUE(posted.empty());
    // The short id 0x4000009 is filed under the eight-digit key 0x04000009.
    line(
        "S12345678|stream 0x4000009 type=remote_audio_rx compression=NONE client_handle=0x12345678 "
        "ip=10.0.0.2");
    const auto stream = find(*radio->remoteAudioStreamHandlers(), "0x04000009");
    ASSERT_TRUE(stream);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, stream);
    EXPECT_EQ(std::any_cast<std::string>(posted[0].userInfo.at("sender")),
              "Radio:parseStreamToken");
    EXPECT_EQ(stream->streamIdRX(), "0x04000009");
    EXPECT_EQ(stream->compression(), "NONE");
    EXPECT_EQ(stream->clientHandle(), "0x12345678");
    EXPECT_EQ(stream->ip(), "10.0.0.2");

    // Unknown words and "a=b=c" are passed over; the compression still updates, and no second
    // announcement is made.
    line("S12345678|stream 0x04000009 type=remote_audio_rx compression=opus junk a=b=c");
    EXPECT_EQ(stream->compression(), "opus");
    EXPECT_EQ(posted.size(), 1u);
    line("S12345678|stream 0x04000009 removed");
    EXPECT_FALSE(find(*radio->remoteAudioStreamHandlers(), "0x04000009"));
    EXPECT_EQ(posted.size(), 1u);

    // A removal that also names the type removes; it never makes and announces the stream again.
    line("S12345678|stream 0x0400000A type=remote_audio_tx compression=OPUS");
    ASSERT_TRUE(find(*radio->remoteAudioStreamHandlers(), "0x0400000A"));
    ASSERT_EQ(posted.size(), 2u);
    line("S12345678|stream 0x0400000A type=remote_audio_tx removed");
    EXPECT_FALSE(find(*radio->remoteAudioStreamHandlers(), "0x0400000A"));
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(AudioStreamRoutes, OpusStreamOfThisClientIsMadeOnceAndReadsItsStatus) {
    // Another client's opus_stream line makes no stream.
    line("S87654321|opus_stream 0x4B000000 rx_on=1 tx_on=1");
    EXPECT_TRUE(posted.empty());
    // rx_on=257 has to read as 1, as the check below expects.
    line(
        "S12345678|opus_stream 0x4B000000 opus_rx_stream_stopped=0 rx_on=257 tx_on=1 ip=1.2.3.4 "
        "port=4993");
    // A later line updates tx_on to 0 on the same stream, with no new announcement.
    line("S12345678|opus_stream 0x4B000000 tx_on=0");
    const auto stream = find(*radio->opusAudioStreamHandlers(), "0x4B000000");
    ASSERT_TRUE(stream);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(stream->rxOn(), 1);
    EXPECT_EQ(stream->txOn(), 0);
}

TEST_F(AudioStreamRoutes, DaxStreamsComeFromTheCreateReplyAndGoWhenOutOfUse) {
    // A reply with code 0 and the id 4000008 makes the stream 0x04000008. The next reply has a
    // nonzero code and no id, and makes nothing.
    radio->streams().audioStreamCreateCallback("R3|0|4000008");
    radio->streams().audioStreamCreateCallback("R4|50000016|");
    test::mainQueueBarrier();
    const auto stream = find(*radio->daxAudioStreamToStreamHandler(), "0x04000008");
    ASSERT_TRUE(stream);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "AudioStreamCreated");

    // Another client's audio_stream line still updates this stream's dax channel.
    line("S87654321|audio_stream 0x04000008 dax=3 in_use=1");
    EXPECT_EQ(stream->daxChannel(), 3);
    // in_use=0 for an id that is not filed changes nothing, and the next line's in_use=0 removes
    // 0x04000008.
    line("S12345678|audio_stream 0x04000007 in_use=0");
    line("S12345678|audio_stream 0x04000008 in_use=0");
    EXPECT_FALSE(find(*radio->daxAudioStreamToStreamHandler(), "0x04000008"));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].name, "AudioStreamDeleted");
    // The radio took it away already: closing it now announces and sends nothing more.
    stream->closeStream();
    EXPECT_EQ(posted.size(), 2u);

    radio->streams().audioStreamCreateCallback("R5|0|0x04000010");
    // With in_use=1 the transmit stream stays. The next line, which has no in_use=1, removes it.
    line("S12345678|tx_audio_stream 0x04000010 in_use=1 dax_tx=1 client_handle=0x12345678");
    EXPECT_TRUE(find(*radio->daxAudioStreamToStreamHandler(), "0x04000010"));
    line("S12345678|tx_audio_stream 0x04000010 dax_tx=1");
    EXPECT_FALSE(find(*radio->daxAudioStreamToStreamHandler(), "0x04000010"));
    EXPECT_EQ(posted.back().name, "AudioStreamDeleted");
}

// Ids that are not whole make no stream of any kind, and the reply with one files nothing.
TEST_F(AudioStreamRoutes, AnIdThatIsNotWholeMakesNoStream) {
    // "G" is not a hex digit, the opus id has ten hex digits, and the reply's id also ends in "G";
    // none of them may be filed.
    line("S12345678|stream 0x0400000G type=remote_audio_rx compression=OPUS");
    line("S12345678|opus_stream 0x4B00000000 rx_on=1");
    radio->streams().audioStreamCreateCallback("R6|0|0x0400000G");
    test::mainQueueBarrier();
    EXPECT_TRUE(
        radio->remoteAudioStreamHandlers()->with([](const auto& all) { return all.empty(); }));
    EXPECT_TRUE(
        radio->opusAudioStreamHandlers()->with([](const auto& all) { return all.empty(); }));
    EXPECT_TRUE(
        radio->daxAudioStreamToStreamHandler()->with([](const auto& all) { return all.empty(); }));
    EXPECT_TRUE(posted.empty());
}

}  // namespace
}  // namespace vm
