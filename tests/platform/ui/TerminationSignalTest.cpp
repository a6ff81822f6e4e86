// SIGTERM, SIGINT and SIGHUP reach the GUI thread as a call instead of ending the process, once
// per signal; with the watcher gone each signal does again what it did before, and one ignored
// from the start (nohup's SIGHUP) stays ignored meanwhile.
#include "platform/ui/TerminationSignal.h"
#include "support/QtEvents.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>

#include <string>

namespace vm {
namespace {

class TerminationSignalOf : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalOf, EachOneBecomesOneCallOnTheGuiThread) {
    const int number = GetParam();
    int calls = 0;
    {
        const TerminationSignal watcher([&] { ++calls; });
        ASSERT_TRUE(watcher.installed());
        ASSERT_EQ(::raise(number), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, test::kQtWaitMs));
        ASSERT_EQ(::raise(number), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, test::kQtWaitMs));
        const TerminationSignal second([] {});
        EXPECT_FALSE(second.installed()) << "one watcher per process";
    }
    struct sigaction current {};
    ASSERT_EQ(::sigaction(number, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    EXPECT_EQ(calls, 2);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalOf, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& named) {
                             return std::string(::sigabbrev_np(named.param));
                         });

TEST(TerminationSignal, ASignalIgnoredFromTheStartStaysIgnored) {
    ASSERT_NE(::signal(SIGHUP, SIG_IGN), SIG_ERR);
    int calls = 0;
    {
        const TerminationSignal watcher([&] { ++calls; });
        ASSERT_TRUE(watcher.installed());
        struct sigaction current {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_IGN);
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, test::kQtWaitMs));
    }
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
    EXPECT_EQ(calls, 1) << "only SIGTERM was heard";
    ::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace vm
