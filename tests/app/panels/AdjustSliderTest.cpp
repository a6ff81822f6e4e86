// A level offered only while its switch is on, for every kind of switch the panels use.
#include "app/panels/AdjustSlider.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(AdjustSlider, TheControlIsOfferedExactlyWhileItsButtonIsOn) {
    CheckBox box;
    ImageButton button;
    button.setCheckable(true);
    Slider level(Qt::Horizontal);
    for (QAbstractButton* sw : std::initializer_list<QAbstractButton*>{&box, &button}) {
        for (const bool on : {true, false, true}) {
            sw->setChecked(on);
            adjustSlider(level, *sw);
            EXPECT_EQ(level.isEnabled(), on);
        }
    }
    button.setCheckable(false);  // a push button is never on
    adjustSlider(level, button);
    EXPECT_FALSE(level.isEnabled());
}

}  // namespace
}  // namespace vm
