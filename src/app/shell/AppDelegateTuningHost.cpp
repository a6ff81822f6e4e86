// What the tuning room and the slice menu ask of the app controller beyond the slice lookups.
#include "app/shell/AppDelegate.h"

#include "app/control/BandNames.h"
#include "display/Panafall.h"
#include "objects/Slice.h"
#include "radio/Radio.h"
#include "radio/Xvtr.h"

namespace vm {

// The band comes from bandStringFromFrequency, handed a lookup that gives the key of the open
// radio's transverter covering a frequency, or nothing when no radio is open or no transverter
// covers it; the lambda keeps its own copy of the radio pointer.
std::string AppDelegate::panBandForFrequency(double mhz) const {
    const auto radio = openRadio;
    return lookups::bandStringFromFrequency(mhz, [radio](double at) -> std::optional<std::string> {
        const auto xvtr = radio ? radio->xvtrForFrequency(at) : nullptr;
        return xvtr ? xvtr->key : std::nullopt;
    });
}

std::shared_ptr<Panafall> AppDelegate::panOfSlice(const Slice& slice) const {
    return streamIdToPan(slice.panForSlice().value_or(""));
}

// Empty without an open radio or a pan under the HUD; a pan with no centre is looked up at 0 MHz.
std::string AppDelegate::focusedPanBand() const {
    if (!openRadio || !hudOverPanafall) {
        return "";
    }
    return panBandForFrequency(hudOverPanafall->center().value_or(0));
}

void AppDelegate::notifyUser(const std::string& title, const std::string& text) {
    showNotificationWithTitle(title, text);
}

}  // namespace vm
