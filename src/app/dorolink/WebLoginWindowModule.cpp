// velmorasdr-web-login.so: the login window on Qt WebEngine. One web view; pages that would open
// a window of their own open in it; a profile of its own that keeps nothing on disk. When a page
// has loaded, its text is read and reported with the page's address.
#include "app/dorolink/WebLoginWindow.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QNetworkCookie>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWidget>

#include <utility>
#include <vector>

namespace vm {
namespace {

// What the page's script says when an Escape has gone through the page unhandled.
constexpr char kEscapeLeft[] = "velmorasdr:escape-left";

// Watches the Escape key in a world of its own beside the page's scripts: once every handler of
// the page has had the key (the next turn of the page's event loop), one that none of them took
// (prevented its default) is reported on the console.
const char kEscapeWatch[] = R"(
window.addEventListener('keydown', event => {
    if (event.key !== 'Escape' || event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) {
        return;
    }
    setTimeout(() => {
        if (!event.defaultPrevented) {
            console.info('%1');
        }
    });
});
)";

// Pages that ask for a new window are shown in the login window itself. An Escape that the page
// leaves to the window closes the window; a page that takes Escape itself (a dialog of its own)
// keeps it.
class LoginPage : public QWebEnginePage {
public:
    LoginPage(QWebEngineProfile* profile, QObject* parent, QWidget& window)
        : QWebEnginePage(profile, parent), window_(window) {
        QWebEngineScript watch;
        watch.setName(QStringLiteral("escape-watch"));
        watch.setSourceCode(QString::fromUtf8(kEscapeWatch).arg(QLatin1String(kEscapeLeft)));
        watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
        watch.setWorldId(QWebEngineScript::ApplicationWorld);
        watch.setRunsOnSubFrames(false);
        scripts().insert(watch);
    }

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return this; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (message == QLatin1String(kEscapeLeft)) {
            window_.close();
        }
    }

private:
    QWidget& window_;
};

class EngineLoginWindow : public WebLoginWindow {
public:
    explicit EngineLoginWindow(Finished finished) : finished_(std::move(finished)) {
        window_.setObjectName(QStringLiteral("authWindow"));
        window_.setWindowTitle(QStringLiteral("DoroLink Login"));
        window_.resize(480, 640);
        profile_ = new QWebEngineProfile(&window_);  // off the record: nothing kept on disk
        view_ = new QWebEngineView(&window_);
        view_->setObjectName(QStringLiteral("authView"));
        view_->setPage(new LoginPage(profile_, view_, window_));
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);

        QWebEngineCookieStore* store = profile_->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, &window_,
                         [this](const QNetworkCookie& cookie) { cookies_.push_back(cookie); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, &window_,
                         [this](const QNetworkCookie& cookie) {
                             std::erase_if(cookies_, [&](const QNetworkCookie& kept) {
                                 return kept.hasSameIdentifier(cookie);
                             });
                         });
        QObject::connect(view_, &QWebEngineView::loadFinished, &window_, [this](bool ok) {
            const QString url = view_->url().toString();
            if (!ok) {
                finished_(false, url, {});
                return;
            }
            view_->page()->toPlainText(
                [this, url](const QString& text) { finished_(true, url, text); });
        });
    }
    ~EngineLoginWindow() override {
        delete view_;  // the page must go before its profile
    }

    void show() override {
        window_.show();
        window_.raise();
        window_.activateWindow();
    }
    void hide() override { window_.hide(); }
    void load(const QUrl& url) override { view_->load(url); }
    QWidget* widget() override { return &window_; }
    QString currentUrl() const override { return view_->url().toString(); }
    QStringList deleteCookies(const QString& part) override {
        QStringList deleted;
        for (const QNetworkCookie& cookie : std::vector<QNetworkCookie>(cookies_)) {
            const QString domain = cookie.domain();
            if (!domain.isEmpty() && domain.contains(part)) {
                profile_->cookieStore()->deleteCookie(cookie);
                deleted.push_back(domain);
            }
        }
        return deleted;
    }

private:
    Finished finished_;
    QWidget window_;
    QWebEngineProfile* profile_ = nullptr;  // owned by the window
    QWebEngineView* view_ = nullptr;        // owned by the window
    std::vector<QNetworkCookie> cookies_;   // as the profile's store reports them
};

}  // namespace
}  // namespace vm

extern "C" Q_DECL_EXPORT vm::WebLoginWindow* vmCreateWebLoginWindow(
    vm::WebLoginWindow::Finished finished) {
    // The engine shares its graphics context with the application's: made now, as the engine
    // joins a running application, since the program does not make one at its start.
    static const bool initialized = [] {
        QtWebEngineQuick::initialize();
        return true;
    }();
    (void)initialized;
    return new vm::EngineLoginWindow(std::move(finished));
}
