// The end of a session: a pending quit is answered only once no radio is open.
#include "ObserverFixture.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using Teardown = test::ObserverFixture;

// Each case stages a quit, either opens a radio or closes the session, then ends the session. The
// responder adds 1 for a yes and 100 for a no, so a refused answer or a repeated one counts as
// neither 0 nor 1.
TEST_F(Teardown, APendingQuitIsAnsweredOnlyWhenQuittingAndNoRadioIsOpen) {
    const struct {
        const char* name;
        bool quitting;
        bool radioOpen;
        bool answered;
    } cases[] = {{"not quitting", false, false, false},
                 {"quitting with a radio open", true, true, false},
                 {"quitting, no radio", true, false, true}};
    for (const auto& c : cases) {
        int answers = 0;
        test::ProgramRig::stageQuit(*controller, c.quitting,
                                    [&](bool yes) { answers += yes ? 1 : 100; });
        if (c.radioOpen) {
            openRadio();
        } else {
            controller->rooms().session->close();
        }
        test::ProgramRig::closeDoroSDR(*controller);
        // Drains the main queue so that an answer posted there has arrived before it is counted.
        test::mainQueueBarrier();
        EXPECT_EQ(answers, c.answered ? 1 : 0) << c.name;
    }
    // Leaves no quit staged once the cases are done.
    test::ProgramRig::stageQuit(*controller, false);
}

}  // namespace
}  // namespace vm
