#pragma once
// A slider or stepper offers the range of the setting it sets (radio/Setting.h), so the range is
// written once, in the setting's row.
#include "radio/Setting.h"

namespace vm {

template <class Control>
void offerRange(Control& control, const SettingLimits& limits) {
    control.setMinValue(limits.minimum);
    control.setMaxValue(limits.maximum);
}

}  // namespace vm
