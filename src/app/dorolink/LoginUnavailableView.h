#pragma once
// The login window where the web engine cannot start (see WebEngineSandbox.h): instead of the
// provider's pages it says why the login cannot be shown and what the user can do. It loads
// nothing, so no login ever finishes in it.
#include "app/dorolink/LoginView.h"

#include <memory>
#include <string>

class QWidget;

namespace vm {

class LoginUnavailableView : public LoginView {
public:
    explicit LoginUnavailableView(std::string reason);
    ~LoginUnavailableView() override;

    void show() override;
    void hide() override;
    // Logs the page that is not shown.
    void load(const std::string& url) override;
    std::string currentUrl() const override { return ""; }
    void removeAuthProviderCookies() override {}

    // The window, made on first use (null before).
    QWidget* window() const { return window_.get(); }

private:
    std::string reason_;
    std::unique_ptr<QWidget> window_;
};

}  // namespace vm
