#pragma once
// A named setter of one of the radio's settings, declared in its facet with its row of
// RadioSettings.h and nothing else:
//
//     RadioSetter<radioSetting::rfPowerLevel> setRfPowerLevel{commands_};
//
// `radio->transmitSettings().setRfPowerLevel(50)` stores and announces the value on the calling
// thread and queues the row's command ("transmit set rfpower=50") on the session's queue; a
// released session sends nothing. It is the one way in to the setting: the controls, the CAT
// station and the rooms all call it, and a control given the setter (a pointer to the member)
// takes its range from the row the setter's type names.
#include "radio/RadioCommandChannel.h"

#include <type_traits>
#include <utility>

namespace vm {

template <const auto& Row>
class RadioSetter {
public:
    // The setting's value kind (Number or Text).
    using Value = typename std::remove_cvref_t<decltype(Row)>::Value;

    explicit RadioSetter(RadioCommandChannel& commands) : commands_(commands) {}
    RadioSetter(const RadioSetter&) = delete;
    RadioSetter& operator=(const RadioSetter&) = delete;

    void operator()(Value value) const { commands_.set(Row, std::move(value)); }

private:
    RadioCommandChannel& commands_;
};

}  // namespace vm
