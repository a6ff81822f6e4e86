// The waterfall view on Qt's offscreen platform: tiles handed over from the waterfall's queue,
// rows joined and pushed down, the picture at the pan's centre, auto black, the controls and
// their commands, and the heartbeat's texts. Pictures go to build/screenshots/.
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "display/views/WaterFallView.h"
#include "platform/core/Defaults.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/display/FakeDisplayController.h"
#include "util/VMKVOManager.h"

#include "DisplayTestSupport.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace vm {
namespace {

using namespace std::chrono_literals;

constexpr int kWaterfallWidth = 480;
constexpr int kWaterfallHeight = 240;

// A pan from 14.000 to 14.240 MHz rendered 480 pixels wide (0.5 kHz a pixel), with its waterfall.
class WaterFallViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        pan->updateWaterfallRef(waterfall);
        pan->center.set(14.12f);
        pan->bandwidth.set(0.24f);
        pan->panDimensions.set(PanSize{kWaterfallWidth, 100});
        view = std::make_unique<WaterFallView>(controller);
        view->resize(kWaterfallWidth, kWaterfallHeight);
        view->adjustBitMap();
        view->setMyPanafall(pan);
        view->setMyPanAdapterView(view.get());
        view->setFrameStatus(&frameStatus);
        view->setColorGain(50);  // values from 8191 up are white
        waterfall->setDelegate(view->waterfallData());
    }
    void TearDown() override { test::mainQueueBarrier(); }

    // One line of `bins` bins of 0.5 kHz from 14.000 MHz, as the waterfall hands it over.
    static std::shared_ptr<WaterfallTile> tile(std::vector<std::uint16_t> bins, double fversion,
                                               std::uint16_t firstBin = 0, std::uint16_t total = 0,
                                               std::uint32_t timecode = 0) {
        auto t = std::make_shared<WaterfallTile>();
        t->firstPixelFreq = 14.0 + firstBin * 0.0005;
        t->binBandwidth = 0.0005;
        t->width = static_cast<std::uint16_t>(bins.size());
        t->height = 1;
        t->totalBinsInFrame = total;
        t->firstBinIndex = firstBin;
        t->timecode = timecode;
        t->fversion = fversion;
        t->waterFallBinData = std::move(bins);
        return t;
    }
    // Tiles delivered on the waterfall's own queue, then handed to the main thread.
    void deliver(const std::vector<std::shared_ptr<WaterfallTile>>& tiles) {
        waterfall->runQueue()->async([data = view->waterfallData(), tiles] {
            for (const auto& t : tiles) {
                data->waterfallTile(t);
            }
        });
        test::queueBarrier(waterfall->runQueue());
    }
    // The pointer comes into the view at `at` as a real one does: an entry, then a move there.
    void pointAt(QPointF at) {
        QEnterEvent entry(at, at, view->mapToGlobal(at));
        QCoreApplication::sendEvent(view.get(), &entry);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &move);
    }
    // The red, green and blue of a pixel of the picture.
    std::array<int, 3> pixel(int x, int y) const {
        const QRgb p = view->waterFallBitMapRep().pixel(x, y);
        return {qRed(p), qGreen(p), qBlue(p)};
    }
    std::array<int, 3> mapColor(std::uint16_t value) const {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &view->colorMap().entries()[value], 4);
        return {bytes[0], bytes[1], bytes[2]};
    }
    static constexpr std::array<int, 3> kBlue{0, 0, 255};
    // What rows without a line show: the map's colour at the black level.
    std::array<int, 3> floor() const {
        return mapColor(std::uint16_t(view->colorMap().lowThreshold()));
    }
    static constexpr std::array<int, 3> kWhite{255, 255, 255};

    std::shared_ptr<test::RecordingLink> link = std::make_shared<test::RecordingLink>();
    std::shared_ptr<Panafall> pan = Panafall::create(link, "0x40000000");
    std::shared_ptr<Waterfall> waterfall = Waterfall::create(link, "0x42000000");
    test::FakeDisplayController controller;
    TextField frameStatus;
    std::unique_ptr<WaterFallView> view;
};

// A chirp: a strong signal whose bin climbs with every row, over weak noise.
std::vector<std::uint16_t> chirpRow(int row) {
    std::vector<std::uint16_t> bins(kWaterfallWidth);
    for (int i = 0; i < kWaterfallWidth; ++i) {
        bins[i] = static_cast<std::uint16_t>(2000 + (i * 7919 + row * 104729) % 1500);
    }
    const int peak = static_cast<int>(0.004 * row * row) % kWaterfallWidth;
    for (int i = std::max(0, peak - 2); i <= std::min(kWaterfallWidth - 1, peak + 2); ++i) {
        bins[i] = 60000;
    }
    return bins;
}

TEST_F(WaterFallViewTest, RowsPushThePictureDownNewestOnTop) {
    std::vector<std::shared_ptr<WaterfallTile>> tiles;
    constexpr int kRows = 300;  // more than the view is high
    for (int r = 0; r < kRows; ++r) {
        tiles.push_back(tile(chirpRow(r), 3.2));
    }
    deliver(tiles);
    EXPECT_EQ(view->frameCount(), static_cast<std::uint64_t>(kRows));
    EXPECT_EQ(view->rows().size(), kWaterfallHeight) << "no more rows kept than the view is high";
    // Picture row y shows the row that came y rows before the newest.
    for (int y : {0, 1, 57, kWaterfallHeight - 1}) {
        const int row = kRows - 1 - y;
        const int peak = static_cast<int>(0.004 * row * row) % kWaterfallWidth;
        EXPECT_EQ(pixel(peak, y), kWhite) << "picture row " << y;
        const int quiet = (peak + kWaterfallWidth / 2) % kWaterfallWidth;
        EXPECT_EQ(pixel(quiet, y), mapColor(chirpRow(row)[quiet])) << "picture row " << y;
    }
    // On the screen the picture is in row order, wherever its newest row lies in memory.
    QImage shown(view->size(), QImage::Format_RGB32);
    view->render(&shown);
    EXPECT_EQ(shown, view->waterFallBitMapRep().toImage());
    test::saveScreenshot(*view, "waterfall_chirp.png");

    // A moved centre: a full repaint shifts every row by the move (10 kHz = 20 pixels).
    pan->center.set(14.13f);
    view->drawFullWaterfall();
    const int newest = kRows - 1;
    const int peak = static_cast<int>(0.004 * newest * newest) % kWaterfallWidth;
    EXPECT_EQ(pixel(peak - 20, 0), kWhite);
    test::saveScreenshot(*view, "waterfall_chirp_recentred.png");
}

// A new black level and colour gain colour the rows that come after them: the rows already in
// the picture keep the colours they were painted with, on the screen too, until a move of the
// centre paints every row again through the new map.
TEST_F(WaterFallViewTest, RowsKeepTheirColoursWhenTheMapChanges) {
    constexpr int kRows = 40;
    for (int r = 0; r < kRows; ++r) {
        deliver({tile(chirpRow(r), 3.2)});
    }
    const QImage before = view->waterFallBitMapRep().toImage();
    const auto oldColor = mapColor(2500);
    view->setBlackLevel(2400);
    view->setColorGain(0);
    view->setupColorGradient();
    ASSERT_NE(mapColor(2500), oldColor);
    deliver({tile(chirpRow(kRows), 3.2)});

    const QImage after = view->waterFallBitMapRep().toImage();
    for (int y = 1; y < kWaterfallHeight; ++y) {
        ASSERT_EQ(std::memcmp(after.constScanLine(y), before.constScanLine(y - 1),
                              std::size_t(after.bytesPerLine())),
                  0)
            << "picture row " << y << " as it was painted";
    }
    const int quiet = kWaterfallWidth / 3;
    EXPECT_EQ(pixel(quiet, 0), mapColor(chirpRow(kRows)[quiet])) << "the new row, new colours";
    QImage shown(view->size(), QImage::Format_RGB32);
    view->render(&shown);
    EXPECT_EQ(shown, after);
    test::saveScreenshot(*view, "waterfall_rows_before_a_new_black_level.png");

    view->drawFullWaterfall();
    EXPECT_EQ(pixel(quiet, 1), mapColor(chirpRow(kRows - 1)[quiet])) << "repainted through the map";
    test::saveScreenshot(*view, "waterfall_rows_repainted_after_a_new_black_level.png");
}

// The areas a widget is asked to paint, as its paint events bring them.
class PaintedAreas : public QObject {
public:
    explicit PaintedAreas(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRegion> areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            areas.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
};

int pixelCount(const QRegion& region) {
    int count = 0;
    for (const QRect& r : region) {
        count += r.width() * r.height();
    }
    return count;
}

// On the screen a new row moves what is shown down by one and paints the top row alone; the
// result is the whole picture as a full repaint draws it, also when the pointer's readout is over
// it (and moves between rows) and after the pointer has left. With the readout, a new row paints
// the readout where it was and where it goes and the edges the focus frame lies on, no more.
TEST_F(WaterFallViewTest, TheScreenMovesDownARowForEachRow) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->setFocus();
    QCoreApplication::processEvents();  // the platform's own enter and leave, if any
    PaintedAreas painted(*view);
    int row = 0;
    const auto rowsShown = [&](int rows, const std::function<void(int)>& before = {}) {
        for (int end = row + rows; row < end; ++row) {
            if (before) {
                before(row);
            }
            deliver({tile(chirpRow(row), 3.2)});
            if (row % 3 == 0) {
                QCoreApplication::processEvents();  // a paint between some of the rows
            }
        }
        QCoreApplication::processEvents();
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto repainted = [&] {
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Each paint since the last look; the largest area painted.
    const auto largestPaint = [&] {
        int largest = 0;
        for (const QRegion& area : painted.areas) {
            largest = std::max(largest, pixelCount(area));
        }
        const auto paints = painted.areas.size();
        painted.areas.clear();
        return std::pair{paints, largest};
    };
    const int wholeView = kWaterfallWidth * kWaterfallHeight;

    QEvent leave(QEvent::Leave);  // wherever the platform put the pointer
    QCoreApplication::sendEvent(view.get(), &leave);
    QCoreApplication::processEvents();  // the repaint without a readout
    painted.areas.clear();
    const QImage shown = rowsShown(kWaterfallHeight + 40);
    EXPECT_EQ(shown, view->waterFallBitMapRep().toImage());
    const auto [paints, largest] = largestPaint();
    EXPECT_GT(paints, 0u);
    EXPECT_LE(largest, 3 * kWaterfallWidth) << "no more than the rows since the last paint";

    view->setMouseMHz(14.1);
    pointAt(QPointF(100, 50));
    QCoreApplication::processEvents();  // the repaint with the readout
    painted.areas.clear();
    // The pointer moves now and then between rows, to the right edge (the readout goes to its
    // left) and to the bottom edge (it goes above the pointer).
    const auto movePointer = [&](int at) {
        static constexpr std::array<QPointF, 4> kSpots{QPointF(100, 50), QPointF(470, 120),
                                                       QPointF(30, 236), QPointF(250, 3)};
        if (at % 4 == 1) {
            const QPointF spot = kSpots[std::size_t(at / 4) % kSpots.size()];
            QMouseEvent move(QEvent::MouseMove, spot, view->mapToGlobal(spot), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.get(), &move);
        }
    };
    const QImage withReadout = rowsShown(40, movePointer);
    const auto [paintsWithReadout, largestWithReadout] = largestPaint();
    EXPECT_GT(paintsWithReadout, 0u);
    EXPECT_LT(largestWithReadout, wholeView / 8) << "a row with the readout is a small paint";
    EXPECT_EQ(withReadout, repainted());  // a paint of the whole view
    EXPECT_NE(withReadout, view->waterFallBitMapRep().toImage()) << "the readout is drawn";
    test::saveScreenshot(*view, "waterfall_rows_under_readout.png");

    QCoreApplication::sendEvent(view.get(), &leave);
    const QImage afterLeaving = rowsShown(20);
    EXPECT_EQ(afterLeaving, view->waterFallBitMapRep().toImage()) << "no readout left behind";
}

TEST_F(WaterFallViewTest, ARowInThreeSegmentsIsDrawnOnceAndAnotherTimecodeIsDropped) {
    std::vector<std::uint16_t> bins(kWaterfallWidth, 60000);
    const auto part = [&](int from, int to, std::uint32_t timecode) {
        return tile(std::vector<std::uint16_t>(bins.begin() + from, bins.begin() + to), 3.3,
                    static_cast<std::uint16_t>(from), kWaterfallWidth, timecode);
    };
    deliver({part(0, 160, 9), part(160, 320, 9)});
    EXPECT_EQ(view->frameCount(), 0u);
    EXPECT_EQ(pixel(0, 0), floor()) << "an incomplete row is not drawn";
    deliver({part(320, 480, 8)});
    EXPECT_EQ(view->frameCount(), 0u) << "a segment of another row is dropped";
    EXPECT_EQ(view->rows().at(0).width, 320);
    deliver({part(320, 480, 9)});
    EXPECT_EQ(view->frameCount(), 1u);
    EXPECT_EQ(view->rows().at(0).width, kWaterfallWidth);
    for (int x : {0, 200, kWaterfallWidth - 1}) {
        EXPECT_EQ(pixel(x, 0), kWhite) << x;
        EXPECT_EQ(pixel(x, 1), floor()) << "pushed down once: " << x;
    }
}

TEST_F(WaterFallViewTest, TilesAreIgnoredBeforeStartUpAndEmptiedWhileResizing) {
    controller.startupComplete = false;
    deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 1), 3.2)});
    EXPECT_EQ(view->rows().size(), 0);

    controller.startupComplete = true;
    deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 1), 3.2),
             tile(std::vector<std::uint16_t>(kWaterfallWidth, 1), 3.2)});
    EXPECT_EQ(view->rows().size(), 2);
    view->setResizing(true);
    deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 1), 3.2)});
    EXPECT_EQ(view->rows().size(), 0) << "a row during a resize starts the picture afresh";

    // While the centre moves, rows are not stored and every tile repaints the stored ones.
    view->setResizing(false);
    deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 60000), 3.2)});
    view->setScrolling(true);
    deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 0), 3.2)});
    EXPECT_EQ(view->rows().size(), 1);
    EXPECT_EQ(pixel(5, 0), kWhite);
    EXPECT_EQ(pixel(5, 1), floor()) << "below the stored rows a full repaint shows the floor";

    // A new size makes a new picture of the floor's colour without rows.
    view->resize(kWaterfallWidth / 2, kWaterfallHeight / 2);
    view->adjustBitMap();
    EXPECT_EQ(view->rows().size(), 0);
    EXPECT_EQ(view->waterFallBitMapRep().width(), kWaterfallWidth / 2);
    EXPECT_EQ(pixel(5, 0), floor());
}

TEST_F(WaterFallViewTest, AutoBlackRebuildsTheMapBeforeTheRowIsDrawn) {
    Defaults::standard().set("linear_waterfall_color_sliders", PlistValue(true));
    view = std::make_unique<WaterFallView>(controller);
    view->resize(kWaterfallWidth, kWaterfallHeight);
    view->adjustBitMap();
    view->setMyPanafall(pan);
    Slider slider;
    TextField text;
    view->setControls({.blackLevelSlider = &slider, .blackLevelText = &text});
    view->setAutoBlackEnabled(true);
    view->setColorGain(100);
    auto t = tile(std::vector<std::uint16_t>(kWaterfallWidth, 13150), 3.2);
    t->autoBlackLevel = 13107;
    deliver({t});
    EXPECT_EQ(view->blackLevel(), 13107);
    EXPECT_EQ(view->colorMap().lowThreshold(), 13107);
    EXPECT_EQ(view->colorMap().highThreshold(), 13207);
    EXPECT_EQ(pixel(0, 0), mapColor(13150)) << "drawn with the new map";
    EXPECT_NE(mapColor(13150), kBlue);
    EXPECT_EQ(slider.doubleValue(), 20.0);
    EXPECT_EQ(text.intValue(), 20);
    EXPECT_FALSE(waterfall->blackLevel().has_value()) << "the model's black level is not changed";
    Defaults::standard().remove("linear_waterfall_color_sliders");
}

// The controls send the model's commands; the model's changes move the controls and the map.
TEST_F(WaterFallViewTest, ControlsAndModelChanges) {
    struct Case {
        const char* name;
        bool linear;
        double percent;     // where the user leaves the black-level slider
        std::string level;  // the black level sent
    };
    // A linear slider at 50 sends 32768 (32767.5 rounded up); on a logarithmic one e^ln 20 is 20
    // within rounding.
    for (const Case& c :
         {Case{"logarithmic", false, 20, "13107"}, Case{"linear", true, 50, "32768"}}) {
        SCOPED_TRACE(c.name);
        if (c.linear) {
            Defaults::standard().set("linear_waterfall_color_sliders", PlistValue(true));
        }
        auto link2 = std::make_shared<test::RecordingLink>();
        auto waterfall2 = Waterfall::create(link2, "0x42000001");
        auto pan2 = Panafall::create(std::make_shared<test::RecordingLink>(), "0x40000001");
        pan2->updateWaterfallRef(waterfall2);
        WaterFallView controlled(controller);
        controlled.setMyPanafall(pan2);
        CheckBox autoBlack;
        Slider black, gain, duration;
        TextField blackText, gainText, durationText, fps;
        duration.setMaxValue(1000);
        controlled.setControls(
            {&autoBlack, &black, &blackText, &gain, &gainText, &duration, &durationText, &fps});
        EXPECT_EQ(controlled.useLogSliders(), !c.linear);
        const double top = c.linear ? 100.0 : std::log(100.0);
        EXPECT_EQ(black.maxValue(), top);
        EXPECT_EQ(gain.maxValue(), top);

        // The user's moves: the top of the gain slider is 100 (e^ln 100 within rounding).
        gain.setDoubleValue(top);
        gain.sendAction();
        black.setDoubleValue(c.linear ? c.percent : std::log(c.percent));
        black.sendAction();
        duration.setDoubleValue(100);
        duration.sendAction();
        autoBlack.setState(true);
        autoBlack.sendAction();
        waterfall2->runQueue()->sync([] {});
        EXPECT_EQ(link2->commands(), (std::vector<std::string>{
                                         "display panafall set 0x42000001 color_gain=100",
                                         "display panafall set 0x42000001 black_level=" + c.level,
                                         "display panafall set 0x42000001 line_duration=100",
                                         "display panafall set 0x42000001 auto_black=1"}));

        // The model's changes, bound as the application controller binds them.
        auto kvo = VMKVOManager::create();
        kvo->setKvoTargets({
            {"colorGain", VMKVOManager::handler(&WaterFallView::colorGainChanged)},
            {"blackLevel", VMKVOManager::handler(&WaterFallView::blackLevelChanged)},
            {"autoBlack", VMKVOManager::handler(&WaterFallView::autoBlackChanged)},
            {"lineDuration", VMKVOManager::handler(&WaterFallView::lineDurationChanged)},
        });
        const std::shared_ptr<void> target(&controlled, [](void*) {});
        kvo->initKVO(waterfall2, target);
        waterfall2->autoBlack.set(false);
        waterfall2->colorGain.set(50);
        waterfall2->blackLevel.set(13107);
        waterfall2->lineDuration.set(250);
        test::mainQueueBarrier();
        EXPECT_FALSE(autoBlack.state());
        EXPECT_EQ(controlled.colorMap().lowThreshold(), 13107);
        EXPECT_EQ(controlled.colorMap().highThreshold(), 19660);
        EXPECT_NEAR(c.linear ? gain.doubleValue() : gain.getLogValue(), 50, 1e-9);
        EXPECT_NEAR(c.linear ? black.doubleValue() : black.getLogValue(), 20, 1e-9);
        EXPECT_EQ(gainText.intValue(), 50);
        EXPECT_EQ(blackText.intValue(), 20);
        EXPECT_EQ(duration.doubleValue(), 250);
        EXPECT_EQ(durationText.intValue(), 250);

        // With auto black on, the model's black level moves the controls but not the map.
        waterfall2->autoBlack.set(true);
        waterfall2->blackLevel.set(0);
        test::mainQueueBarrier();
        EXPECT_EQ(controlled.colorMap().lowThreshold(), 13107);
        EXPECT_EQ(blackText.intValue(), 0);
        kvo->cancelKVO();
        Defaults::standard().remove("linear_waterfall_color_sliders");
    }
}

TEST_F(WaterFallViewTest, HeartbeatShowsTheTileRateAndItsCollapse) {
    TextField fps;
    view->setControls({.waterfallFpsText = &fps});
    controller.startupComplete = false;
    EXPECT_FALSE(view->heartBeatTimer(false, true));
    EXPECT_EQ(frameStatus.stringValue(), "Starting up");

    controller.startupComplete = true;
    view->heartBeatTimer(false, true);  // starts the count
    // 300 rows in 100 s of dispatch time (the real time the test takes adds too little to show
    // in two digits).
    std::vector<std::shared_ptr<WaterfallTile>> tiles;
    for (int i = 0; i < 300; ++i) {
        tiles.push_back(tile(std::vector<std::uint16_t>(kWaterfallWidth, 1), 3.2));
    }
    deliver(tiles);
    DispatchClock::advance(100s);
    EXPECT_TRUE(view->heartBeatTimer(false, true));
    EXPECT_EQ(fps.stringValue(), "WF tps: 3");
    EXPECT_EQ(frameStatus.stringValue(), "");

    // No rows for 20 s: a warning only when lines are longer than 50 ms.
    struct Case {
        int lineDuration;
        bool shown;
        std::string status;
    };
    for (const Case& c :
         {Case{100, false, "Waterfall tile rate dropped to 0.00 tps"}, Case{50, true, ""}}) {
        waterfall->lineDuration.set(c.lineDuration);
        DispatchClock::advance(20s);
        EXPECT_EQ(view->heartBeatTimer(false, true), c.shown) << c.lineDuration;
        EXPECT_EQ(fps.stringValue(), "WF tps: 0");
        EXPECT_EQ(frameStatus.stringValue(), c.status);
    }
    fps.setStringValue("kept");
    EXPECT_TRUE(view->heartBeatTimer(true, true)) << "no rate while transmitting";
    EXPECT_EQ(fps.stringValue(), "kept");

    // Disconnected: the rows go and the picture shows the floor again.
    EXPECT_GT(view->rows().size(), 0);
    EXPECT_FALSE(view->heartBeatTimer(false, false));
    EXPECT_EQ(view->rows().size(), 0);
    EXPECT_EQ(pixel(3, 0), floor());
}

// The pointer already inside the view as it appears: the entry alone shows no label (on a
// platform without a pointer it is only where the notional one stands); once the pointer moves,
// the label reads the frequency under it, not 0.
TEST_F(WaterFallViewTest, ThePointerLabelReadsTheFrequencyFromTheEntry) {
    view->show();
    const QPointF at(360, 60);
    QEnterEvent entry(at, at, view->mapToGlobal(at));
    QCoreApplication::sendEvent(view.get(), &entry);
    EXPECT_FALSE(view->mouseInWaterfall());
    EXPECT_NEAR(view->mouseMHz(), 14.18, 1e-4);  // three quarters of 14.000 to 14.240
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &move);
    EXPECT_TRUE(view->mouseInWaterfall());
    EXPECT_NEAR(view->mouseMHz(), 14.18, 1e-4);
    test::saveScreenshot(*view, QStringLiteral("waterfall_pointer_label.png"));
}

// Over a strong signal's white column the readout keeps a dark outline around its white letters.
TEST_F(WaterFallViewTest, ThePointerLabelIsReadableOverAWhiteColumn) {
    for (int row = 0; row < kWaterfallHeight; ++row) {
        deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 60000), 3.2)});
    }
    view->show();
    pointAt(QPointF(100, 60));
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.pixel(400, 200), qRgb(255, 255, 255)) << "the column is white";
    int dark = 0;
    for (int y = 30; y < 70; ++y) {
        for (int x = 105; x < 260; ++x) {
            dark += qGray(shown.pixel(x, y)) < 64 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100) << "no outline: white letters on white";
    test::saveScreenshot(*view, QStringLiteral("waterfall_pointer_label_over_white.png"));
}

// The pointer inside the view as the window appears, before the radio has told the pan's span:
// no label (it read "0.000.00"); once the pan has its span, the label reads the frequency under
// the pointer without the pointer moving.
TEST_F(WaterFallViewTest, NoPointerLabelBeforeThePanHasItsSpan) {
    auto unknown = Panafall::create(link, "0x40000001");
    view->setMyPanafall(unknown);
    view->show();
    pointAt(QPointF(360, 60));
    const QRect label(360 - 100, 40, 200, 40);
    const QImage before = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x) {
            ASSERT_EQ(before.pixel(x, y), before.pixel(label.left(), 120))
                << "no label at " << x << "," << y;
        }
    }
    unknown->center.set(14.12f);
    unknown->bandwidth.set(0.24f);
    const QImage after = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(after.copy(label), before.copy(label)) << "the label, once the span is known";
    test::saveScreenshot(*view, QStringLiteral("waterfall_pointer_label_after_span.png"));
}

// Resized on the screen, with lines in it and without: what the screen shows is what a whole
// paint draws, the rows without a line in the floor's colour.
TEST_F(WaterFallViewTest, AfterAResizeTheScreenShowsAWholePaint) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (int row = 0; row < 30; ++row) {
        deliver({tile(chirpRow(row), 3.2)});
    }
    for (const QSize size : {QSize(kWaterfallWidth - 40, kWaterfallHeight + 30),
                             QSize(kWaterfallWidth, kWaterfallHeight)}) {
        view->resize(size);
        deliver({tile(chirpRow(0), 3.2)});
        QCoreApplication::processEvents();
        const QImage shown = view->screen()
                                 ->grabWindow(view->winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, whole) << size.width() << "x" << size.height();
        shown.save(QStringLiteral(VM_SCREENSHOT_DIR "/waterfall_resized_on_screen_%1.png")
                       .arg(size.width()),
                   "PNG");
        EXPECT_EQ(QColor(shown.pixel(10, size.height() - 5)).rgb() & 0xffffff,
                  QColor::fromRgb(floor()[0], floor()[1], floor()[2]).rgb() & 0xffffff);
    }
}

// The rows that hold no line yet show the colour map's floor, the colour a line of noise at the
// black level paints, not pure blue: at start, after a resize, and with a black level above 0.
TEST_F(WaterFallViewTest, RowsWithoutALineShowTheMapsFloor) {
    const auto whole = [&] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    for (const int black : {0, 13107}) {
        SCOPED_TRACE(black);
        view->setBlackLevel(black);
        view->setupColorGradient();
        view->resize(kWaterfallWidth, kWaterfallHeight + black % 7);
        view->adjustBitMap();
        const QImage empty = whole();
        const QRgb shown = empty.pixel(10, 10);
        EXPECT_NE(shown & 0xffffff, 0x0000ffu) << "not pure blue";
        // A line of noise at the floor, then the same picture's empty rows under it.
        deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, std::uint16_t(black)), 3.2)});
        const QImage oneLine = whole();
        EXPECT_EQ(oneLine.pixel(10, 0), shown) << "the line at the floor";
        EXPECT_EQ(oneLine.pixel(10, 10), shown) << "the rows without a line";
    }
    test::saveScreenshot(*view, QStringLiteral("waterfall_floor_without_lines.png"));
}

TEST_F(WaterFallViewTest, LogsTheFirstTileAndRefusesTilesWithoutAPicture) {
    test::LogCapture log;
    deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 1), 3.2), nullptr});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "waterfallTile: first tile: streamId: 0x42000000 dispatch_queue: "
                               "com.velmorasoftware.vmsdr.waterfallQueue-0x42000000",
                               "waterfallTile:null tile"}));
    // A view with no room logs its busy state once per spell, not once per tile.
    const auto lines = log.lines().size();
    const auto busySpell = [&] {
        view->resize(0, 0);
        view->adjustBitMap();
        deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 1), 3.2),
                 tile(std::vector<std::uint16_t>(kWaterfallWidth, 2), 3.2),
                 tile(std::vector<std::uint16_t>(kWaterfallWidth, 3), 3.2)});
    };
    busySpell();
    EXPECT_EQ(log.lines().size(), lines + 1);
    EXPECT_EQ(log.lines().back(), "waterfallTile:bit map busy");
    view->resize(kWaterfallWidth, kWaterfallHeight);
    view->adjustBitMap();
    deliver({tile(std::vector<std::uint16_t>(kWaterfallWidth, 4), 3.2)});
    busySpell();
    EXPECT_EQ(log.lines().size(), lines + 2) << "a new spell logs once more";
    EXPECT_EQ(log.lines().back(), "waterfallTile:bit map busy");
}

}  // namespace
}  // namespace vm
