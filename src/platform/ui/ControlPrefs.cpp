/*
 * Set controls from the standard defaults. Each function returns without a change when the control
 * is null or the key is empty, and falls back when nothing is stored.
 */
#include "platform/ui/ControlPrefs.h"

#include "platform/core/Defaults.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"

#include <QTabWidget>

#include <algorithm>

namespace vm {

void setSliderWithPref(Slider* control, const std::string& key) {
    if (!control || key.empty()) {
        return;
    }
    // Without a stored integer the slider goes to 50.
    control->setIntValue(Defaults::standard().intForKey(key).value_or(50));
}

void safeSelectTabViewWithPref(QTabWidget* tabView, const std::string& key) {
    if (!tabView || key.empty() || tabView->count() == 0) {
        return;
    }
    if (auto index = Defaults::standard().integerForKey(key)) {
        // The stored index is clamped into range: with 3 tabs, 7 selects tab 2 and -4 selects tab
        // 0. Without a stored value the current tab stays.
        tabView->setCurrentIndex(int(std::clamp<long long>(*index, 0, tabView->count() - 1)));
    }
}

void setCheckBoxWithPrefAndDefault(CheckBox* button, const std::string& key, bool defaultState) {
    if (!button || key.empty()) {
        return;
    }
    button->setState(Defaults::standard().boolForKey(key).value_or(defaultState));
}

void setPopupWithPrefTitle(PopUpButton* popup, const std::string& key) {
    if (!popup || key.empty() || popup->numberOfItems() < 1) {
        return;
    }
    int index = -1;
    if (auto title = Defaults::standard().stringForKey(key)) {
        index = popup->indexOfItemWithTitle(*title);
    }
    // A missing title, or one matching no item, gives -1, and that becomes the first item.
    popup->selectItemAtIndex(std::max(index, 0));
}

}  // namespace vm
