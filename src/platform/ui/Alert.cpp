#include "platform/ui/Alert.h"

#include "platform/core/Log.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/WindowOrder.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace vm {

namespace {

Alert::TestResponder& alertResponder() {
    static Alert::TestResponder current;
    return current;
}

QStyle::StandardPixmap iconFor(Alert::Style style) {
    switch (style) {
        case Alert::Style::informational: return QStyle::SP_MessageBoxInformation;
        case Alert::Style::critical: return QStyle::SP_MessageBoxCritical;
        case Alert::Style::warning: break;
    }
    return QStyle::SP_MessageBoxWarning;
}

// Escape and the window's close button answer "Cancel" when the alert has one; otherwise they do
// nothing, so that only one of the alert's own buttons answers it. The dialog lists itself among
// the open alerts while it lives, and gives back the caller's accessory view when it goes.
class AlertDialog : public QDialog {
public:
    AlertDialog(QWidget* parent, int cancel, int declined)
        : QDialog(parent), cancelCode(cancel), declinedCode(declined) {
        openDialogs().push_back(this);
    }
    ~AlertDialog() override {
        std::erase(openDialogs(), this);
        if (accessory) {
            accessory->setParent(nullptr);  // the alert's, not the dialog's
        }
    }

    void reject() override {
        if (cancelCode != 0) {
            done(cancelCode);
        }
    }

    // Open alerts, the innermost last. Main thread only.
    static std::vector<AlertDialog*>& openDialogs() {
        static std::vector<AlertDialog*> open;
        return open;
    }

    const int cancelCode;
    const int declinedCode;
    QWidget* accessory = nullptr;
    std::string message;
};

// Keeps the open alerts above the program's other windows. A window manager keeps a dialog
// above the window it belongs to; without one, a window shown or raised later (the main window
// once a radio connects) would cover the alert and the program would look hung. So whenever a
// window of the program that is not an alert is shown, activated or exposed (a window raised
// over an alert is exposed where the alert covered it), the open alerts are raised again, the
// innermost last, on the next turn of the event loop. Pop-ups and tool tips are left alone: an
// alert's own pop-up menus open above it.
class KeepAlertsAbove : public QObject {
public:
    static void follow() {
        if (!instance()) {
            instance() = new KeepAlertsAbove;
            qApp->installEventFilter(instance());
        }
    }
    static void stopWhenNoneOpen() {
        if (instance() && AlertDialog::openDialogs().empty()) {
            delete std::exchange(instance(), nullptr);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::Expose) &&
            isOtherWindow(watched) && !raisePending_) {
            raisePending_ = true;
            QTimer::singleShot(0, this, [this] {
                raisePending_ = false;
                Alert::raiseOpenAlerts();
            });
        }
        return false;
    }

private:
    static KeepAlertsAbove*& instance() {
        static KeepAlertsAbove* keeper = nullptr;
        return keeper;
    }
    // A window of the program's own kind (not a pop-up or tool tip) that is not an alert.
    static bool isOtherWindow(QObject* watched) {
        const auto& open = AlertDialog::openDialogs();
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            const Qt::WindowType kind = window->type();
            return (kind == Qt::Window || kind == Qt::Dialog) &&
                   std::none_of(open.begin(), open.end(), [window](AlertDialog* dialog) {
                       return dialog->windowHandle() == window;
                   });
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow()) {
            return false;
        }
        const Qt::WindowType kind = widget->windowType();
        return (kind == Qt::Window || kind == Qt::Dialog) && !dynamic_cast<AlertDialog*>(widget);
    }

    bool raisePending_ = false;
};

// The style's icon for the alert, painted at the pixel density of whatever it is drawn on.
class AlertIcon : public QWidget {
public:
    explicit AlertIcon(QIcon icon) : icon_(std::move(icon)) { setFixedSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        icon_.paint(&painter, rect());
    }

private:
    static constexpr int kSize = 48;
    QIcon icon_;
};

// A text that stays on one line up to a readable width and wraps beyond it.
QLabel* textLabel(const std::string& text, bool bold) {
    constexpr int kLineWidth = 440;
    auto* label = new QLabel(QString::fromStdString(text));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->setMinimumWidth(
        std::min(label->fontMetrics().horizontalAdvance(label->text()) + 4, kLineWidth));
    return label;
}

}  // namespace

Alert::Alert() = default;

Alert::~Alert() = default;

void Alert::setAccessoryView(std::unique_ptr<QWidget> view) { accessory_ = std::move(view); }

Alert::TestResponder Alert::setTestResponder(TestResponder next) {
    return std::exchange(alertResponder(), std::move(next));
}

namespace {

// The window an alert belongs to: the one in front, or, when none is active (no window manager,
// the program not in front), the innermost open alert or the first visible window.
QWidget* windowOfConcern() {
    if (QWidget* front = windows::inFront()) {
        return front;
    }
    if (!AlertDialog::openDialogs().empty()) {
        return AlertDialog::openDialogs().back();
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<int> Alert::cancelReturn() const {
    const auto cancel = std::find(buttons_.begin(), buttons_.end(), "Cancel");
    if (cancel == buttons_.end()) {
        return std::nullopt;
    }
    return firstButtonReturn + int(cancel - buttons_.begin());
}

int Alert::declinedReturn() const {
    return cancelReturn().value_or(firstButtonReturn + std::max(int(buttons_.size()) - 1, 0));
}

void Alert::endOpenAlerts() {
    // Innermost first: each one's modal loop gives way to the one it was opened from.
    const std::vector<AlertDialog*> open = AlertDialog::openDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        log("Alert:ended without an answer:[{}]", (*it)->message);
        (*it)->done((*it)->declinedCode);
    }
}

void Alert::raiseOpenAlerts() {
    for (AlertDialog* dialog : AlertDialog::openDialogs()) {
        if (dialog->isVisible()) {
            dialog->raise();
        }
    }
}

bool Alert::anyOpen() { return !AlertDialog::openDialogs().empty(); }

namespace {

std::deque<std::function<void()>>& waitingForNoAlert() {
    static std::deque<std::function<void()>> waiting;
    return waiting;
}

// The first waiting callback, on a later turn, while no alert is open; the next after it.
void runWaitingSoon() {
    QTimer::singleShot(0, qApp, [] {
        auto& waiting = waitingForNoAlert();
        if (Alert::anyOpen() || waiting.empty()) {
            return;  // the last alert to close asks again
        }
        const std::function<void()> then = std::move(waiting.front());
        waiting.pop_front();
        if (!waiting.empty()) {
            runWaitingSoon();
        }
        then();
    });
}

}  // namespace

void Alert::whenNoneOpen(std::function<void()> then) {
    waitingForNoAlert().push_back(std::move(then));
    if (!anyOpen()) {
        runWaitingSoon();
    }
}

int Alert::runModal() {
    const std::vector<std::string> titles =
        buttons_.empty() ? std::vector<std::string>{"OK"} : buttons_;
    const int cancelCode = cancelReturn().value_or(0);

    // On the heap: should the window it belongs to go while it is open, the dialog goes with it
    // and its loop ends with the declined answer.
    QPointer<AlertDialog> dialog = new AlertDialog(windowOfConcern(), cancelCode, declinedReturn());
    dialog->setModal(true);
    // Above every window of the program, the floating ones too (preferences over the main window
    // may float only after the alert is open); KeepAlertsAbove raises it again over them.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->message = message_;
    if (appearance_) {
        dialog->setPalette(*appearance_);
    }

    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(textLabel(message_, true));
    if (!informative_.empty()) {
        text->addWidget(textLabel(informative_, false));
    }
    if (accessory_) {
        text->addWidget(accessory_.get(), 0, Qt::AlignLeft);
        dialog->accessory = accessory_.get();
        accessory_->show();
        accessory_->setFocus();
    }

    auto* icon = new AlertIcon(dialog->style()->standardIcon(iconFor(style_)));

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    // The first button stands at the right, as the default; the others to its left in order.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    std::vector<QPointer<QPushButton>> buttons;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(titles[i]));
        button->setAutoDefault(false);
        const int code = firstButtonReturn + int(i);
        QObject::connect(button, &QPushButton::clicked, dialog.data(),
                         [target = dialog.data(), code] { target->done(code); });
        buttons.emplace_back(button);
    }
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        row->addWidget(*it);
    }
    buttons.front()->setDefault(true);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(18);
    layout->addLayout(top);
    layout->addLayout(row);
    dialog->setMinimumWidth(420);

    std::function<void()> answer;
    if (alertResponder()) {
        answer = [this, buttons] {
            int index = alertResponder()(*this);
            if (index < 0 || std::size_t(index) >= buttons.size()) {
                log("Alert:test answer {} has no button, pressing the first", index);
                index = 0;
            }
            if (const auto& button = buttons[std::size_t(index)]) {
                button->click();
            }
        };
    }

    KeepAlertsAbove::follow();
    int code = runModalDialog(*dialog, answer);
    delete dialog.data();  // gives the accessory back, with what was entered, for the caller
    KeepAlertsAbove::stopWhenNoneOpen();
    if (!anyOpen() && !waitingForNoAlert().empty()) {
        runWaitingSoon();
    }
    // A loop ended from outside (the program ending, the window it belonged to gone) is no
    // answer of the user's: the alert is declined.
    if (code < firstButtonReturn || code >= firstButtonReturn + int(titles.size())) {
        code = declinedReturn();
    }
    return code;
}

bool confirmDeletion(std::string message, std::optional<QPalette> appearance) {
    Alert alert;
    alert.setAppearance(std::move(appearance));
    alert.setAlertStyle(Alert::Style::warning);
    alert.setMessageText(std::move(message));
    alert.setInformativeText("This action cannot be undone.");
    alert.addButtonWithTitle("OK");
    alert.addButtonWithTitle("Cancel");
    return alert.runModal() == Alert::firstButtonReturn;
}

}  // namespace vm
