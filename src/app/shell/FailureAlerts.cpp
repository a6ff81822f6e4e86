/*
 * Builds warning alerts for failed actions and shows them in one of two ways. warn shows the alert
 * modally at once; warnLater builds it on the main queue and hands it to the alert turns.
 * openUrlOrWarn uses warnLater when the desktop cannot open an address.
 */
#include "app/shell/FailureAlerts.h"

#include "platform/core/DesktopOpen.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Alert.h"

namespace vm {

namespace {

// Only builds the alert; each caller decides when it is shown.
std::shared_ptr<Alert> warning(const std::string& message, const std::string& informative,
                               const std::optional<QPalette>& appearance) {
    auto alert = std::make_shared<Alert>();
    alert->setAppearance(appearance);
    alert->setAlertStyle(Alert::Style::warning);
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    alert->addButtonWithTitle("OK");
    return alert;
}

}  // namespace

void warn(const std::string& message, const std::string& informative,
          const std::optional<QPalette>& appearance) {
    // Blocks in the modal run until the operator presses OK.
    warning(message, informative, appearance)->runModal();
}

void warnLater(std::string message, std::string informative, std::optional<QPalette> appearance,
               AlertTurn turn) {
    // The strings and the palette are moved into the task, so the caller's thread keeps no
    // reference once the alert is built on the main queue.
    DispatchQueue::main()->async(
        [message = std::move(message), informative = std::move(informative),
         appearance = std::move(appearance),
         turn] { showInTurn(turn, warning(message, informative, appearance)); });
}

void openUrlOrWarn(const std::string& address, std::string message,
                   std::optional<QPalette> appearance) {
    openUrlWithString(address, [address, message = std::move(message),
                                appearance = std::move(appearance)] {
        // warnLater is used because this callback's thread is not known here; the alert waits for
        // the warning turn.
        warnLater(message, "No program on this desktop could open " + address + ".", appearance);
    });
}

}  // namespace vm
