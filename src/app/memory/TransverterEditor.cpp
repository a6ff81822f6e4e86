// The transverter editor's tabs and sub-menu, rebuilt from the open radio's list, and the band
// names of transverters.
#include "app/memory/TransverterEditor.h"

#include "app/windows/TransverterPrefsPage.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/Log.h"
#include "platform/core/TextValues.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/Xvtr.h"
#include "session/ClientSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace vm {

namespace {

// The LO error shows as a whole number of hertz: the fraction is cut off, and a value beyond
// what the field can hold shows as its limit.
std::string wholeHertz(double hz) {
    // NaN shows as "0".
    if (std::isnan(hz)) {
        return "0";
    }
    // Clamping before the cast keeps the conversion within int. The cast cuts toward zero: 1234.9
    // shows "1234", -1234.9 shows "-1234", and 3e10 shows INT_MAX.
    return fmt::format("{}", int(std::clamp(hz, double(INT_MIN), double(INT_MAX))));
}

// Fills one tab's fields from a record. A missing number reads as 0 and a missing key as empty.
TransverterTabFields tabFields(const Xvtr& xvtr) {
    const double rf = xvtr.rf_freq.value_or(0);
    const double ifreq = xvtr.if_freq.value_or(0);
    TransverterTabFields fields;
    fields.identifier = xvtr.key.value_or("");
    fields.name = xvtrShownName(xvtr);
    fields.rfFreq = fmt::format("{:.3f}", rf);
    fields.ifFreq = fmt::format("{:.3f}", ifreq);
    // The LO is RF minus IF. For example RF 144 and IF 28 show "116.000".
    fields.loFreq = fmt::format("{:.3f}", rf - ifreq);
    fields.loError = wholeHertz(xvtr.lo_error.value_or(0));
    fields.maxPower = fmt::format("{:.1f}", xvtr.max_power.value_or(0));
    fields.rxGain = fmt::format("{:.1f}", xvtr.rx_gain.value_or(0));
    // Any non-zero value counts as set, for both rx-only and valid.
    fields.rxOnly = xvtr.rx_only.value_or(0) != 0;
    fields.valid = xvtr.is_valid.value_or(0) != 0;
    return fields;
}

}  // namespace

std::shared_ptr<TransverterEditor> TransverterEditor::create(
    TransverterPrefsPage& page, MenuItem& xvtrShortcutsMenu,
    std::shared_ptr<const ClientSession> session, std::weak_ptr<const DebugSwitch> debug,
    std::weak_ptr<const WindowAppearance> appearance) {
    // Built with `new` because the constructor is private.
    std::shared_ptr<TransverterEditor> editor(new TransverterEditor(
        page, xvtrShortcutsMenu, std::move(session), std::move(debug), std::move(appearance)));
    // Must follow the creation of the shared pointer: `weak_from_this` inside the constructor
    // would be empty, and every handler would then do nothing.
    editor->connectPage();
    // The closed radio's transverters are not shown, nor offered to the next radio's slices.
    editor->sessionEvents_ = editor->session_->subscribe({
        .closed =
            [weak = std::weak_ptr<TransverterEditor>(editor)](const std::shared_ptr<Radio>&) {
                if (const auto self = weak.lock()) {
                    // Also drops a pending add, so a later radio's transverter is not taken for
                    // the new one.
                    self->keysBeforeAdd_.reset();
                    self->reloadXvtrTabItemsAndSubMenus();
                }
            },
        .xvtrAdded = whileAlive(editor, &TransverterEditor::xvtrReported),
        .xvtrRemoved = whileAlive(editor, &TransverterEditor::xvtrReported),
    });
    return editor;
}

TransverterEditor::TransverterEditor(TransverterPrefsPage& page, MenuItem& menu,
                                     std::shared_ptr<const ClientSession> session,
                                     std::weak_ptr<const DebugSwitch> debug,
                                     std::weak_ptr<const WindowAppearance> appearance)
    : page_(&page),
      xvtrShortcutsMenu_(&menu),
      session_(std::move(session)),
      debug_(std::move(debug)),
      appearance_(std::move(appearance)) {}

void TransverterEditor::connectPage() {
    std::weak_ptr<TransverterEditor> weak = weak_from_this();
    // Wraps a member action so that a signal arriving after the editor is gone does nothing.
    auto to = [weak](auto action) {
        return [weak, action](auto... args) {
            if (const auto self = weak.lock()) {
                ((*self).*action)(args...);
            }
        };
    };
    TransverterPrefsPage* page = page_;
    // Each connection uses the page as its Qt context, so it ends when the page is destroyed.
    QObject::connect(page, &TransverterPrefsPage::xvtrAddPressed, page,
                     to(&TransverterEditor::xvtrAdd));
    QObject::connect(page, &TransverterPrefsPage::xvtrDeletePressed, page,
                     to(&TransverterEditor::xvtrDelete));
    QObject::connect(page, &TransverterPrefsPage::xvtrSelectButtonPressed, page,
                     to(&TransverterEditor::xvtrSelectButtonPressed));
    QObject::connect(page, &TransverterPrefsPage::xvtrTabSelected, page, [weak](int index) {
        if (const auto self = weak.lock()) {
            self->tabViewDidSelectTabViewItem(index);
        }
    });
    QObject::connect(page, &TransverterPrefsPage::xvtrValueChanged, page,
                     [weak](int tag, const std::string& text) {
                         if (const auto self = weak.lock()) {
                             self->xvtrValueChanged(tag, text);
                         }
                     });
    QObject::connect(page, &TransverterPrefsPage::xvtrButtonChanged, page,
                     [weak](int tag, bool on) {
                         if (const auto self = weak.lock()) {
                             self->xvtrButtonChanged(tag, on);
                         }
                     });
}

std::shared_ptr<RadioState> TransverterEditor::openState() const {
    return facetOf<RadioState>(session_->radio());
}

std::shared_ptr<RadioXvtrTnfCommands> TransverterEditor::commands() const {
    return facetOf<RadioXvtrTnfCommands>(session_->radio());
}

bool TransverterEditor::debug() const { return debugOn(debug_); }

void TransverterEditor::xvtrReported(const std::shared_ptr<Xvtr>& xvtr) {
    if (debug()) {
        const bool added = xvtr->in_use.value_or(0) != 0;
        log("xvtrNotification:{} XVTR:key:{} name:{}, {:g} MHz.", added ? "added  " : "removed",
            xvtr->key.value_or(""), xvtr->name.value_or(""), xvtr->rf_freq.value_or(0));
    }
    reloadXvtrTabItemsAndSubMenus();
}

void TransverterEditor::reloadXvtrTabItemsAndSubMenus() {
    // `QPointer` fields become null when the page or menu is destroyed; nothing is rebuilt then.
    if (!page_ || !xvtrShortcutsMenu_) {
        return;
    }
    // The transverter on screen stays there through the rebuild (the radio's report of an edit
    // rebuilds the tabs while the operator works in one).
    const int shown = page_->selectedTransverterTab();
    // The key, not the index, is kept, because positions can shift when the radio adds or removes
    // a transverter.
    const std::string shownKey = shown < 0 ? "" : page_->transverterTabIdentifier(shown);
    page_->removeAllTransverterTabs();
    auto menu = std::make_unique<Menu>("SubMenus");
    const std::shared_ptr<RadioState> open = openState();
    std::vector<std::shared_ptr<Xvtr>> xvtrs;
    if (open) {
        // The lambda returns the list by value, a copy. `storeLocally` below can then edit the
        // radio's list through `with` outside this call.
        xvtrs = open->xvtrs()->with([](const auto& list) { return list; });
    }
    std::weak_ptr<TransverterEditor> weak = weak_from_this();
    int position = 0;
    // The pointer is taken by value so that it can be swapped for the named copy.
    for (std::shared_ptr<Xvtr> xvtr : xvtrs) {
        // A transverter without a name is called after its band; the radio is not told.
        if (xvtr->name.value_or("").empty()) {
            // The record is copied and the copy replaces the old one in the radio's list. The next
            // rebuild finds it named and copies nothing.
            auto named = std::make_shared<Xvtr>(*xvtr);
            named->name = xvtrShownName(*xvtr);
            storeLocally(xvtr, named);
            xvtr = named;
        }
        const TransverterTabFields fields = tabFields(*xvtr);
        if (debug()) {
            log("reloadXvtrTabItemsAndSubMenus:key:[{}], name:[{}]", fields.identifier,
                fields.name);
        }
        page_->addTransverterTab(fields);
        MenuItem* item = menu->addItem(fields.name, [weak](MenuItem& chosen) {
            if (const auto self = weak.lock()) {
                self->xvtrMenuChanged(chosen);
            }
        });
        // Tags number the items from 0 in list order.
        item->setTag(position++);
        item->setEnabled(true);
        // The item holds the record it was built from, the named copy if one was made.
        // `xvtrMenuChanged` reads it back.
        item->setRepresentedObject(xvtr);
    }
    // Selection priority: the tab of a transverter just created, then the tab shown before, then
    // the stored tab index.
    if (const int added = newTab(); added >= 0) {
        page_->selectTransverterTab(added);
    } else if (const int kept = tabOfKey(shownKey); kept >= 0) {
        page_->selectTransverterTab(kept);
    } else if (const auto stored = prefs::read(prefs::xvtrTabView);
               stored && page_->transverterTabCount() > 0) {
        // The stored index is clamped to the tabs that exist. For example a stored 5 with three
        // tabs selects tab 2.
        const long long last = page_->transverterTabCount() - 1;
        page_->selectTransverterTab(int(std::clamp(*stored, 0LL, last)));
    }
    // Refreshes the buttons and `lastTransverter` for the selected tab. This does nothing when no
    // tab is selected (-1).
    tabViewDidSelectTabViewItem(page_->selectedTransverterTab());
    // The sub-menu is disabled when the radio has no transverters, or when there is no radio.
    xvtrShortcutsMenu_->setEnabled(position > 0);
    xvtrShortcutsMenu_->setSubmenu(std::move(menu));
}

int TransverterEditor::newTab() {
    // Nothing is pending unless `xvtrAdd` recorded the keys.
    if (!keysBeforeAdd_) {
        return -1;
    }
    for (int index = 0; index < page_->transverterTabCount(); ++index) {
        const std::string key = page_->transverterTabIdentifier(index);
        if (std::find(keysBeforeAdd_->begin(), keysBeforeAdd_->end(), key) ==
            keysBeforeAdd_->end()) {
            // Ends the pending add, so only the first rebuild that lists the new key selects it.
            // Reports that add no new key keep it pending.
            keysBeforeAdd_.reset();
            return index;
        }
    }
    return -1;
}

int TransverterEditor::tabOfKey(const std::string& key) const {
    // An empty key matches no tab, so a shown tab that had no key is not searched for.
    for (int index = 0; !key.empty() && index < page_->transverterTabCount(); ++index) {
        if (page_->transverterTabIdentifier(index) == key) {
            return index;
        }
    }
    return -1;
}

void TransverterEditor::reloadAt(int index) {
    reloadXvtrTabItemsAndSubMenus();
    // The rebuild may have removed tabs, so an index past the end is not selected.
    if (page_ && index >= 0 && index < page_->transverterTabCount()) {
        page_->selectTransverterTab(index);
        tabViewDidSelectTabViewItem(index);
    }
}

void TransverterEditor::tabViewDidSelectTabViewItem(int index) {
    const std::shared_ptr<RadioXvtrTnfCommands> open = commands();
    if (!page_ || !open || index < 0) {
        return;
    }
    const std::string key = page_->transverterTabIdentifier(index);
    const std::shared_ptr<Xvtr> xvtr = open->xvtrForKey(key);
    if (!xvtr) {
        return;
    }
    // Only a tab whose key the radio still knows updates the last transverter and the buttons.
    lastTransverter = xvtr;
    const std::string name = xvtr->name.value_or("");
    // Button titles carry the transverter's name. The key is passed as a number through
    // `textIntValue`.
    page_->setSelectedTransverterButtons(fmt::format("Delete {} Transverter", name),
                                         fmt::format("Select {} Transverter", name),
                                         textIntValue(key));
}

std::shared_ptr<Xvtr> TransverterEditor::selectedTransverter() const {
    const std::shared_ptr<RadioXvtrTnfCommands> open = commands();
    if (!page_ || !open) {
        return nullptr;
    }
    const int index = page_->selectedTransverterTab();
    // The record comes from the radio's commands by the tab's key, not from the page.
    return index < 0 ? nullptr : open->xvtrForKey(page_->transverterTabIdentifier(index));
}

void TransverterEditor::storeLocally(const std::shared_ptr<Xvtr>& old,
                                     const std::shared_ptr<Xvtr>& changed) {
    if (const std::shared_ptr<RadioState> open = openState()) {
        // Every element equal to `old` is replaced, so the radio's list holds the new record in
        // its place.
        open->xvtrs()->with(
            [&](auto& list) { std::replace(list.begin(), list.end(), old, changed); });
    }
}

std::string TransverterEditor::xvtrNameForXKey(const std::string& band) const {
    // Delegates to the session, which looks in the open radio's list.
    return session_->xvtrNameForXKey(band);
}

}  // namespace vm
