// The login window where the web engine would end the program: as root with the engine's sandbox
// on, the engine is never started; the login window says why instead, and so does the log.
#include "app/dorolink/LoginUnavailableView.h"
#include "app/dorolink/LoginViewChoice.h"
#include "app/dorolink/WebEngineLoginView.h"
#include "platform/ui/Screenshot.h"
#include "support/LogCapture.h"

#include <QKeySequence>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vm {
namespace {

EnvironmentReader environmentOf(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

TEST(LoginViewChoice, AsRootTheWebEngineStartsOnlyWithItsSandboxOff) {
    const struct {
        const char* name;
        uid_t euid;
        std::map<std::string, std::string> environment;
        bool refused;
    } cases[] = {
        {"a user", 1000, {}, false},
        {"root", 0, {}, true},
        {"root, sandbox disabled", 0, {{"QTWEBENGINE_DISABLE_SANDBOX", "1"}}, false},
        {"root, disabled by an empty value", 0, {{"QTWEBENGINE_DISABLE_SANDBOX", ""}}, false},
        {"root, no-sandbox flag",
         0,
         {{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu  --no-sandbox"}},
         false},
        {"root, a flag that only begins alike",
         0,
         {{"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandboxing"}},
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webEngineRefusal(c.euid, environmentOf(c.environment)).has_value(), c.refused)
            << c.name;
    }
}

TEST(LoginViewChoice, WhereTheEngineWouldEndTheProgramTheWindowSaysWhy) {
    test::LogCapture log;
    std::unique_ptr<LoginView> view = makeLoginView(0, environmentOf({}));
    auto* unavailable = dynamic_cast<LoginUnavailableView*>(view.get());
    ASSERT_TRUE(unavailable) << "no web engine as root with its sandbox on";
    view->show();
    view->load("https://dorolink-authprovider.velmorasoftware.com/authorize?state=abc#x");
    ASSERT_TRUE(unavailable->window());
    EXPECT_TRUE(unavailable->window()->isVisible());
    const auto* text = unavailable->window()->findChild<QLabel*>("authUnavailableText");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().contains("velmoraSDR runs as root")) << text->text().toStdString();
    EXPECT_TRUE(text->text().contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
    EXPECT_EQ(view->currentUrl(), "");
    EXPECT_TRUE(log.contains("DoroLink login unavailable: velmoraSDR runs as root"));
    EXPECT_TRUE(log.contains("DoroLink login unavailable: not loaded:["));
    test::saveScreenshot(*unavailable->window(), "dorolink_login_unavailable.png");
    // Escape and the platform's close key (Ctrl+W) close it, as they close the other secondary
    // windows.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        view->show();
        QWidget& window = *unavailable->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keySequence(&window, keys);
        EXPECT_FALSE(window.isVisible());
    }

    // Anywhere else the web engine's window, which starts the engine only when first used.
    EXPECT_TRUE(dynamic_cast<WebEngineLoginView*>(makeLoginView(1000, environmentOf({})).get()));
}

}  // namespace
}  // namespace vm
