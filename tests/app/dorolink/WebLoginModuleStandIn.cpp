// Stand-ins for the login window's module, for the loader's tests, built twice: with
// VM_STAND_IN_NO_WINDOW the entry point makes no window; without it, the window reports each load
// as finished at once, with the text "loaded".
#include "app/dorolink/WebLoginWindow.h"

#include <utility>

namespace {

class ReportingWindow : public vm::WebLoginWindow {
public:
    explicit ReportingWindow(Finished finished) : finished_(std::move(finished)) {}
    void show() override {}
    void hide() override {}
    void load(const QUrl& url) override {
        url_ = url.toString();
        finished_(true, url_, QStringLiteral("loaded"));
    }
    QString currentUrl() const override { return url_; }
    QStringList deleteCookies(const QString&) override { return {}; }
    QWidget* widget() override { return nullptr; }  // nothing shown

private:
    Finished finished_;
    QString url_;
};

}  // namespace

extern "C" Q_DECL_EXPORT vm::WebLoginWindow* vmCreateWebLoginWindow(
    vm::WebLoginWindow::Finished finished) {
#ifdef VM_STAND_IN_NO_WINDOW
    (void)finished;
    return nullptr;
#else
    return new ReportingWindow(std::move(finished));
#endif
}
