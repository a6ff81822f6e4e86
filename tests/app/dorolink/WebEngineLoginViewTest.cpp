// The application's login window on the web engine, loaded from its module after the application
// has started, as the program loads it at the first login: a loaded page reaches the login
// controller's hook with its address and its text. Runs offscreen; the engine's sandbox is off
// because test machines may run the tests as root, where the engine refuses to start with it.
#include "app/dorolink/WebEngineLoginView.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace vm {
namespace {

class WebEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
        static int argc = 1;
        static char name[] = "test_app_dorolink_webengine";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<Application>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<Application> app_;
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new WebEngineEnvironment);

TEST(WebEngineLoginViewTest, LoadedPageReachesTheHookWithItsText) {
    WebEngineLoginView view(QStringLiteral(VM_WEB_LOGIN_MODULE));
    EXPECT_EQ(view.currentUrl(), "");
    std::string url, text;
    bool finished = false;
    view.setPageFinished([&](const std::string& address, const std::string& body) {
        url = address;
        text = body;
        finished = true;
    });
    view.show();
    // The login window lies inside the screen, a small one too (Qt's offscreen screen is 800 x
    // 600; the window asks for 640 of height).
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        window = top->objectName() == "authWindow" ? top : window;
    }
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    view.removeAuthProviderCookies();
    view.load("data:text/plain,OK");
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(finished) << "the page did not load";
    EXPECT_EQ(text, "OK");
    EXPECT_EQ(url, "data:text/plain,OK");
    EXPECT_EQ(view.currentUrl(), "data:text/plain,OK");
    view.hide();
}

// Ctrl+W (the platform's close key) closes the login window, and so does Escape where the page
// leaves it unhandled; a page that takes Escape itself (here each one moves its address on) keeps
// it, and the window open.
struct CloseKeyCase {
    const char* name;
    const char* page;
    QKeySequence::StandardKey closeKey;  // else Escape
    bool closes;
};

class LoginWindowKeys : public ::testing::TestWithParam<CloseKeyCase> {};

TEST_P(LoginWindowKeys, CloseTheWindowUnlessThePageTakesThem) {
    const CloseKeyCase& keys = GetParam();
    WebEngineLoginView view(QStringLiteral(VM_WEB_LOGIN_MODULE));
    bool finished = false;
    view.setPageFinished([&](const std::string&, const std::string&) { finished = true; });
    view.show();
    view.load(keys.page);
    const auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return finished; })) << "the page did not load";
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        window = top->objectName() == "authWindow" ? top : window;
    }
    ASSERT_TRUE(window);
    auto* page = window->findChild<QWidget*>(QStringLiteral("authView"));
    ASSERT_TRUE(page);
    page->setFocus();
    QWidget* target = page->focusProxy() ? page->focusProxy() : page;
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow() && target->hasFocus(); }));

    const QKeySequence sequence = keys.closeKey == QKeySequence::UnknownKey
                                      ? QKeySequence(Qt::Key_Escape)
                                      : QKeySequence(keys.closeKey);
    QTest::keySequence(target, sequence);
    if (keys.closes) {
        EXPECT_TRUE(waitFor([&] { return !window->isVisible(); })) << "the window stayed open";
        return;
    }
    // A second key after the first: once the page has seen both, the first came back to the
    // window, if it ever did.
    QTest::keySequence(target, sequence);
    EXPECT_TRUE(waitFor([&] { return view.currentUrl().ends_with("#escape-2"); }))
        << "the page saw no Escape: " << view.currentUrl();
    EXPECT_TRUE(window->isVisible()) << "the page's Escape closed the window";
    view.hide();
}

constexpr char kPlainPage[] = "data:text/html,<p>Sign in</p>";
constexpr char kEscapePage[] =
    "data:text/html,<p>Sign in</p><script>let n = 0; document.addEventListener('keydown', e => {"
    " if (e.key === 'Escape') { e.preventDefault(); location.hash = 'escape-' %2B (%2B%2Bn); }"
    " });</script>";

INSTANTIATE_TEST_SUITE_P(
    Keys, LoginWindowKeys,
    ::testing::Values(
        CloseKeyCase{"CtrlW", kPlainPage, QKeySequence::Close, true},
        CloseKeyCase{"CtrlWOnAPageThatTakesEscape", kEscapePage, QKeySequence::Close, true},
        CloseKeyCase{"EscapeThePageLeaves", kPlainPage, QKeySequence::UnknownKey, true},
        CloseKeyCase{"EscapeThePageTakes", kEscapePage, QKeySequence::UnknownKey, false}),
    [](const ::testing::TestParamInfo<CloseKeyCase>& each) { return each.param.name; });

}  // namespace
}  // namespace vm
