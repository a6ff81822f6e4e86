/*
 * Exercises the waveform plots and the display link that paces them: AudioDisplayLink calls its
 * delegate only while started, AudioPlot turns samples into points and a QPainterPath either at
 * once or at the link's next update, and AudioPlotGL turns them into line or filled-strip
 * vertices. Helper signals (two summed tones, Morse-keyed bursts, continuous 700 Hz buffers) are
 * fed through updateBuffer or setSampleData. Geometry tests compare exact coordinates, while
 * picture tests grab the widget, check a few pixels with brightestNear and save a screenshot.
 * Tests that draw at once switch real-time optimisation off first, because with it on a buffer
 * reaches the path only at the next display link update.
 */
#include "localaudio/AudioPlot.h"
#include "localaudio/AudioPlotGL.h"

#include "platform/ui/Screenshot.h"
#include "support/QtEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace vm {
namespace {

constexpr double kPi = 3.14159265358979323846;

// 512 samples at 24 kHz: 600 Hz at 0.6 with its third harmonic at 0.2.
std::vector<float> twoTones() {
    // At 24 kHz the 600 Hz tone has a 40-sample period, so sample 5 is at phase pi/4 for it and
    // 3pi/4 for the harmonic: 0.6·0.707 + 0.2·0.707 ≈ 0.566, the crest the picture tests look for.
    std::vector<float> samples(512);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / 24000;
        samples[i] = float(0.6 * std::sin(2 * kPi * 600 * t) + 0.2 * std::sin(2 * kPi * 1800 * t));
    }
    return samples;
}

// Key-down flags of "CQ" in Morse, one per dit, with a word space either side.
std::vector<bool> morseCQ() {
    // Each entry is one dit of time, true while the key is down; the whole message is 41 dits: 7
    // before, 12 for C, 3 between the letters, 14 for Q and 7 after.
    std::vector<bool> keyed;
    auto gap = [&](int dits) { keyed.insert(keyed.end(), std::size_t(dits), false); };
    auto element = [&](int dits) {
        keyed.insert(keyed.end(), std::size_t(dits), true);
        // Every element ends with a one-dit gap, so the letter and word spaces added below are one
        // dit short of their full length (2 + 1 = 3, 6 + 1 = 7).
        gap(1);
    };
    gap(7);
    for (int dits : {3, 1, 3, 1})
        element(dits);  // C
    gap(2);
    for (int dits : {3, 3, 1, 3})
        element(dits);  // Q
    gap(6);
    return keyed;
}

// Feeds `plot` one 256-sample buffer of a 700 Hz tone per step, at `amplitude(step)`.
template <class Plot, class Amplitude>
void feedTone(Plot& plot, int steps, Amplitude amplitude) {
    std::vector<float> buffer(256);
    for (int s = 0; s < steps; ++s) {
        const float a = amplitude(s);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // The sample index runs on from step to step (s·256 + i), so the tone's phase is
            // continuous across buffers; one buffer at 8000 Hz holds 22.4 cycles, so its RMS is
            // close to, not exactly, amplitude/√2.
            buffer[i] = a * float(std::sin(2 * kPi * 700 * double(s * 256 + int(i)) / 8000));
        }
        plot.updateBuffer(buffer.data(), std::uint32_t(buffer.size()));
    }
}

// The brightest value of `channel` in the rows around `y` at column `x`.
int brightestNear(const QImage& image, int x, int y, int (*channel)(QRgb)) {
    int best = 0;
    // Scans five rows, y−2 to y+2, clamped to the image, so a trace drawn a pixel or two off the
    // expected row still counts.
    for (int row = std::max(0, y - 2); row <= std::min(image.height() - 1, y + 2); ++row) {
        best = std::max(best, channel(image.pixel(x, row)));
    }
    return best;
}

const QColor kBackground = QColor::fromRgbF(0.06f, 0.08f, 0.11f);

class DisplayCounter : public AudioDisplayLinkDelegate {
public:
    // Counts each delegate call so the test can tell whether update() reached it.
    void displayLinkNeedsDisplay(AudioDisplayLink&) override { ++displays; }
    int displays = 0;
};

TEST(AudioDisplayLinkTest, ReachesTheDelegateOnlyWhileRunning) {
    DisplayCounter counter;
    auto link = AudioDisplayLink::displayLinkWithDelegate(&counter);
    // A new link starts stopped, and update() on a stopped link does not call the delegate.
    EXPECT_TRUE(link->stopped());
    link->update();
    EXPECT_EQ(0, counter.displays);
    link->start();
    link->update();
    EXPECT_EQ(1, counter.displays);
    EXPECT_GT(link->intervalMilliseconds(), 0);
    // Running, it paces itself.
    QElapsedTimer timer;
    timer.start();
    // The loop only pumps events, so reaching three displays shows the link firing from the event
    // loop; kQtWaitMs bounds the wait so a stalled link fails instead of hanging.
    while (counter.displays < 3 && timer.elapsed() < test::kQtWaitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_GE(counter.displays, 3);
    link->stop();
    const int displays = counter.displays;
    // After stop(), update() leaves the count unchanged.
    link->update();
    EXPECT_EQ(displays, counter.displays);
}

TEST(AudioPlotTest, SetUpAndRealTimePacing) {
    AudioPlot plot;
    EXPECT_TRUE(plot.shouldCenterYAxis());
    EXPECT_EQ(1.0f, plot.gain());
    EXPECT_EQ(AudioPlotType::Buffer, plot.plotType());
    EXPECT_EQ(QColor::fromHsvF(0, 1, 1, 1), plot.color());
    EXPECT_FALSE(plot.backgroundColor().isValid());
    EXPECT_EQ(100u, plot.pointCount());
    EXPECT_EQ(512, plot.rollingHistoryLength());
    // The history length is capped at 8192: asking for 10000 both returns and stores 8192.
    EXPECT_EQ(8192, plot.setRollingHistoryLength(10000));
    EXPECT_EQ(8192, plot.rollingHistoryLength());

    // One display link however often real time is asked for; none without it.
    ASSERT_TRUE(plot.shouldOptimizeForRealtimePlot());
    AudioDisplayLink* link = plot.displayLink();
    plot.setShouldOptimizeForRealtimePlot(true);
    EXPECT_EQ(link, plot.displayLink());
    EXPECT_FALSE(link->stopped());

    // In real time a buffer shows at the next refresh, not before.
    plot.resize(200, 100);
    const std::vector<float> half(50, 0.5f);
    plot.updateBuffer(half.data(), 50);
    EXPECT_EQ(100, plot.path().elementCount());  // still the 100 initial points
    plot.displayLink()->update();
    EXPECT_EQ(50, plot.path().elementCount());
    // Half the 100-pixel height is 50, so a 0.5 sample lands at 50 + 0.5·50 = 75 in the path's
    // upward y; element 1 is used because the end points sit on the axis.
    EXPECT_EQ(75.0, plot.path().elementAt(1).y);

    plot.setShouldOptimizeForRealtimePlot(false);
    // Turning real time off drops the link, and updateBuffer then rebuilds the path at once, so
    // the 40 points show without an update.
    EXPECT_EQ(nullptr, plot.displayLink());
    plot.updateBuffer(half.data(), 40);
    EXPECT_EQ(40, plot.path().elementCount());
}

TEST(AudioPlotTest, SampleDataAndPaths) {
    AudioPlot plot;
    plot.setShouldOptimizeForRealtimePlot(false);
    plot.setGain(2.0f);
    const float samples[] = {0.3f, 0.25f, -0.5f, 0.4f};
    // Gain 2 doubles the middle samples (0.25 → 0.5, −0.5 → −1), the two end points are forced to
    // 0 whatever their samples, and x is the sample index.
    plot.setSampleData(samples, 4);
    const auto points = plot.points();
    ASSERT_EQ(4u, points.size());
    EXPECT_EQ(QPointF(0, 0), points[0]);  // the ends sit on the axis
    EXPECT_EQ(QPointF(1, 0.5), points[1]);
    EXPECT_EQ(QPointF(2, -1.0), points[2]);
    EXPECT_EQ(QPointF(3, 0), points[3]);

    struct Case {
        const char* name;
        bool centre, mirror, fill;
        std::vector<QPointF> expected;
    };
    const QRectF rect(0, 0, 400, 101);  // half height 50, x scale 100
    // Centred maps y to 50 + 50·y; from the bottom uses 100·y with no offset, so −1 goes to −100;
    // mirrored appends the same x's with 50 − 50·y; filled repeats the first point to close the
    // shape.
    const Case cases[] = {
        {"centred", true, false, false, {{0, 50}, {100, 75}, {200, 0}, {300, 50}}},
        {"from the bottom", false, false, false, {{0, 0}, {100, 50}, {200, -100}, {300, 0}}},
        {"mirrored",
         true,
         true,
         false,
         {{0, 50}, {100, 75}, {200, 0}, {300, 50}, {0, 50}, {100, 25}, {200, 100}, {300, 50}}},
        {"filled", true, false, true, {{0, 50}, {100, 75}, {200, 0}, {300, 50}, {0, 50}}},
    };
    for (const Case& c : cases) {
        plot.setShouldCenterYAxis(c.centre);
        plot.setShouldMirror(c.mirror);
        plot.setShouldFill(c.fill);
        const QPainterPath path = plot.createPathWithPoints(points.data(), 4, rect);
        std::vector<QPointF> got;
        for (int i = 0; i < path.elementCount(); ++i) {
            got.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
        }
        EXPECT_EQ(c.expected, got) << c.name;
    }
    // A zero count gives an empty path, not a single point.
    EXPECT_TRUE(plot.createPathWithPoints(points.data(), 0, rect).isEmpty());
    // Zero samples leave no points, redraw then makes an empty path, and clear on an empty plot
    // keeps the count at 0.
    plot.setSampleData(samples, 0);
    EXPECT_EQ(0u, plot.pointCount());
    plot.redraw();
    EXPECT_TRUE(plot.path().isEmpty());
    plot.clear();  // nothing to clear
    EXPECT_EQ(0u, plot.pointCount());
}

// The rolling history holds one RMS value per buffer; its window is what is drawn, and clearing
// keeps the point count with every value at zero.
TEST(AudioPlotTest, RollingHistoryIsDrawnAndCleared) {
    AudioPlot plot;
    plot.setShouldOptimizeForRealtimePlot(false);
    plot.setPlotType(AudioPlotType::Rolling);
    // 100 buffers are fed into a history of 64, so only the newest 64 RMS values remain.
    plot.setRollingHistoryLength(64);
    feedTone(plot, 100, [](int) { return 0.5f; });
    const auto points = plot.points();
    ASSERT_EQ(64u, points.size());
    // 0.5/√2 ≈ 0.354 is the RMS of a buffer of the 0.5 tone.
    EXPECT_NEAR(0.5 / std::sqrt(2.0), points[32].y(), 0.01);
    plot.clear();
    const auto cleared = plot.points();
    ASSERT_EQ(64u, cleared.size());
    EXPECT_EQ(0.0, cleared[32].y());
    // clear() resets the stored length to the default 512, while points() still reports the 64
    // zeroed values.
    EXPECT_EQ(512, plot.rollingHistoryLength());  // a fresh history
}

// A buffer from an audio thread is drawn on the GUI thread.
TEST(AudioPlotTest, BuffersFromAnotherThreadAreDrawnOnTheGuiThread) {
    AudioPlot plot;
    plot.setShouldOptimizeForRealtimePlot(false);
    plot.resize(100, 100);
    // updateBuffer is called off the GUI thread; the test then pumps the event loop until the path
    // shows the 10 samples or kQtWaitMs runs out.
    std::thread audio([&] {
        const std::vector<float> half(10, 0.5f);
        plot.updateBuffer(half.data(), 10);
    });
    audio.join();
    QElapsedTimer timer;
    timer.start();
    while (plot.path().elementCount() != 10 && timer.elapsed() < test::kQtWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(10, plot.path().elementCount());
}

// y grows upwards from the centre: a constant 0.5 is drawn a quarter of the height from the top.
TEST(AudioPlotTest, DrawsWithTheOriginAtTheLowerLeft) {
    AudioPlot plot;
    plot.setShouldOptimizeForRealtimePlot(false);
    plot.setBackgroundColor(Qt::black);
    plot.resize(200, 100);
    std::vector<float> half(64, 0.5f);
    plot.setSampleData(half.data(), 64);
    plot.redraw();
    const QImage image = plot.grab().toImage();
    // With the centre at row 50 of 100, a 0.5 value sits at row 25 on screen; row 75, where a
    // downward y axis would put it, stays black.
    EXPECT_GT(brightestNear(image, 100, 25, qRed), 100);
    EXPECT_EQ(0, brightestNear(image, 100, 75, qRed));
}

TEST(AudioPlotTest, BufferPlotPicture) {
    AudioPlot plot;
    plot.setShouldOptimizeForRealtimePlot(false);
    plot.setBackgroundColor(kBackground);
    plot.setColor(QColor::fromRgbF(0.35f, 0.85f, 1.0f));
    plot.resize(480, 160);
    const auto samples = twoTones();
    plot.updateBuffer(samples.data(), std::uint32_t(samples.size()));
    // Real time is off, so the grab already shows the buffer; the centre row is 80 of 160 and
    // 0.566·80 ≈ 45, so the crest is checked 45 rows above the axis and its mirror position below
    // must stay dim.
    const QImage image = plot.grab().toImage();
    // The first crest: 0.566 at sample 5.
    EXPECT_GT(brightestNear(image, 5, 80 - 45, qBlue), 100);
    EXPECT_LT(brightestNear(image, 5, 80 + 45, qBlue), 60);
    test::saveScreenshot(plot, "AudioPlotBuffer.png");
}

TEST(AudioPlotTest, RollingFilledMirroredPicture) {
    AudioPlot plot;
    plot.setShouldOptimizeForRealtimePlot(false);
    plot.setBackgroundColor(kBackground);
    plot.setColor(QColor::fromRgbF(1.0f, 0.72f, 0.2f));
    plot.setPlotType(AudioPlotType::Rolling);
    plot.setShouldFill(true);
    plot.setShouldMirror(true);
    plot.setGain(1.6f);
    plot.resize(480, 160);
    const auto keyed = morseCQ();
    constexpr int kStepsPerDit = 12;
    // 41 dits of 12 buffers each gives 492 steps, and the history is set to exactly that, so the
    // whole message spans the 480-pixel width.
    const int steps = int(keyed.size()) * kStepsPerDit;
    plot.setRollingHistoryLength(steps);
    feedTone(plot, steps,
             [&](int s) { return keyed[std::size_t(s / kStepsPerDit)] ? 0.6f : 0.0f; });
    const QImage image = plot.grab().toImage();
    // The first dah of C is keyed both sides of the axis; the word space before it is not.
    const int dah = int((7 + 1.5) * kStepsPerDit * 480 / steps);
    // The first dah covers dits 7 to 9; its middle, 8.5 dits, is step 102, column 102·480/492 ≈
    // 99.
    EXPECT_GT(brightestNear(image, dah, 80 - 30, qRed), 200);
    EXPECT_GT(brightestNear(image, dah, 80 + 30, qRed), 200);
    // Integer arithmetic gives 480·3/492 = 2, times 12 = column 24, inside the seven-dit leading
    // space that ends near column 82.
    EXPECT_LT(brightestNear(image, 480 * 3 / steps * kStepsPerDit, 80 - 30, qRed), 40);
    test::saveScreenshot(plot, "AudioPlotRollingFilledMirrored.png");
}

TEST(AudioPlotGLTest, VerticesOfFilledAndLineStrips) {
    AudioPlotGL plot;
    // A fresh GL plot reports 8192 vertices and a running link; pauseDrawing and resumeDrawing
    // stop and restart that link.
    EXPECT_EQ(8192u, plot.vertexCount());
    EXPECT_EQ(QColor(Qt::white), plot.color());
    EXPECT_EQ(QColor::fromRgbF(0.569f, 0.82f, 0.478f, 1.0f), plot.backgroundColor());
    ASSERT_TRUE(plot.displayLink());
    EXPECT_FALSE(plot.displayLink()->stopped());
    plot.pauseDrawing();
    EXPECT_TRUE(plot.displayLink()->stopped());
    plot.resumeDrawing();
    EXPECT_FALSE(plot.displayLink()->stopped());

    const float samples[] = {0.3f, 0.25f, -0.5f, 0.4f};
    plot.setSampleData(samples, 4);
    // Line mode makes one vertex per sample with the raw value, no gain applied here, and the
    // first and last values zeroed.
    EXPECT_FALSE(plot.interpolated());
    EXPECT_EQ((std::vector<QPointF>{{0, 0}, {1, 0.25}, {2, -0.5}, {3, 0}}), plot.vertices());
    plot.setShouldFill(true);
    plot.setSampleData(samples, 4);
    // Filled mode emits two vertices per sample, the value and its foot on the axis, and sets
    // interpolated; the first value is zeroed but the last 0.4 is kept.
    EXPECT_TRUE(plot.interpolated());
    EXPECT_EQ((std::vector<QPointF>{
                  {0, 0}, {0, 0}, {1, 0.25}, {1, 0}, {2, -0.5}, {2, 0}, {3, double(0.4f)}, {3, 0}}),
              plot.vertices());
    // A filled strip keeps the newest 4096 values.
    std::vector<float> many(5000);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i] = float(i);
    }
    plot.setSampleData(many.data(), 5000);
    EXPECT_EQ(8192u, plot.vertexCount());
    // 5000 values exceed the 4096 kept, so the first 904 are dropped; x = 1 then holds value 905,
    // whose top vertex is index 2.
    EXPECT_EQ(QPointF(1, 905), plot.vertices()[2]);
    // A zero count empties the strip, while clear() leaves two vertices.
    plot.setSampleData(many.data(), 0);
    EXPECT_EQ(0u, plot.vertexCount());
    plot.clear();
    EXPECT_EQ(2u, plot.vertexCount());
    EXPECT_EQ(8192, plot.setRollingHistoryLength(10000));
}

TEST(AudioPlotGLTest, FilledRollingPicture) {
    AudioPlotGL plot;
    plot.setPlotType(AudioPlotType::Rolling);
    plot.setShouldFill(true);
    plot.setShouldMirror(true);
    plot.setGain(1.8f);
    plot.resize(480, 160);
    plot.setRollingHistoryLength(400);
    // Speech-like bursts: syllables of rising and falling level, with pauses.
    feedTone(plot, 400, [](int s) {
        // Each 50-step syllable rises and falls as sin²; each 200-step phrase is voiced for 150
        // steps and silent for 50.
        const double syllable = std::sin(kPi * double(s % 50) / 50);
        const double phrase = s % 200 < 150 ? 0.35 + 0.25 * std::sin(kPi * (s % 200) / 150.0) : 0.0;
        return float(syllable * syllable * phrase);
    });
    // Column 480·25/400 = 30 is step 25, a syllable peak at level 0.35 + 0.25·sin(π/6) = 0.475, so
    // the white fill covers row 83 just below the axis.
    const QImage image = plot.grab().toImage();
    // Background green where nothing is drawn, white around the axis inside a syllable.
    EXPECT_EQ(QColor::fromRgbF(0.569f, 0.82f, 0.478f).rgb(), image.pixel(5, 5));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(480 * 25 / 400, 80 + 3));
    test::saveScreenshot(plot, "AudioPlotGLFilledRolling.png");
}

TEST(AudioPlotGLTest, LineBufferPicture) {
    AudioPlotGL plot;
    plot.setBackgroundColor(kBackground);
    plot.setColor(QColor::fromRgbF(0.45f, 1.0f, 0.55f));
    plot.resize(480, 160);
    const auto samples = twoTones();
    plot.updateBuffer(samples.data(), std::uint32_t(samples.size()));
    const QImage image = plot.grab().toImage();
    // The same two-tone crest check as the painter plot, read from the green channel of the GL
    // trace.
    EXPECT_GT(brightestNear(image, 5, 80 - 45, qGreen), 100);
    EXPECT_LT(brightestNear(image, 5, 80 + 45, qGreen), 60);
    test::saveScreenshot(plot, "AudioPlotGLLineBuffer.png");
}

}  // namespace
}  // namespace vm
