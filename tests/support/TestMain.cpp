// Test main: every test program runs with its own empty home and XDG folders, so no test reads or
// writes the settings, secrets or documents of the person running it.
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const vm::test::PrivateHome home;
    if (!home.made()) {
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
