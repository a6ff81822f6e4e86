#pragma once
// The login window the program shows: the web engine's window (WebLoginWindow), loaded with the
// first login. When a page has loaded, its text is handed to the login controller with the
// page's address. When the web engine's module cannot be loaded, the user is told once and the
// login shows nothing.
#include "app/dorolink/LoginView.h"
#include "app/dorolink/WebLoginWindow.h"

#include <QString>

#include <memory>

namespace vm {

class WebEngineLoginView : public LoginView {
public:
    // `modulePath`: the web engine's module; empty for where the program finds it.
    explicit WebEngineLoginView(QString modulePath = {});
    ~WebEngineLoginView() override;

    void show() override;
    void hide() override;
    void load(const std::string& url) override;
    std::string currentUrl() const override;
    void removeAuthProviderCookies() override;

private:
    // The window, made on first use; false when the module cannot be loaded.
    bool makeWindow();

    const QString modulePath_;
    std::unique_ptr<WebLoginWindow> window_;
    bool unavailable_ = false;
};

}  // namespace vm
