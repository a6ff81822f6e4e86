// What the panadapter shows on the screen after a change of what it draws, with the spectrum held
// still: the picture built up by the repaints the view asked for equals the same state drawn
// whole. Each kind of change is a case; the picture on the screen goes to build/screenshots/
// always, and the whole one beside it when the two differ.
#include "display/PanSpotObject.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "objects/Slice.h"
#include "radio/MemorySlot.h"
#include "radio/Radio.h"
#include "radio/TNF.h"
#include "support/QueueBarrier.h"
#include "support/display/FakeDisplayController.h"

#include "DisplayTestSupport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace vm::repaint_test {

constexpr int kViewWidth = 1000;
constexpr int kViewHeight = 300;

// A pan from 14.000 to 14.200 MHz on the screen, 1000 x 300, with one frame of noise and two
// carriers, and slice A at 14.074 MHz.
class PanadapterRepaint : public ::testing::Test {
public:
    void SetUp() override {
        controller.startupComplete = true;
        test::setDrawingSpan(*pan);
        view = std::make_unique<PanAdapterView>(controller);
        view->resize(kViewWidth, kViewHeight);
        view->setMyPanafall(pan);
        pan->setDelegate(view->panafallData());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        leave();  // wherever the platform put the pointer
        a = slice(0, "14.074000", 100, 2900);
        a->sliceActive.set(true);
        a->sliceTxEnabled.set(true);
        deliver();
        settle();
    }
    void TearDown() override { test::mainQueueBarrier(); }

    // A frame of noise, shifted by `noise` columns, with a carrier at `carrier` and one at 600.
    void deliver(int noise = 0, int carrier = 350) {
        std::vector<std::uint16_t> bins(kViewWidth);
        for (int i = 0; i < kViewWidth; ++i) {
            bins[i] = static_cast<std::uint16_t>(228 + ((i + noise) * 37) % 7);
        }
        for (int i = carrier - 5; i <= carrier + 5; ++i) {
            bins[i] = 90;
        }
        for (int i = 598; i <= 612; ++i) {
            bins[i] = 110;
        }
        const test::TestFftFrame frame(std::move(bins), 0, 0);
        pan->runQueue()->async(
            [data = view->panafallData(), frame] { data->fftFrame(frame.frame()); });
        test::queueBarrier(pan->runQueue());
        test::mainQueueBarrier();
    }
    // The event loop runs until it has gone idle three times (each time woken again at once):
    // whatever the view asks for when the program idles has been painted by then.
    static void settle() {
        QEventLoop loop;
        int idle = 0;
        const auto connection =
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
                                 if (++idle == 3) {
                                     loop.quit();
                                 } else {
                                     QMetaObject::invokeMethod(
                                         &loop, [] {}, Qt::QueuedConnection);
                                 }
                             });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
    }
    std::shared_ptr<Slice> slice(int number, const char* mhz, int lo, int hi) {
        auto s = Slice::create(link, number);
        s->sliceFrequency.set(std::string(mhz));
        s->sliceFilterLo.set(lo);
        s->sliceFilterHi.set(hi);
        s->sliceMode.set(std::string("USB"));
        s->sliceRxAnt.set(std::string("ANT1"));
        s->sliceTxAnt.set(std::string("ANT1"));
        controller.slices.push_back(s);
        return s;
    }
    std::shared_ptr<Radio> radio() {
        if (!controller.radio) {
            controller.radio =
                Radio::createDetached(std::make_shared<RadioInstance>(), {}, "velmoraSDR", 0);
        }
        return controller.radio;
    }
    std::shared_ptr<TNF> notch(double mhz, double width) {
        auto tnf = std::make_shared<TNF>();
        tnf->frequency = mhz;
        tnf->width = width;
        radio()->tnfs()->with([&](auto& list) { list.push_back(tnf); });
        return tnf;
    }
    // The screen's picture of the view once the event loop has settled.
    QImage settledScreen() {
        settle();
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The pointer as the platform reports it.
    void enter(QPointF at) {
        QEnterEvent event(at, at, view->mapToGlobal(at));
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void move(QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    std::shared_ptr<test::RecordingLink> link = std::make_shared<test::RecordingLink>();
    std::shared_ptr<Panafall> pan = Panafall::create(link, "0x40000000");
    test::FakeDisplayController controller;
    std::unique_ptr<PanAdapterView> view;
    std::shared_ptr<Slice> a;
};

using Step = std::function<void(PanadapterRepaint&)>;
struct RepaintCase {
    const char* name;
    Step before;  // the state before the change, drawn and settled
    Step change;
};

void PrintTo(const RepaintCase& c, std::ostream* out) { *out << c.name; }

void unchanged(PanadapterRepaint&) {}

const RepaintCase kRepaintCases[] = {
    {"SliceTunedFromOutside", unchanged,
     [](auto& t) { t.a->sliceFrequency.set(std::string("14.100000")); }},
    {"ModeAndFilter", unchanged,
     [](auto& t) {
         t.a->sliceMode.set(std::string("LSB"));
         t.a->sliceFilterLo.set(-2900);
         t.a->sliceFilterHi.set(-100);
     }},
    // What the flag shows, with the next frame.
    {"FlagMarks", unchanged,
     [](auto& t) {
         t.a->sliceLocked.set(true);
         t.a->detached.set(1);
         t.a->sliceTxAnt.set(std::string("ANT2"));
         t.deliver(3, 377);
     }},
    {"SliceAdded", unchanged, [](auto& t) { t.slice(1, "14.130000", -2900, -100); }},
    {"SliceRemoved", [](auto& t) { t.slice(1, "14.130000", -2900, -100); },
     [](auto& t) { t.controller.slices.pop_back(); }},
    {"ActiveSlice", [](auto& t) { t.slice(1, "14.130000", -2900, -100); },
     [](auto& t) {
         t.a->sliceActive.set(false);
         t.controller.slices.back()->sliceActive.set(true);
     }},
    {"RitAndXit", unchanged,
     [](auto& t) {
         t.a->sliceRitOffset.set(1200);
         t.a->sliceRitEnabled.set(true);
         t.a->sliceXitOffset.set(-2500);
         t.a->sliceXitEnabled.set(true);
     }},
    {"TnfAdded", [](auto& t) { t.radio()->tnfEnabled.set(1); },
     [](auto& t) { t.notch(14.06, 0.002); }},
    {"TnfMoved", [](auto& t) { t.radio()->tnfEnabled.set(1), t.notch(14.06, 0.002); },
     [](auto& t) { t.radio()->tnfs()->with([](auto& list) { list.front()->frequency = 14.15; }); }},
    {"TnfRemoved", [](auto& t) { t.radio()->tnfEnabled.set(1), t.notch(14.06, 0.002); },
     [](auto& t) { t.radio()->tnfs()->with([](auto& list) { list.clear(); }); }},
    {"Spot", [](auto& t) { t.controller.trvlSpots = true; },
     [](auto& t) {
         auto spot = std::make_shared<PanSpotObject>();
         spot->combinedCallsign = "K1ABC";
         spot->megahertz = 14.123;
         spot->timestamp = Date::now();
         t.controller.spots.push_back(spot);
     }},
    {"MemoryMarker", [](auto& t) { t.controller.memoryShow = true; },
     [](auto& t) {
         auto memory = std::make_shared<MemorySlot>();
         memory->freq = "14.160000";
         memory->name = "Net";
         t.controller.memories.push_back(memory);
     }},
    {"BandEdges", unchanged,
     [](auto& t) {
         t.controller.lowerEdges = {14.025};
         t.controller.upperEdges = {14.150};
     }},
    // New noise everywhere and a carrier moved into slice A's passband: the trace's changed
    // rows are painted over the passband's tint and the slice's line.
    {"NewFrame", unchanged, [](auto& t) { t.deliver(3, 377); }},
    {"PanCentre", unchanged, [](auto& t) { t.pan->center.set(14.09f); }},
    {"PanSpan", unchanged, [](auto& t) { t.pan->bandwidth.set(0.15f); }},
    {"PointerEntering", unchanged,
     [](auto& t) {
         t.enter(QPointF(500, 150));
         t.move(QPointF(500, 150));
     }},
    {"PointerMoving",
     [](auto& t) {
         t.enter(QPointF(300, 150));
         t.move(QPointF(300, 150));
     },
     [](auto& t) { t.move(QPointF(640, 120)); }},
    {"PointerDownOverTheScale",
     [](auto& t) {
         t.enter(QPointF(300, 150));
         t.move(QPointF(300, 150));
     },
     [](auto& t) { t.move(QPointF(250, kViewHeight - 2)); }},
    {"PointerAlongTheScale",
     [](auto& t) {
         t.enter(QPointF(250, kViewHeight - 2));
         t.move(QPointF(250, kViewHeight - 2));
     },
     [](auto& t) { t.move(QPointF(640, kViewHeight - 1)); }},
    {"PointerLeaving",
     [](auto& t) {
         t.enter(QPointF(300, 150));
         t.move(QPointF(300, 150));
     },
     [](auto& t) { t.leave(); }},
    {"PanResized", unchanged, [](auto& t) { t.view->resize(kViewWidth - 1, kViewHeight + 20); }},
    {"NewPan", unchanged,
     [](auto& t) {
         auto pan = Panafall::create(t.link, "0x40000001");
         pan->center.set(7.1f);
         pan->bandwidth.set(0.2f);
         pan->minDbm.set(-130.0f);
         pan->maxDbm.set(-30.0f);
         t.view->setMyPanafall(pan);
         t.pan = pan;
     }},
};

class PanadapterRepaintTest : public PanadapterRepaint,
                              public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(PanadapterRepaintTest, TheScreenShowsWhatAWholePaintDraws) {
    const RepaintCase& c = GetParam();
    c.before(*this);
    view->update();  // the state before the change, drawn whole
    settle();
    c.change(*this);
    settle();
    const QImage shown =
        view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
    const QString name = QStringLiteral(VM_SCREENSHOT_DIR "/panadapter_repaint_%1_%2.png")
                             .arg(QString::fromUtf8(c.name));
    shown.save(name.arg(QStringLiteral("screen")), "PNG");
    ASSERT_EQ(shown.size(), whole.size());
    int differ = 0;
    QRect where;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != whole.pixel(x, y)) {
                ++differ;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    if (differ != 0) {
        whole.save(name.arg(QStringLiteral("whole")), "PNG");
    }
    EXPECT_EQ(differ, 0) << "pixels left stale within x " << where.left() << ".." << where.right()
                         << ", y " << where.top() << ".." << where.bottom();
}

INSTANTIATE_TEST_SUITE_P(EachChange, PanadapterRepaintTest, ::testing::ValuesIn(kRepaintCases),
                         [](const ::testing::TestParamInfo<RepaintCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace vm::repaint_test

namespace vm::repaint_test {

// An entry alone (a window appearing where a platform without a pointer keeps its notional one)
// draws no readout; the pointer moving in the view does.
TEST_F(PanadapterRepaint, TheReadoutWaitsForThePointerToMove) {
    const QImage before = settledScreen();
    enter(QPointF(300, 150));
    EXPECT_EQ(settledScreen(), before);
    move(QPointF(300, 150));
    const QImage after = settledScreen();
    EXPECT_NE(after.copy(300 - 5, 100, 120, 45), before.copy(300 - 5, 100, 120, 45))
        << "the readout stands 12 above the pointer";
    after.save(QStringLiteral(VM_SCREENSHOT_DIR "/panadapter_readout_after_move.png"), "PNG");
}

// Each frame reaches the screen: a carrier that moves leaves its old columns and shows at its new
// ones, its top 90 rows down.
TEST_F(PanadapterRepaint, ANewFrameReachesTheScreen) {
    const QImage before = settledScreen();
    deliver(0, 455);
    const QImage after = settledScreen();
    after.save(QStringLiteral(VM_SCREENSHOT_DIR "/panadapter_new_frame.png"), "PNG");
    EXPECT_NE(after.pixel(455, 90), before.pixel(455, 90)) << "the carrier's new place";
    EXPECT_NE(after.pixel(350, 90), before.pixel(350, 90)) << "the carrier's old place";
}

}  // namespace vm::repaint_test
