// The login window's module loader against stand-in modules: a module whose entry point makes no
// window is reported as such and the next place is tried with the page hook intact; a place with
// no module says so.
#include "app/dorolink/WebLoginWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace vm {
namespace {

const QString kNoWindow = QStringLiteral(VM_WEB_LOGIN_NO_WINDOW);
const QString kReporting = QStringLiteral(VM_WEB_LOGIN_REPORTING);

TEST(WebLoginWindowLoader, AModuleThatMakesNoWindowIsReportedAndTheNextPlaceKeepsTheHook) {
    std::string error;
    EXPECT_EQ(loadWebLoginWindow({}, &error, {kNoWindow}), nullptr);
    EXPECT_EQ(error, (kNoWindow + ": entry point returned no window").toStdString());

    std::string finishedUrl;
    const auto window = loadWebLoginWindow(
        [&](bool ok, const QString& url, const QString& text) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(text.toStdString(), "loaded");
            finishedUrl = url.toStdString();
        },
        &error, {kNoWindow, kReporting});
    ASSERT_NE(window, nullptr) << error;
    window->load(QUrl(QStringLiteral("data:text/plain,OK")));
    EXPECT_EQ(finishedUrl, "data:text/plain,OK") << "the page hook reached the second module";
}

TEST(WebLoginWindowLoader, EveryPlaceThatGivesNoWindowIsNamed) {
    const QString missing = QStringLiteral("/nonexistent/velmorasdr-web-login.so");
    std::string error;
    EXPECT_EQ(loadWebLoginWindow({}, &error, {missing, kNoWindow}), nullptr);
    EXPECT_EQ(error, (missing + ": no such file; " + kNoWindow + ": entry point returned no window")
                         .toStdString());
}

}  // namespace
}  // namespace vm
