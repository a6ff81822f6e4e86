/*
 * Feeds a fixed list of status lines to a radio's line parser as if the radio had sent them.
 * testParser looks up the radio's state facet and, when there is one, queues a single task on that
 * facet's run queue. The task hands each line of kTestParserLines to the lines facet, in array
 * order. The lines are therefore parsed in turn with the radio's other queued work rather than on
 * the caller's thread.
 */
#include "app/control/TestParser.h"

#include "platform/core/DispatchQueue.h"
#include "radio/RadioFacets.h"
#include "radio/RadioLines.h"
#include "radio/RadioState.h"

#include <string>

namespace vm {

const std::array<const char*, 11> kTestParserLines{
    "S0|amplifier 0x7A3C0001 model=PGXL serial_num=1604-4001-0042 ant=ANT1 state=STANDBY",
    "S0|amplifier 0x7A3C0001 state=IDLE",
    "S0|amplifier 0x7A3C0001 state=OPERATE",
    "S0|amplifier 0x7A3C0001 ant=ANT2 state=TRANSMIT_A",
    "S0|meter 40.src=AMP#40.num=1#40.nam=FWD#40.low=0.0#40.hi=2000.0#40.desc=Forward power#"
    "40.unit=Watts#40.fps=10#",
    "S0|meter 41.src=AMP#41.num=1#41.nam=RL#41.low=0.0#41.hi=40.0#41.desc=Return loss#"
    "41.unit=dB#41.fps=10#",
    "S0|meter 42.src=AMP#42.num=1#42.nam=ID#42.low=0.0#42.hi=60.0#42.desc=Current Drain#"
    "42.unit=Amps#42.fps=10#",
    "S0|meter 43.src=AMP#43.num=1#43.nam=TEMP#43.low=0.0#43.hi=100.0#43.desc=Temperature#"
    "43.unit=degC#43.fps=1#",
    "S0|meter 44.src=AMP#44.num=1#44.nam=VOLTS#44.low=0.0#44.hi=60.0#44.desc=Supply voltage#"
    "44.unit=Volts#44.fps=1#",
    "S0|usb_cable 0x8C5E2301 type=cat enable=1 plugged_in=1 name=Logger source=active_slice "
    "auto_report=1 speed=38400 data_bits=8 stop_bits=1 parity=none flow_control=none",
    "S0|memory 3 owner=N0CALL group=Nets freq=14.300000 name=Maritime mode=USB step=100 "
    "repeater=SIMPLEX repeater_offset=0.000000 tone_mode=off tone_value=67.0 rx_filter_low=100 "
    "rx_filter_high=2900 highlight=0 highlight_color=0x00000000 squelch=0 squelch_level=20 "
    "rtty_mark=2125 rtty_shift=170 digl_offset=2210 digu_offset=1500",
};

void testParser(const std::shared_ptr<Radio>& radio) {
    const auto state = facetOf<RadioState>(radio);
    // A radio without a state facet gets nothing, since there is no queue to run the lines on.
    if (!state) {
        return;
    }
    // The lines facet is looked up now, on the caller's thread, and captured for the task, which
    // runs later.
    state->radioRunQueue()->async([lines = facetOf<RadioLines>(radio)] {
        for (const char* line : kTestParserLines) {
            lines->testStatusMessage(line);
        }
    });
}

}  // namespace vm
