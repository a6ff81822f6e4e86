// The DoroLink login: the refresh of the identity token from the stored refresh token against the
// provider's HTTPS stand-in, the tokens taken from the login page, where they are kept, and the
// registration on the DoroLink server that follows.
#include "app/dorolink/DoroLinkAuthFixture.h"

#include "app/dorolink/WebEngineLoginView.h"
#include "platform/core/Defaults.h"
#include "platform/ui/Alert.h"
#include "support/QueueBarrier.h"

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// Adds helpers that drive the login view the way a browser would, and that check the log for
// leaked tokens.
class DoroLinkAuthTest : public DoroLinkAuthFixture {
protected:
    // No log line holds a token.
    void expectNoTokenLogged() {
        // Every captured line is searched for both the raw identity token and the refresh token.
        for (const std::string& line : logs.lines()) {
            EXPECT_EQ(line.find(kIdToken), std::string::npos) << line;
            EXPECT_EQ(line.find(kRefreshToken), std::string::npos) << line;
        }
    }
    // The login page opened, and the state it was opened with.
    std::string openLogin() {
        controller->openLoginWindow();
        EXPECT_FALSE(view->loads.empty());
        const std::string url = view->loads.empty() ? "" : view->loads.back();
        // The state is the 16 characters after "&state=", whose length of 7 is skipped. If the
        // marker is missing, the state is empty.
        const auto at = url.find("&state=");
        return at == std::string::npos ? "" : url.substr(at + 7, 16);
    }
    // The provider's redirect page says "OK"; its address is read 2 s later, when the login
    // window goes.
    void redirect(const std::string& fragment) {
        ASSERT_TRUE(view->shown);
        // The page text must be "OK" for the controller to take the address. The capture waits
        // kCaptureDelay on the dispatch clock, which is advanced here rather than waited out.
        view->finish(provider.baseUrl() + "/mobile#access_token=A1" + fragment, "OK");
        DispatchClock::advance(DoroLinkAuthWebController::kCaptureDelay);
        // Hiding the view marks that the address has been read.
        ASSERT_TRUE(runQtUntil([&] { return !view->shown; }));
    }
};

// With a refresh token already stored, listing remote radios refreshes the identity token, stores
// it and registers it, without any login page.
TEST_F(DoroLinkAuthTest, StoredRefreshTokenBringsANewIdTokenAndARegistration) {
    start();
    tokens->save(kRefreshTokenItem, kRefreshToken);
    provider.answer(200, QByteArray::fromStdString(R"({"access_token":"A2","id_token":")" +
                                                   kIdToken + R"(","token_type":"Bearer"})"));
    controller->listRemoteRadios();
    ASSERT_TRUE(registered(kIdToken));

    // Exactly one call reaches the provider: a JSON POST to /delegation that carries the stored
    // refresh token.
    ASSERT_EQ(provider.requests().size(), 1u);
    const auto& request = provider.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/delegation");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body, (QJsonObject{{"client_id", kDoroLinkClientId},
                                 {"target", kDoroLinkClientId},
                                 {"grant_type", "urn:ietf:params:oauth:grant-type:jwt-bearer"},
                                 {"refresh_token", QString::fromStdString(kRefreshToken)},
                                 {"scope", "openid email given_name family_name picture"}}));
    EXPECT_EQ(host.identities, std::vector<std::string>{kClaims});
    // The decoded claims are stored under the identity item, not the raw token, while the refresh
    // token is kept as it was.
    EXPECT_EQ(storedItem(kIdTokenItem), kClaims);
    EXPECT_EQ(storedItem(kRefreshTokenItem), kRefreshToken);
    EXPECT_TRUE(view->loads.empty()) << "no login page with a refresh token";
    expectNoTokenLogged();
}

struct ReplyCase {
    const char* name;
    std::string body;
    bool registers;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class RefreshReplyTest : public DoroLinkAuthTest,
                         public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RefreshReplyTest, TakesExactlyTheJsonIdToken) {
    start();
    tokens->save(kRefreshTokenItem, kRefreshToken);
    provider.answer(200, QByteArray::fromStdString(GetParam().body));
    controller->listRemoteRadios();
    // A reply registers only when its id_token member is a JSON string. The white-space case
    // expects the spaces and tab inside that string to be dropped, since the registration compared
    // is exactly kIdToken.
    if (GetParam().registers) {
        ASSERT_TRUE(registered(kIdToken));
        EXPECT_EQ(storedItem(kIdTokenItem), kClaims);
    } else {
        ASSERT_TRUE(runQtUntil([&] { return logs.contains("AuthWebController:refreshTokens:"); }));
        // Waiting for the server to catch up makes sure a connection, had one been opened, would
        // already be counted.
        serverCaughtUp();
        EXPECT_EQ(server->accepted(), 0);
        EXPECT_EQ(storedItem(kIdTokenItem), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RefreshReplyTest,
    ::testing::Values(ReplyCase{"white_space_around_the_token",
                                "{ \"token_type\" : \"Bearer\",\n  \"id_token\" :  \"  " +
                                    kIdToken + "\t\"\n }\n",
                                true},
                      ReplyCase{"member_after_the_token",
                                R"({"id_token":")" + kIdToken + R"(","expires_in":36000})", true},
                      ReplyCase{"not_json", R"({"token_type":"Bearer","id_token":")" + kIdToken,
                                false},
                      ReplyCase{"no_id_token", R"({"token_type":"Bearer"})", false},
                      ReplyCase{"id_token_not_text", R"({"id_token":42})", false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(DoroLinkAuthTest, RefreshErrorIsLoggedAndOpensNoLoginPage) {
    start();
    tokens->save(kRefreshTokenItem, kRefreshToken);
    // A 403 from the provider is only logged: no login page is loaded and no server connection is
    // made.
    provider.answer(403, R"({"error":"invalid_grant"})");
    controller->listRemoteRadios();
    ASSERT_TRUE(
        runQtUntil([&] { return logs.contains("AuthWebController:refreshTokens:error:"); }));
    EXPECT_TRUE(view->loads.empty());
    EXPECT_EQ(server->accepted(), 0);
}

TEST_F(DoroLinkAuthTest, LoginPageTokensAreStoredAndRegistered) {
    start();
    // With no stored refresh token, the login page is opened.
    controller->listRemoteRadios();  // no refresh token: the login page
    const std::string state = openLogin();
    ASSERT_EQ(view->loads.size(), 1u) << "the page still shown is not loaded again";
    EXPECT_TRUE(view->shown);
    // The provider's cookies are cleared before the page is shown.
    EXPECT_GE(view->cookieClears, 1);
    EXPECT_TRUE(view->loads.front().starts_with(provider.baseUrl() + "/authorize?client_id="));

    // The state read from the login page is echoed back, so the fragment is accepted.
    redirect("&id_token=" + kIdToken + "&refresh_token=" + kRefreshToken + "&state=" + state);
    EXPECT_TRUE(controller->loggedIn());
    EXPECT_FALSE(view->shown);
    ASSERT_TRUE(registered(kIdToken));
    EXPECT_EQ(storedItem(kIdTokenItem), kClaims);
    EXPECT_EQ(storedItem(kRefreshTokenItem), kRefreshToken);
    EXPECT_TRUE(host.warnings.empty());
    expectNoTokenLogged();
}

// The controller is registered first through a refresh, and the server lists one radio. A second
// login on that same connection must not open a new one.
TEST_F(DoroLinkAuthTest, LoginWhileConnectedUsesTheSameConnection) {
    start();
    tokens->save(kRefreshTokenItem, kRefreshToken);
    provider.answer(200, QByteArray::fromStdString(R"({"id_token":")" + kIdToken + R"("})"));
    controller->listRemoteRadios();
    ASSERT_TRUE(registered(kIdToken));
    server->send("radio list radio_name=A serial=1111-2222-3333-4444 status=Available|\n");
    ASSERT_TRUE(runQtUntil([&] { return controller->wanServer()->remoteRadios().size() == 1; }));

    const std::string state = openLogin();
    redirect("&id_token=" + kIdToken + "&state=" + state);
    // The second registration is tried only after kRegisterDelay.
    DispatchClock::advance(DoroLinkAuthWebController::kRegisterDelay);
    // The client refuses a second registration on the connection the server accepted.
    ASSERT_TRUE(
        runQtUntil([&] { return logs.contains("The register command has already been called"); }));
    serverCaughtUp();
    // One accepted connection and one registration line show that the refused second registration
    // was never sent.
    EXPECT_EQ(server->accepted(), 1);
    EXPECT_EQ(server->count(registrationWith(kIdToken)), 1u);
}

TEST_F(DoroLinkAuthTest, TokensWithAnotherStateAreRefused) {
    start();
    openLogin();
    // This state differs from the one the page was opened with, so the tokens are refused with the
    // warning, and nothing is stored or registered.
    redirect("&id_token=" + kIdToken + "&refresh_token=" + kRefreshToken +
             "&state=aaaaaaaaaaaaaaaa");
    EXPECT_FALSE(controller->loggedIn());
    EXPECT_EQ(host.warnings,
              std::vector<QString>{"Login Failed / could not extract tokens from URL"});
    EXPECT_EQ(storedItem(kRefreshTokenItem), "");
    EXPECT_TRUE(host.identities.empty());
    serverCaughtUp();
    EXPECT_EQ(server->accepted(), 0);
    expectNoTokenLogged();
}

TEST_F(DoroLinkAuthTest, TokensFromAnotherSiteAreRefused) {
    start();
    const std::string state = openLogin();
    // The fragment and state are valid, but the host is not the provider's, so exactly one warning
    // results and no identity is taken.
    view->finish(
        "https://elsewhere.example/mobile#access_token=A1&id_token=" + kIdToken + "&state=" + state,
        "OK");
    DispatchClock::advance(DoroLinkAuthWebController::kCaptureDelay);
    ASSERT_TRUE(runQtUntil([&] { return !view->shown; }));
    EXPECT_FALSE(controller->loggedIn());
    EXPECT_TRUE(host.identities.empty());
    EXPECT_EQ(host.warnings.size(), 1u);
    expectNoTokenLogged();
}

TEST_F(DoroLinkAuthTest, PagesOtherThanOkAreNotTheEndOfTheLogin) {
    start();
    const std::string state = openLogin();
    // The address carries tokens, but the page text is "Sign in", not "OK".
    view->finish(
        provider.baseUrl() + "/mobile#access_token=A1&id_token=" + kIdToken + "&state=" + state,
        "Sign in");
    // The capture delay passes on the main queue, yet nothing is taken and the window stays open.
    advanceBarrier(DispatchQueue::main(), DoroLinkAuthWebController::kCaptureDelay);
    EXPECT_TRUE(host.identities.empty());
    EXPECT_TRUE(view->shown);
}

TEST_F(DoroLinkAuthTest, WithoutSecretServiceTokensStayOutOfThePreferences) {
    // Without a secret store, the tokens callback adds the only notice, which is its title.
    start(false);
    const std::string state = openLogin();
    redirect("&id_token=" + kIdToken + "&refresh_token=" + kRefreshToken + "&state=" + state);
    ASSERT_TRUE(registered(kIdToken));
    // Neither token falls back into the preferences.
    EXPECT_FALSE(Defaults::standard().object(kRefreshTokenItem));
    EXPECT_FALSE(Defaults::standard().object(kIdTokenItem));
    EXPECT_EQ(host.notices, std::vector<std::string>{"DoroLink sign-in not saved"});
    // Kept for this run: the next start of DoroLink refreshes rather than asking for a login.
    EXPECT_EQ(tokens->load(kRefreshTokenItem), kRefreshToken);
}

TEST_F(DoroLinkAuthTest, SetUpShowsTheLastIdentity) {
    std::filesystem::create_directories(folder_);
    // Claims saved before start are what the setup shows first, and the network test is enabled
    // along with them.
    FileSecretStore(folder_ / "secrets.plist").add(newSearchDictionary(kIdTokenItem), kClaims);
    start();
    EXPECT_EQ(host.identities, std::vector<std::string>{kClaims});
    EXPECT_TRUE(host.networkTestEnabled);
}

TEST_F(DoroLinkAuthTest, ServerLightFlashesWhileTheLinkIsUp) {
    start();
    // While the link is up, the light starts grey and, after one second, is green. Going down
    // returns it to grey at once.
    controller->displaySmartServerStatus(true);
    EXPECT_EQ(host.serverToolTip, "DoroLink secure server is connected");
    EXPECT_EQ(host.serverImage, statusImageNamed("gray_ball"));
    DispatchClock::advance(1s);
    EXPECT_TRUE(runQtUntil([&] { return host.serverImage == statusImageNamed("green_ball"); }));
    controller->displaySmartServerStatus(false);
    EXPECT_EQ(host.serverToolTip, "DoroLink secure server is not connected");
    EXPECT_EQ(host.serverImage, statusImageNamed("gray_ball"));
}

// Without the web engine's module (an installation that lost it) the user is told once what is
// missing, and the login shows nothing and shows it safely.
TEST(WebEngineLoginView, WithoutItsModuleTheUserIsToldOnce) {
    LogCapture log;
    std::vector<std::string> told;
    // The responder records each alert's informative text and answers 0. The previous responder is
    // put back before any assertion can return early.
    const auto previous = Alert::setTestResponder([&](Alert& alert) {
        told.push_back(alert.informativeText());
        return 0;
    });
    WebEngineLoginView view(QStringLiteral("/nonexistent/velmorasdr-web-login.so"));
    view.show();
    view.load("https://example.invalid/login");
    view.removeAuthProviderCookies();
    // The window is shown twice, and loads and cookie clears are made, but only one alert may come
    // of it all.
    view.show();
    view.hide();
    Alert::setTestResponder(previous);
    EXPECT_EQ(view.currentUrl(), "");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("/nonexistent/velmorasdr-web-login.so: no such file"),
              std::string::npos);
    EXPECT_TRUE(
        log.contains("WebEngineLoginView:login window not loaded:[/nonexistent/"
                     "velmorasdr-web-login.so: no such file]"));
}

}  // namespace
}  // namespace vm::test
