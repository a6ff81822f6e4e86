/*
 * Keeps a list of rows, each a pair of closures built when a control is registered. The first
 * closure sets the control from its stored key, and the second sets it to the key's default.
 * restore and defaults run the first or second closure of every row, in the order the rows were
 * registered. A control registered twice is therefore set twice, and the later row wins. The
 * closures hold raw control pointers, so each control must still exist whenever restore or
 * defaults runs.
 */
#include "app/windows/PreferenceRows.h"

#include "platform/core/Defaults.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlPrefs.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "prefs/PreferenceValues.h"

#include <QTabWidget>

#include <algorithm>
#include <string>

namespace vm {

// The Flag and State overloads both come down to the private name-and-default form.
void PreferenceRows::checkBox(CheckBox* box, const prefs::Flag& key) {
    checkBox(box, key.name, key.byDefault);
}

void PreferenceRows::checkBox(CheckBox* box, const prefs::State& key) {
    checkBox(box, key.name, key.byDefault);
}

void PreferenceRows::checkBox(CheckBox* box, std::string_view key, bool defaultState) {
    // The key name is copied into a std::string inside the closure, so the row doesn't depend on
    // the storage behind the string_view lasting.
    rows_.push_back({[box, key = std::string(key), defaultState] {
                         setCheckBoxWithPrefAndDefault(box, key, defaultState);
                     },
                     [box, defaultState] { box->setState(defaultState); }});
}

namespace {

void selectTitled(PopUpButton* popup, std::string_view title) {
    if (popup->numberOfItems() > 0) {
        // A missing title gives index -1, which max turns into item 0. For example, a default
        // title "5.0" that no item has selects the first item. An empty pop-up is left alone.
        popup->selectItemAtIndex(std::max(popup->indexOfItemWithTitle(std::string(title)), 0));
    }
}

}  // namespace

void selectChoice(PopUpButton* popup, const prefs::Choice& key) {
    const auto stored = Defaults::standard().stringForKey(std::string(key.name));
    // The stored title is used only when some item carries it. If nothing is stored, or no item
    // has the stored title, the default title is selected instead.
    if (const int index = stored ? popup->indexOfItemWithTitle(*stored) : -1; index >= 0) {
        popup->selectItemAtIndex(index);
    } else {
        selectTitled(popup, key.byDefault);
    }
}

void PreferenceRows::popUp(PopUpButton* popup, const prefs::Choice& key) {
    rows_.push_back({[popup, key] { selectChoice(popup, key); },
                     [popup, key] { selectTitled(popup, key.byDefault); }});
}

void PreferenceRows::slider(Slider* slider, const prefs::Number& key) {
    rows_.push_back({[slider, key] { slider->setIntValue(prefs::read(key)); },
                     [slider, key] { slider->setIntValue(key.byDefault); }});
}

void PreferenceRows::tabView(QTabWidget* tabs, const prefs::Tab& key) {
    // Unlike the other rows, nothing stored leaves the tab view unchanged;
    // safeSelectTabViewWithPref handles the stored index.
    rows_.push_back({[tabs, key = std::string(key.name)] { safeSelectTabViewWithPref(tabs, key); },
                     [tabs] {
                         // The count check keeps the reset from selecting a tab in a tab view that
                         // has none.
                         if (tabs->count() > 0) {
                             tabs->setCurrentIndex(0);
                         }
                     }});
}

void PreferenceRows::textField(TextField* field, const prefs::Text& key) {
    rows_.push_back({[field, key] { field->setStringValue(prefs::read(key)); },
                     [field, key] { field->setStringValue(std::string(key.byDefault)); }});
}

void PreferenceRows::integerField(TextField* field, const prefs::Number& key) {
    rows_.push_back({[field, key] {
                         // The stored integer is shown as text, or the default if nothing is
                         // stored. For example, a stored 4532 shows as "4532".
                         field->setStringValue(
                             std::to_string(Defaults::standard()
                                                .integerForKey(std::string(key.name))
                                                .value_or(key.byDefault)));
                     },
                     [field, key] { field->setStringValue(std::to_string(key.byDefault)); }});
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
