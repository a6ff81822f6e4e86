#include "app/shell/FailureAlerts.h"

#include "platform/core/DesktopOpen.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Alert.h"

namespace vm {

void warn(const std::string& message, const std::string& informative,
          const std::optional<QPalette>& appearance) {
    Alert alert;
    alert.setAppearance(appearance);
    alert.setAlertStyle(Alert::Style::warning);
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.addButtonWithTitle("OK");
    alert.runModal();
}

void warnLater(std::string message, std::string informative, std::optional<QPalette> appearance) {
    DispatchQueue::main()->async(
        [message = std::move(message), informative = std::move(informative),
         appearance = std::move(appearance)] { warn(message, informative, appearance); });
}

void openUrlOrWarn(const std::string& address, std::string message,
                   std::optional<QPalette> appearance) {
    openUrlWithString(address, [address, message = std::move(message),
                                appearance = std::move(appearance)] {
        warnLater(message, "No program on this desktop could open " + address + ".", appearance);
    });
}

}  // namespace vm
