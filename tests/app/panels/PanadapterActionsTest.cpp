// What the operator does with a pan's display controls, its settings page and the split bar,
// against the simulated radio: each control sends its command for the pan it belongs to, a value
// typed into a field is sent as its slider sends it, the span slider sends only what the operator
// points at, values that are no frequency send nothing, the waterfall's share lays the two views
// out and is kept, and the grid's tick counts and the colours reach the panadapter view at once and
// are kept for the next start.
#include "PanadapterSession.h"

#include "app/windows/PanadapterWindow.h"
#include "app/windows/ViewSplit.h"
#include "display/views/PanAdapterView.h"
#include "display/views/WaterFallView.h"
#include "platform/core/Defaults.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Screenshot.h"
#include "support/sim/SimLines.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace vm {
namespace {

using test::waitFor;

constexpr const char* kSet = "display panafall set 0x40000000 ";

struct PanControlCase {
    const char* name;
    std::function<void(PanControls&, PanSettingsPage&)> act;
    const char* sent;  // after "display panafall set <id> "
};
void PrintTo(const PanControlCase& c, std::ostream* os) { *os << c.name; }

class PanCommands : public test::PanadapterSession {
protected:
    bool sent(const std::string& pairs) {
        const auto texts = sim->commandTexts();
        return std::find(texts.begin(), texts.end(), kSet + pairs) != texts.end();
    }
};

class PanControlSends : public PanCommands, public ::testing::WithParamInterface<PanControlCase> {};

TEST_P(PanControlSends, ItsCommandToThePan) {
    GetParam().act(controls(), settings);
    EXPECT_TRUE(waitFor([&] { return sent(GetParam().sent); })) << GetParam().sent;
}

void moveSlider(Slider* slider, double value) {
    slider->setDoubleValue(value);
    slider->sendAction();
}

void choose(PopUpButton* popup, const std::string& title) {
    popup->selectItemWithTitle(title);
    popup->sendAction();
}

INSTANTIATE_TEST_SUITE_P(
    DisplayControls, PanControlSends,
    ::testing::Values(
        PanControlCase{
            "Span", [](PanControls& c, PanSettingsPage&) { moveSlider(c.bandwidthSlider, 0.15); },
            "bandwidth=0.150000 autocenter=0"},
        PanControlCase{"Average",
                       [](PanControls& c, PanSettingsPage&) { moveSlider(c.averageSlider, 40); },
                       "average=40"},
        PanControlCase{"FrameRate",
                       [](PanControls& c, PanSettingsPage&) { moveSlider(c.fpsSlider, 20); },
                       "fps=20"},
        PanControlCase{"Floor",
                       [](PanControls& c, PanSettingsPage&) { moveSlider(c.minDbmSlider, -125); },
                       "min_dbm=-125.000000"},
        PanControlCase{"Top",
                       [](PanControls& c, PanSettingsPage&) { moveSlider(c.maxDbmSlider, -30); },
                       "max_dbm=-30.000000"},
        PanControlCase{"BlankerLevel",
                       [](PanControls& c, PanSettingsPage&) { moveSlider(c.wnbLevelSlider, 60); },
                       "wnb_level=60"},
        PanControlCase{"Blanker",
                       [](PanControls& c, PanSettingsPage&) {
                           c.wnbButton->setState(true);
                           c.wnbButton->sendAction();
                       },
                       "wnb=1"},
        PanControlCase{"Preamp",
                       [](PanControls& c, PanSettingsPage&) {
                           c.preAmpListPopup->addItems({"0", "10", "20"});
                           choose(c.preAmpListPopup, "10");
                       },
                       "rfgain=10.000000"},
        PanControlCase{"TypedCentre",
                       [](PanControls& c, PanSettingsPage&) {
                           c.bandText->setStringValue("7.2");
                           emit c.bandText->endEditing();
                       },
                       "center=7.200000 autocenter=0"},
        PanControlCase{"DaxIqNone",
                       [](PanControls&, PanSettingsPage& s) { choose(s.daxIqPopup, "None"); },
                       "daxiq=0"},
        PanControlCase{"DaxIqChannel",
                       [](PanControls&, PanSettingsPage& s) { choose(s.daxIqPopup, "3"); },
                       "daxiq=3"}),
    [](const ::testing::TestParamInfo<PanControlCase>& param) {
        return std::string(param.param.name);
    });

// A value typed into a field of the pan's controls, as the operator types it: the field clicked,
// its text replaced, and the edit ended with Return or by moving on to another field.
struct TypedCase {
    const char* name;
    TextField* PanControls::*field;
    const char* typed;
    bool byLeaving;    // the edit ends when the operator clicks into the next field
    const char* sent;  // after "display panafall set <id> "
    const char* shown;
    bool toWaterfall = false;  // sent to the pan's waterfall
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class PanFieldTyped : public PanCommands, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(PanFieldTyped, SendsItsCommandAndShowsTheValue) {
    const TypedCase& c = GetParam();
    PanadapterWindow& window = *controller->velmoraSDRWindow;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TextField& field = *(controls().*c.field);
    TextField& next = field.objectName() == QStringLiteral("bandText") ? *controls().fpsText
                                                                       : *controls().bandText;
    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_TRUE(field.hasFocus());
    field.selectAll();
    QTest::keyClicks(&field, QString::fromLatin1(c.typed));
    if (c.byLeaving) {
        QTest::mouseClick(&next, Qt::LeftButton);
    } else {
        QTest::keyClick(&field, Qt::Key_Return);
    }
    const std::string command =
        std::string(c.toWaterfall ? "display panafall set 0x42000000 " : kSet) + c.sent;
    EXPECT_TRUE(waitFor([&] {
        const auto texts = sim->commandTexts();
        return std::find(texts.begin(), texts.end(), command) != texts.end();
    })) << command;
    EXPECT_EQ(field.stringValue(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    ValueFields, PanFieldTyped,
    ::testing::Values(
        TypedCase{"Span", &PanControls::bandwidthText, "0.15", false,
                  "bandwidth=0.150000 autocenter=0", "0.150"},
        TypedCase{"SpanLeft", &PanControls::bandwidthText, "1.5", true,
                  "bandwidth=1.500000 autocenter=0", "1.500"},
        TypedCase{"Floor", &PanControls::minDbmText, "-125", false, "min_dbm=-125.000000", "-125"},
        TypedCase{"FloorLeft", &PanControls::minDbmText, "-131", true, "min_dbm=-131.000000",
                  "-131"},
        TypedCase{"Top", &PanControls::maxDbmText, "-30", false, "max_dbm=-30.000000", "-30"},
        TypedCase{"Average", &PanControls::averageText, "40", false, "average=40", "40"},
        TypedCase{"FrameRate", &PanControls::fpsText, "20", true, "fps=20", "20"},
        TypedCase{"FrameRatePastItsRange", &PanControls::fpsText, "500", false, "fps=30", "30"},
        TypedCase{"BlankerLevel", &PanControls::wnbLevelText, "60", false, "wnb_level=60", "60"},
        TypedCase{"Centre", &PanControls::bandText, "7.2", false, "center=7.200000 autocenter=0",
                  "7.200"},
        TypedCase{"CentreLeft", &PanControls::bandText, "21.25", true,
                  "center=21.250000 autocenter=0", "21.250"},
        TypedCase{"ColourGain", &PanControls::colorGainText, "45", false, "color_gain=45", "45",
                  true},
        TypedCase{"LineDurationLeft", &PanControls::lineDurationText, "60", true,
                  "line_duration=60", "60", true}),
    [](const ::testing::TestParamInfo<TypedCase>& param) { return std::string(param.param.name); });

using PanadapterActions = PanCommands;

// The span slider sends only what the operator points at: the pan's span lies within the
// slider's range even when the widest span kept from before is narrower, a click on the track
// moves the knob a page (a tenth of the range) towards the click and sends the span there, and a
// knob dragged and let go sends the span where it was let go and stays under the pointer.
TEST_F(PanadapterActions, TheSpanSliderHoldsThePansSpanAndSendsWhereItIsTouched) {
    controller->setMaxBandwidth(0.05);
    ASSERT_TRUE(sim->sendStatus(sim::panStatus(test::kSessionPan, "bandwidth=0.200000")));
    ASSERT_TRUE(waitFor([&] { return controls().bandwidthText->stringValue() == "0.200"; }));
    Slider& slider = *controls().bandwidthSlider;
    EXPECT_LE(slider.minValue(), 0.2);
    EXPECT_GE(slider.maxValue(), 0.2);
    EXPECT_NEAR(slider.doubleValue(), 0.2, 1e-6);

    PanadapterWindow& window = *controller->velmoraSDRWindow;
    window.resize(1000, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto sentSpan = [&](double megahertz) {
        return sent(fmt::format("bandwidth={:f} autocenter=0", double(float(megahertz))));
    };
    // Where the slider's track and knob are drawn now.
    const auto part = [&slider](QStyle::SubControl control) {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        return slider.style()->subControlRect(QStyle::CC_Slider, &option, control, &slider);
    };
    const QRect groove = part(QStyle::SC_SliderGroove);

    const double page = (slider.maxValue() - slider.minValue()) / 10;
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(groove.left() + 2, groove.center().y()));
    EXPECT_TRUE(waitFor([&] { return sentSpan(0.2 - page); })) << fmt::format("{:f}", 0.2 - page);
    EXPECT_NEAR(slider.doubleValue(), 0.2 - page, 1e-4);

    // The knob dragged from where it is now to a quarter of the track.
    const QRect knob = part(QStyle::SC_SliderHandle);
    const int quarterX = groove.left() + knob.width() / 2 + (groove.width() - knob.width()) / 4;
    const int y = knob.center().y();
    QTest::mousePress(&slider, Qt::LeftButton, {}, knob.center());
    for (int x = knob.center().x(); x > quarterX; x -= 20) {
        QTest::mouseMove(&slider, QPoint(x, y));
    }
    QTest::mouseMove(&slider, QPoint(quarterX, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(quarterX, y));
    const double quarter = slider.minValue() + (slider.maxValue() - slider.minValue()) / 4;
    EXPECT_NEAR(slider.doubleValue(), quarter, (slider.maxValue() - slider.minValue()) / 50);
    const double letGo = slider.doubleValue();
    EXPECT_TRUE(waitFor([&] { return sentSpan(letGo); })) << letGo;
    test::mainQueueBarrier();
    EXPECT_NEAR(slider.doubleValue(), letGo, 1e-6) << "the knob stays where it was let go";
    test::saveScreenshot(window, "panadapter_span_slider_let_go.png");
    for (const std::string& text : sim->commandTexts()) {
        if (text.starts_with(std::string(kSet) + "bandwidth=")) {
            const double span = std::stod(text.substr(std::string(kSet).size() + 10));
            EXPECT_GE(span, letGo - 1e-6) << text;
            EXPECT_LE(span, 0.2 - page + 1e-6) << text;
        }
    }
}

// The waterfall's controls under the pan follow its waterfall and send to it.
TEST_F(PanadapterActions, TheWaterfallControlsFollowThePansWaterfallAndSendToIt) {
    ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(test::kSessionWaterfall, "line_duration=80")));
    ASSERT_TRUE(waitFor([&] { return controls().lineDurationText->intValue() == 80; }));
    EXPECT_EQ(controls().lineDurationSlider->doubleValue(), 80);

    moveSlider(controls().lineDurationSlider, 60);
    controls().autoBlackEnabledCheckBox->click();
    const auto sentToWaterfall = [&](const std::string& pairs) {
        const auto texts = sim->commandTexts();
        return std::find(texts.begin(), texts.end(), "display panafall set 0x42000000 " + pairs) !=
               texts.end();
    };
    EXPECT_TRUE(waitFor([&] {
        return sentToWaterfall("line_duration=60") &&
               sentToWaterfall(controls().autoBlackEnabledCheckBox->state() ? "auto_black=1"
                                                                            : "auto_black=0");
    }));
}

// A centre field that reads as no frequency shows the pan's centre again and sends nothing: the
// frame-rate command sent after it arrives with no centre command before it.
TEST_F(PanadapterActions, ACentreThatIsNoFrequencySendsNothing) {
    ASSERT_TRUE(sim->sendStatus(sim::panStatus(test::kSessionPan, "center=14.100000")));
    ASSERT_TRUE(waitFor([&] { return controls().bandText->stringValue() == "14.100"; }));
    for (const char* typed : {"0", "-3", "abc"}) {
        controls().bandText->setStringValue(typed);
        emit controls().bandText->endEditing();
        EXPECT_EQ(controls().bandText->stringValue(), "14.100") << typed;
    }
    moveSlider(controls().fpsSlider, 12);
    ASSERT_TRUE(waitFor([&] {
        const auto texts = sim->commandTexts();
        return std::find(texts.begin(), texts.end(), std::string(kSet) + "fps=12") != texts.end();
    }));
    for (const std::string& text : sim->commandTexts()) {
        EXPECT_FALSE(text.starts_with(std::string(kSet) + "center=")) << text;
    }
}

// The widest span chosen bounds the span slider, is kept under the pan's own key, and the span
// is sent again within it.
TEST_F(PanadapterActions, TheWidestSpanBoundsTheSliderIsKeptAndResendsTheSpan) {
    settings.maxBandwidthPopup->addItems({"0.5", "1.0", "2.0"});
    controls().bandwidthSlider->setDoubleValue(1.5);
    choose(settings.maxBandwidthPopup, "1.0");
    EXPECT_EQ(controls().bandwidthSlider->maxValue(), 1.0);
    EXPECT_EQ(controls().bandwidthSlider->doubleValue(), 1.0);
    EXPECT_EQ(Defaults::standard().stringForKey("max_band_width_1"), "1.0");
    EXPECT_TRUE(waitFor([&] {
        const auto texts = sim->commandTexts();
        return std::find(texts.begin(), texts.end(),
                         std::string(kSet) + "bandwidth=1.000000 autocenter=0") != texts.end();
    }));
}

// The share slider lays the views out by the waterfall's share, marks both views as resizing
// while it moves and keeps the share once it stops; the split bar moves the same share.
TEST_F(PanadapterActions, TheWaterfallShareLaysTheViewsOutAndIsKept) {
    EXPECT_EQ(ViewSplit::panadapterHeight(30, 1000), 700);
    EXPECT_EQ(ViewSplit::panadapterHeight(0, 1000), 1000);
    EXPECT_EQ(ViewSplit::panadapterHeight(100, 1000), 0);

    PanadapterWindow& window = *controller->velmoraSDRWindow;
    window.resize(900, 700);
    ASSERT_TRUE(waitFor([&] { return window.viewSplit->height() > 400; }));
    const ViewSplit& split = *window.viewSplit;
    PanAdapterView& panView = *controller->panAdapterView;
    WaterFallView& waterfallView = *controller->waterFallView;
    const auto laidOutAt = [&](int share) {
        const int panHeight = ViewSplit::panadapterHeight(share, split.height());
        return panView.height() == panHeight &&
               waterfallView.height() == split.height() - panHeight &&
               panView.mapTo(&split, QPoint(0, 0)).y() == 0 &&
               waterfallView.mapTo(&split, QPoint(0, 0)).y() == panHeight;
    };

    moveSlider(settings.viewProportion, 30);
    EXPECT_TRUE(panView.resizing());
    EXPECT_TRUE(waterfallView.resizing());
    EXPECT_EQ(settings.viewProportionText->intValue(), 30);
    EXPECT_TRUE(waitFor([&] { return laidOutAt(30); }));
    EXPECT_FALSE(panView.resizing());
    EXPECT_FALSE(waterfallView.resizing());
    EXPECT_EQ(Defaults::standard().integerForKey("view_proportion"), 30);
    test::saveScreenshot(window, "panadapter_window_waterfall_share_30.png");

    // The split bar dragged down by a tenth of the window gives the waterfall 10 percent less.
    controller->dragPanadapterViews(-10);
    EXPECT_EQ(settings.viewProportion->doubleValue(), 20);
    EXPECT_EQ(Defaults::standard().integerForKey("view_proportion"), 20);
    EXPECT_TRUE(waitFor([&] { return laidOutAt(20); }));

    // The share holds when the window is resized.
    window.resize(900, 500);
    EXPECT_TRUE(waitFor([&] { return split.height() < 400 && laidOutAt(20); }));
}

// The grid's tick counts and the colours chosen on the settings page show on the panadapter at
// once and are kept; the next start shows them again.
TEST_F(PanadapterActions, TicksAndColoursShowAtOnceAndAreKeptForTheNextStart) {
    for (const char* key : {"vertical_axis_ticks", "horizontal_axis_ticks", "fft_color_well_00"}) {
        Defaults::standard().remove(key);
    }
    ASSERT_TRUE(sim->sendStatus(sim::panStatus(
        test::kSessionPan, "center=14.100000 bandwidth=0.200000 min_dbm=-130 max_dbm=-40")));
    PanAdapterView& view = *controller->panAdapterView;
    ASSERT_TRUE(waitFor([&] { return controls().bandText->stringValue() == "14.100"; }));
    ASSERT_TRUE(sim->sendFftFrame(test::kSessionPan,
                                  std::vector<std::uint16_t>(std::size_t(view.width()), 40), 1, 2));
    ASSERT_TRUE(waitFor([&] { return view.numFrameBins() == std::uint32_t(view.width()); }));
    EXPECT_EQ(settings.verticalAxisTicksSlider->doubleValue(), 10) << "nothing stored yet";
    const QImage before = view.grab().toImage();

    moveSlider(settings.verticalAxisTicksSlider, 3);
    moveSlider(settings.horizontalAxisTicksSlider, 4);
    const QColor red = QColor::fromRgbF(1, 0, 0, 1);
    settings.fftColorWell->setColor(red);
    settings.fftColorWell->sendAction();
    test::mainQueueBarrier();
    const QImage after = view.grab().toImage();
    test::saveScreenshot(view, "panadapter_ticks_3_4_red_fill.png");
    EXPECT_NE(after, before);
    // The fill under the trace (the trace sits low in the view) is the chosen red.
    const QColor under = after.pixelColor(view.width() / 2 + 13, view.height() * 3 / 4);
    EXPECT_GT(under.red(), 200);
    EXPECT_LT(under.green(), 60);

    EXPECT_EQ(Defaults::standard().integerForKey("vertical_axis_ticks"), 3);
    EXPECT_EQ(Defaults::standard().integerForKey("horizontal_axis_ticks"), 4);
    const auto stored = Defaults::standard().object("fft_color_well_00");
    ASSERT_TRUE(stored);
    EXPECT_EQ(colors::fromPlist(*stored), red);

    // The next start: a new page and controller show what was kept.
    PanSettingsPage nextSettings{0};
    const auto next = PanadapterController::create(0, host.around(), display, &nextSettings);
    EXPECT_EQ(nextSettings.verticalAxisTicksSlider->doubleValue(), 3);
    EXPECT_EQ(nextSettings.horizontalAxisTicksSlider->doubleValue(), 4);
    EXPECT_EQ(nextSettings.fftColorWell->color(), red);
    EXPECT_EQ(nextSettings.filterColorWell->color(), PanAdapterView::defaultFilterColor());
    EXPECT_EQ(nextSettings.tnfColorWell->color(), PanAdapterView::defaultTnfColor());
}

}  // namespace
}  // namespace vm
