#include "app/windows/PreferenceRows.h"

#include "platform/core/Defaults.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlPrefs.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace vm {

void PreferenceRows::checkBox(CheckBox* box, std::string key, bool defaultState) {
    rows_.push_back({[box, key = std::move(key), defaultState] {
                         setCheckBoxWithPrefAndDefault(box, key, defaultState);
                     },
                     [box, defaultState] { box->setState(defaultState); }});
}

void PreferenceRows::popUp(PopUpButton* popup, std::string key) {
    popUp(popup, std::move(key), {});
}

void PreferenceRows::popUp(PopUpButton* popup, std::string key, std::string defaultTitle) {
    const auto selectDefault = [popup, defaultTitle = std::move(defaultTitle)] {
        if (popup->numberOfItems() > 0) {
            popup->selectItemAtIndex(std::max(popup->indexOfItemWithTitle(defaultTitle), 0));
        }
    };
    rows_.push_back({[popup, key = std::move(key), selectDefault] {
                         const auto title = Defaults::standard().stringForKey(key);
                         const int index = title ? popup->indexOfItemWithTitle(*title) : -1;
                         if (index >= 0) {
                             popup->selectItemAtIndex(index);
                         } else {
                             selectDefault();
                         }
                     },
                     selectDefault});
}

void PreferenceRows::slider(Slider* slider, std::string key) {
    rows_.push_back({[slider, key = std::move(key)] { setSliderWithPref(slider, key); },
                     [slider] { slider->setIntValue(50); }});
}

void PreferenceRows::tabView(QTabWidget* tabs, std::string key) {
    rows_.push_back({[tabs, key = std::move(key)] { safeSelectTabViewWithPref(tabs, key); },
                     [tabs] {
                         if (tabs->count() > 0) {
                             tabs->setCurrentIndex(0);
                         }
                     }});
}

void PreferenceRows::textField(TextField* field, std::string key, std::string defaultText) {
    rows_.push_back({[field, key = std::move(key), defaultText] {
                         field->setStringValue(
                             Defaults::standard().stringForKey(key).value_or(defaultText));
                     },
                     [field, defaultText] { field->setStringValue(defaultText); }});
}

void PreferenceRows::integerField(TextField* field, std::string key, int defaultValue) {
    rows_.push_back(
        {[field, key = std::move(key), defaultValue] {
             field->setStringValue(
                 std::to_string(Defaults::standard().integerForKey(key).value_or(defaultValue)));
         },
         [field, defaultValue] { field->setStringValue(std::to_string(defaultValue)); }});
}

void PreferenceRows::restore() const {
    for (const Row& row : rows_) {
        row.restore();
    }
}

void PreferenceRows::defaults() const {
    for (const Row& row : rows_) {
        row.reset();
    }
}

}  // namespace vm
