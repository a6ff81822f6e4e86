#pragma once
// The transverter editor: the Transverters page of the preferences with one tab per transverter
// of the open radio, whose fields send every change to the radio ("xvtr set"), its buttons that
// create, delete and select a transverter, and the transverter sub-menu of the Slices menu, through
// which the active slice moves onto one. Bands of transverters are "X" and the key ("X0"); the
// editor names them for the band labels.
//
// The editor keeps nothing of its own but the transverter last chosen: each rebuild makes the
// tabs and the menu again from the radio's list, so they follow the radio's reports ("xvtrAdded"
// comes for a new, a changed and a removed transverter). A change is stored at once in the
// radio's list as a new record in the old one's place (records there never change); the radio's
// status line confirms or corrects it. Main thread only.
#include "session/SessionEvents.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vm {

class ClientSession;
class DebugSwitch;
class MenuItem;
class RadioState;
class RadioXvtrTnfCommands;
class TransverterPrefsPage;
class WindowAppearance;
class Xvtr;

class TransverterEditor : public std::enable_shared_from_this<TransverterEditor> {
public:
    // The editor of the page and of the sub-menu of `xvtrShortcutsMenu`, both of which outlive
    // it; it connects the page's signals to its actions. Its debug lines follow `debug`, its
    // alert takes the windows' `appearance`.
    static std::shared_ptr<TransverterEditor> create(
        TransverterPrefsPage& page, MenuItem& xvtrShortcutsMenu,
        std::shared_ptr<const ClientSession> session, std::weak_ptr<const DebugSwitch> debug,
        std::weak_ptr<const WindowAppearance> appearance);
    TransverterEditor(const TransverterEditor&) = delete;
    TransverterEditor& operator=(const TransverterEditor&) = delete;

    // The tabs and the sub-menu made again from the open radio's list (empty without a radio):
    // the transverter shown before stays selected; when it is gone (or none was shown), the stored
    // tab ("xvtr_tab_view").
    void reloadXvtrTabItemsAndSubMenus();
    // --- The page's actions ---
    void xvtrAdd();
    // Asks the user, then asks the radio to remove the selected transverter.
    void xvtrDelete();
    // A field's entry or a check box, by its tag: sent, stored, and the editor rebuilt on the
    // same tab.
    void xvtrValueChanged(int tag, const std::string& text);
    void xvtrButtonChanged(int tag, bool on);
    void xvtrSelectButtonPressed();
    void tabViewDidSelectTabViewItem(int index);
    // A sub-menu item: its transverter activated.
    void xvtrMenuChanged(const MenuItem& item);

    // The active slice moved onto the transverter: its panadapter to the transverter's band,
    // then, 0.1 s later, the slice tuned to `frequency` (MHz), to `mode` when there is one, and
    // its antennas to the transverter (receive only, for a receive-only transverter). The
    // antennas it had are kept by the tune, and put back when it leaves the transverter's band
    // (TransverterAntennas.h).
    void activateXvtr(const std::shared_ptr<Xvtr>& xvtr, const std::string& frequency,
                      const std::string& mode);

    // The name of the open radio's transverter of a band "X<key>"; "?" without one.
    std::string xvtrNameForXKey(const std::string& band) const;

    // The transverter last chosen in the tabs, the sub-menu or by the select button.
    std::shared_ptr<Xvtr> lastTransverter;

private:
    TransverterEditor(TransverterPrefsPage& page, MenuItem& menu,
                      std::shared_ptr<const ClientSession> session,
                      std::weak_ptr<const DebugSwitch> debug,
                      std::weak_ptr<const WindowAppearance> appearance);
    void connectPage();

    // The open radio's list of transverters, and its transverter commands; none without one.
    std::shared_ptr<RadioState> openState() const;
    std::shared_ptr<RadioXvtrTnfCommands> commands() const;
    bool debug() const;
    // The transverter of the selected tab; none without one or without a radio.
    std::shared_ptr<Xvtr> selectedTransverter() const;
    // Stores the changed record in the radio's list in place of the old one.
    void storeLocally(const std::shared_ptr<Xvtr>& old, const std::shared_ptr<Xvtr>& changed);
    // Rebuilds, then selects the tab of `index` again.
    void reloadAt(int index);
    // The tab of the transverter with `key`; -1 for none.
    int tabOfKey(const std::string& key) const;
    // The tab of the transverter the operator asked for, the first time it is listed (the ask
    // then ends); -1 for none.
    int newTab();

    QPointer<TransverterPrefsPage> page_;
    QPointer<MenuItem> xvtrShortcutsMenu_;
    // The transverters listed when the operator asked for a new one: the first tab of another
    // transverter that the radio reports after it is the new one, and is shown.
    std::optional<std::vector<std::string>> keysBeforeAdd_;
    const std::shared_ptr<const ClientSession> session_;
    SessionSubscription sessionEvents_;
    // The open radio reported a transverter added, changed or removed (its new record).
    void xvtrReported(const std::shared_ptr<Xvtr>& xvtr);
    std::weak_ptr<const DebugSwitch> debug_;
    std::weak_ptr<const WindowAppearance> appearance_;
};

}  // namespace vm
