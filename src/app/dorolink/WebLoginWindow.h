#pragma once
// The login window on the web engine. It lives in a module of its own (velmorasdr-web-login.so)
// that the program loads with the first login, so that the web engine, and the graphics
// libraries it brings, join the program only when a login needs them. The module uses Qt alone;
// what the program does with a page (its log lines, the login controller) stays on this side.
// Main thread only.
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

#include <functional>
#include <memory>
#include <string>

namespace vm {

class WebLoginWindow {
public:
    // A page finished loading: whether it loaded, its address and (when it loaded) its text.
    using Finished = std::function<void(bool ok, const QString& url, const QString& text)>;

    virtual ~WebLoginWindow() = default;
    // The window in front, as the key window; or out of sight.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QString currentUrl() const = 0;
    // Deletes every cookie whose domain holds `part`; the domains of those deleted.
    virtual QStringList deleteCookies(const QString& part) = 0;
    // The top-level window itself.
    virtual QWidget* widget() = 0;
};

// The module's one entry point, by this name: a new window reporting to `finished`.
using CreateWebLoginWindow = WebLoginWindow* (*)(WebLoginWindow::Finished finished);
inline constexpr char kCreateWebLoginWindow[] = "vmCreateWebLoginWindow";

// Loads the module (once) and makes a window: from the first of `modulePaths` that gives one,
// without paths from beside the program, then from where it is installed. Null when none gives a
// window, with `error` saying what each path lacked.
std::unique_ptr<WebLoginWindow> loadWebLoginWindow(const WebLoginWindow::Finished& finished,
                                                   std::string* error,
                                                   const QStringList& modulePaths = {});

}  // namespace vm
