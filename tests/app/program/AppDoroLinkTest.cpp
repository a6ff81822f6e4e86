// DoroLink on the controller: the login room made at launch, and the DoroLink check box.
#include "AppFixture.h"
#include "app/dorolink/DoroLinkAuthWebController.h"
#include "platform/core/Defaults.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ProgressIndicator.h"

#include <QPushButton>

namespace vm::test {
namespace {

// The box is set on by hand first, so that the click turns it off; turning it off must disconnect
// the WAN server, disable both the login and network buttons and store 0 under
// "auth_use_doro_link".
TEST_F(AppFixture, TurningDoroLinkOffDisconnectsAndDisablesItsButtons) {
    launch();
    ASSERT_TRUE(controller->rooms().doroLinkAuthWebController);
    EXPECT_EQ(controller->rooms().wanServer,
              controller->rooms().doroLinkAuthWebController->wanServer());
    auto& box = prefsControl<CheckBox>("authUseDoroLinkButton");
    auto& login = prefsControl<QPushButton>("auth_login_button");
    auto& network = prefsControl<QPushButton>("auth_net_button");
    EXPECT_FALSE(box.state());
    EXPECT_FALSE(login.isEnabled());
    EXPECT_TRUE(network.isEnabled());

    // DoroLink was never started at launch, so without this the click would turn the box on rather
    // than take the on-to-off path being tested.
    box.setState(true);
    box.click();
    EXPECT_FALSE(box.state());
    EXPECT_FALSE(controller->rooms().doroLinkAuthWebController->wanServer()->connected());
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(network.isEnabled());
    EXPECT_EQ(Defaults::standard().integerForKey("auth_use_doro_link"), 0);
}

// With "auth_use_doro_link" stored as 1 before the launch, the launch itself starts the login,
// which shows as an animating progress indicator and an enabled login button.
TEST_F(AppFixture, DoroLinkLeftOnStartsItsLoginAtLaunch) {
    Defaults::standard().set("auth_use_doro_link", PlistValue(std::int64_t{1}));
    launch();
    EXPECT_TRUE(prefsControl<ProgressIndicator>("authProgressIndicator").isAnimating());
    EXPECT_TRUE(prefsControl<QPushButton>("auth_login_button").isEnabled());
    // No refresh token is stored: the login page is opened.
    EXPECT_NE(logText().find("openLoginWindow"), std::string::npos);
}

}  // namespace
}  // namespace vm::test
