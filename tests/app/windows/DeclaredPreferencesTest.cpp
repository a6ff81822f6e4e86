// Each preference a page shows has one declared default, the one the rooms read: the page shows
// it with nothing stored and returns to it, and a pop-up's declared title is one of its items.
#include "PrefsTestSupport.h"

#include "app/windows/KnobPrefsPage.h"
#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/RadioPrefsPage.h"
#include "prefs/PreferenceValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <variant>

namespace vm {
namespace {

using test::control;
using test::makePage;
using test::shown;

using Key = std::variant<prefs::Flag, prefs::State, prefs::Number, prefs::Text, prefs::Choice>;

// One row of the table: the test's name, a factory for a fresh page, the object name of the
// control to read, and the preference key whose declared default that control must show.
struct DeclaredCase {
    const char* name;
    // Called twice in each test, so the second page restores what was stored after the first page
    // was read, not widget state left over from it.
    std::function<std::unique_ptr<PreferencesPage>()> page;
    const char* control;
    // Which alternative the key holds decides, through the two visitors below, how its default is
    // shown and how another value is stored.
    Key key;
};

// gtest prints a parameter with this overload, so a failing case is reported by its name.
void PrintTo(const DeclaredCase& c, std::ostream* os) { *os << c.name; }

// Flags and states are compared as the text the shown helper gives a switch, on or off.
std::string onOff(bool on) { return on ? "on" : "off"; }

// The control's text for the declared default: a pop-up's declared title, or its first item.
std::string declaredShown(const Key& key, const PreferencesPage& page, const char* name) {
    // Visitor with one overload per alternative of Key. It keeps the page and control name because
    // only a pop-up choice has to look at the control itself.
    struct Shown {
        const PreferencesPage& page;
        const char* name;
        std::string operator()(const prefs::Flag& k) const { return onOff(k.byDefault); }
        std::string operator()(const prefs::State& k) const { return onOff(k.byDefault); }
        // A number default is compared as std::to_string writes it; for example, a default of 50
        // is compared as "50".
        std::string operator()(const prefs::Number& k) const { return std::to_string(k.byDefault); }
        std::string operator()(const prefs::Text& k) const { return std::string(k.byDefault); }
        std::string operator()(const prefs::Choice& k) const {
            // An empty declared title means the pop-up falls back to its first item, so that
            // item's text is what must show with nothing stored.
            return k.byDefault.empty() ? control<PopUpButton>(page, name).itemText(0).toStdString()
                                       : std::string(k.byDefault);
        }
    };
    // std::visit calls the overload matching whichever key type the row holds.
    return std::visit(Shown{page, name}, key);
}

// Something other than the default, stored as the room stores it.
void storeOther(const Key& key, const PreferencesPage& page, const char* name) {
    // Visitor that stores, through the key, a value that must differ from the declared default.
    struct Other {
        const PreferencesPage& page;
        const char* name;
        void operator()(const prefs::Flag& k) const { prefs::store(k, !k.byDefault); }
        void operator()(const prefs::State& k) const { prefs::store(k, !k.byDefault); }
        // One above the default always differs from it; for example, a default of 4532 is stored
        // as 4533.
        void operator()(const prefs::Number& k) const { prefs::store(k, k.byDefault + 1); }
        void operator()(const prefs::Text& k) const { prefs::store(k, "other"); }
        void operator()(const prefs::Choice& k) const {
            const auto& popup = control<PopUpButton>(page, name);
            // indexOfItemWithTitle gives -1 for a title the pop-up lacks, including an empty one,
            // and the max turns that into 0, the item that shows by default.
            const int chosen = std::max(popup.indexOfItemWithTitle(std::string(k.byDefault)), 0);
            // When the default is item 0, item 1 is stored; otherwise item 0 is. Either way the
            // stored title differs from the one shown by default, provided the pop-up has at least
            // two items.
            prefs::store(k, popup.itemText(chosen == 0 ? 1 : 0).toStdString());
        }
    };
    std::visit(Other{page, name}, key);
}

// Per-pan rows index the key arrays 0 to 3, and the knob buttons index theirs 0 to 2, matching the
// control names' numbering.
const DeclaredCase kDeclared[] = {
    {"HideHud", makePage<RadioPrefsPage>, "hideHudInBackgroundCheckBox",
     prefs::hideHudInBackground},
    {"Debug", makePage<RadioPrefsPage>, "debug_enabled", prefs::debugState},
    {"MuteAlternate", makePage<RadioPrefsPage>, "muteAlternateVFOCheckBox",
     prefs::muteAlternateAudio},
    {"CheckForUpdates", makePage<RadioPrefsPage>, "check_for_updates", prefs::checkForUpdates},
    {"AutoConnect", makePage<RadioPrefsPage>, "auto_connect", prefs::autoConnect},
    {"TuneTrvl", makePage<RadioPrefsPage>, "tuneTrvlCheckBox", prefs::tuneTrvl},
    {"UseDoroLink", makePage<RadioPrefsPage>, "authUseDoroLinkButton", prefs::authUseDoroLink},
    {"DarkWindows", makePage<RadioPrefsPage>, "darkWindowsCheckBox", prefs::darkWindows},
    {"CatServer", makePage<RadioPrefsPage>, "catServerCheckBox", prefs::catServer},
    {"CatServerAddress", makePage<RadioPrefsPage>, "catServerAddressField",
     prefs::catServerAddress},
    {"CatServerPort", makePage<RadioPrefsPage>, "catServerPortField", prefs::catServerPort},
    {"MaxBandwidth", makePage<PanadapterPrefsPage>, "maxBandwidthPopup", prefs::maxBandWidth[0]},
    {"MaxBandwidthOfPan1", makePage<PanadapterPrefsPage>, "maxBandwidthPopup1",
     prefs::maxBandWidth[1]},
    {"MaxBandwidthOfPan2", makePage<PanadapterPrefsPage>, "maxBandwidthPopup2",
     prefs::maxBandWidth[2]},
    {"MaxBandwidthOfPan3", makePage<PanadapterPrefsPage>, "maxBandwidthPopup3",
     prefs::maxBandWidth[3]},
    {"ViewProportion", makePage<PanadapterPrefsPage>, "viewProportion", prefs::viewProportion[0]},
    {"ViewProportionOfPan1", makePage<PanadapterPrefsPage>, "viewProportion1",
     prefs::viewProportion[1]},
    {"ViewProportionOfPan2", makePage<PanadapterPrefsPage>, "viewProportion2",
     prefs::viewProportion[2]},
    {"ViewProportionOfPan3", makePage<PanadapterPrefsPage>, "viewProportion3",
     prefs::viewProportion[3]},
    {"TrvlSpots", makePage<PanadapterPrefsPage>, "trvlSpotsButton", prefs::displayTrvlSpots},
    {"RadioSpots", makePage<PanadapterPrefsPage>, "radioSpotsButton", prefs::displayRadioSpots},
    {"ZenithorNarrowFm", makePage<PanadapterPrefsPage>, "zenithorNFMButton",
     prefs::zenithorNarrowFm},
    {"Memories", makePage<PanadapterPrefsPage>, "memoryShowCB", prefs::displayMemories},
    {"MeterSource", makePage<MetersPrefsPage>, "meterPanelPopUp", prefs::meterPanelPopup},
    {"Knob", makePage<KnobPrefsPage>, "doroControlCheckBox", prefs::doroControl},
    {"KnobTask", makePage<KnobPrefsPage>, "doroControlTaskPopup", prefs::doroControlTask},
    {"KnobButton1", makePage<KnobPrefsPage>, "doroControlAux1Popup", prefs::doroControlAux[0]},
    {"KnobButton2", makePage<KnobPrefsPage>, "doroControlAux2Popup", prefs::doroControlAux[1]},
    {"KnobButton3", makePage<KnobPrefsPage>, "doroControlAux3Popup", prefs::doroControlAux[2]},
};

using DeclaredPreference = test::WithoutPreferences<DeclaredCase>;

TEST_P(DeclaredPreference, ThePageShowsTheDeclaredDefault) {
    const DeclaredCase& c = GetParam();
    // This page is restored before the test stores anything.
    const auto fresh = c.page();
    fresh->restore();
    const std::string byDefault = declaredShown(c.key, *fresh, c.control);
    EXPECT_EQ(shown(*fresh, c.control), byDefault) << "nothing stored";
    // A pop-up with a declared title must list that title (index 0 or more). An empty title only
    // needs -1 or more, which any result meets.
    if (const auto* choice = std::get_if<prefs::Choice>(&c.key); choice) {
        EXPECT_GE(control<PopUpButton>(*fresh, c.control)
                      .indexOfItemWithTitle(std::string(choice->byDefault)),
                  choice->byDefault.empty() ? -1 : 0)
            << "no item has the declared title";
    }

    // The other value is stored through the key itself. The first page is used only to read the
    // pop-up's items.
    storeOther(c.key, *fresh, c.control);
    // A second page is made so that restore reads the newly stored value rather than the first
    // page's controls.
    const auto page = c.page();
    page->restore();
    // This catches a control that ignores the store and always shows its default.
    EXPECT_NE(shown(*page, c.control), byDefault) << "the stored value is shown";
    // defaults() must bring the control back to exactly the text it showed with nothing stored.
    page->defaults();
    EXPECT_EQ(shown(*page, c.control), byDefault);
}

// The last argument names each instantiated test after its row, so HideHud ends the HideHud case's
// name.
INSTANTIATE_TEST_SUITE_P(Keys, DeclaredPreference, ::testing::ValuesIn(kDeclared),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vm
