#include "platform/ui/AlertsInTurn.h"

#include <map>
#include <utility>

namespace vm {

namespace {

struct Waiting {
    std::shared_ptr<Alert> alert;
    std::function<void(int)> answered;
};

// By turn, and within a turn in the order asked.
std::multimap<AlertTurn, Waiting>& waiting() {
    static std::multimap<AlertTurn, Waiting> alerts;
    return alerts;
}

int& unanswered() {
    static int count = 0;
    return count;
}

void showFirstWaiting() {
    auto& alerts = waiting();
    if (alerts.empty()) {
        return;
    }
    const Waiting next = std::move(alerts.begin()->second);
    alerts.erase(alerts.begin());
    const int answer = next.alert->runModal();
    if (next.answered) {
        next.answered(answer);
    }
    --unanswered();
}

}  // namespace

void showInTurn(AlertTurn turn, std::shared_ptr<Alert> alert, std::function<void(int)> answered) {
    waiting().emplace(turn, Waiting{std::move(alert), std::move(answered)});
    ++unanswered();
    // One showing for each alert: each shows the first waiting at that moment.
    Alert::whenNoneOpen(showFirstWaiting);
}

int alertsInTurn() { return unanswered(); }

}  // namespace vm
