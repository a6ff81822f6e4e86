/*
 * Takes the login view's place where the web engine cannot start. The reason is logged once when
 * the view is made, a plain text window showing it is built on first show and reused afterwards,
 * and every page load is only logged. Since nothing loads, the controller's page-finished callback
 * never runs and no login completes.
 */
#include "app/dorolink/LoginUnavailableView.h"

#include "dorolink/LoginLinks.h"
#include "platform/core/Log.h"
#include "platform/ui/CloseKeys.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace vm {

LoginUnavailableView::LoginUnavailableView(std::string reason) : reason_(std::move(reason)) {
    log("DoroLink login unavailable: {}", reason_);
}

LoginUnavailableView::~LoginUnavailableView() = default;

void LoginUnavailableView::show() {
    if (!window_) {
        window_ = std::make_unique<QWidget>();
        window_->setObjectName(QStringLiteral("authWindow"));
        window_->setWindowTitle(QStringLiteral("DoroLink Login"));
        // Plain text format shows the reason exactly as given, never read as markup, and
        // selectable text lets the user copy the variable name from it.
        auto* text = new QLabel(QStringLiteral("The DoroLink login cannot be shown.\n\n") +
                                QString::fromStdString(reason_));
        text->setObjectName(QStringLiteral("authUnavailableText"));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(text, 0, Qt::AlignTop);
        window_->setMinimumWidth(480);
        window_->adjustSize();
        closeOnKeys(*window_);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// Hiding before the first show does nothing, as no window exists yet.
void LoginUnavailableView::hide() {
    if (window_) {
        window_->hide();
    }
}

void LoginUnavailableView::load(const std::string& url) {
    log("DoroLink login unavailable: not loaded:[{}]", redactedUrl(url));
}

}  // namespace vm
