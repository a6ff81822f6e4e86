#pragma once
// The stored preferences of a preferences page or window, as rows: the control and its declared
// preference (prefs/PreferenceKeys.h), whose default the row restores when nothing is stored
// and returns to. Restoring and returning to the defaults read the same rows, and the rooms read
// the same declarations, so a key and its default are written once. Check boxes restore the stored
// boolean or integer, pop-ups the item of the stored title, sliders the stored integer, tab views
// the stored index, text fields the stored text or integer; none of them sends the control's
// action.
#include "prefs/PreferenceKeys.h"

#include <functional>
#include <vector>

class QTabWidget;

namespace vm {

class CheckBox;
class PopUpButton;
class Slider;
class TextField;

// Selects the item with the stored title, or else the item with the declared default title (the
// first item when no item has it). A pop-up without items stays as it is.
void selectChoice(PopUpButton* popup, const prefs::Choice& key);

class PreferenceRows {
public:
    void checkBox(CheckBox* box, const prefs::Flag& key);
    void checkBox(CheckBox* box, const prefs::State& key);
    // The default is the item with the declared title (the first item when none is). A stored
    // title that no item has restores the default.
    void popUp(PopUpButton* popup, const prefs::Choice& key);
    void slider(Slider* slider, const prefs::Number& key);
    // Nothing stored leaves the tab view as it is; the default is the first tab.
    void tabView(QTabWidget* tabs, const prefs::Tab& key);
    // A text field showing the stored text, or the stored integer.
    void textField(TextField* field, const prefs::Text& key);
    void integerField(TextField* field, const prefs::Number& key);

    // Each control from its key, or from the key's default when nothing is stored.
    void restore() const;
    // Each control at its key's default.
    void defaults() const;

private:
    struct Row {
        std::function<void()> restore;
        std::function<void()> reset;
    };
    void checkBox(CheckBox* box, std::string_view key, bool defaultState);

    std::vector<Row> rows_;
};

}  // namespace vm
