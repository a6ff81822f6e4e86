#pragma once
// The menus of the main window and the panadapters' contextual menu. The items whose sub-menus
// the controller rebuilds (slices, profiles, transverters) and the items it enables or checks
// carry their outlet names as objectName. The slice menu ("shortcutsMenu") keeps its items at
// fixed positions: 4 centres the panadapter under the heads-up display, 6 to 8 need slices A and
// B, 14 to 16 slice A or B. So does the contextual menu, which every panadapter view opens and
// enables as it opens: 4 to 7 slices A to D, 13 the band to centre over, 15 to 17 A and B, 19 a
// slice to spare; its last item adds a notch filter under the mouse. The menu bar's key
// equivalents work in every window of the program, as a menu bar shared by all of them would.
// The menus keep their items to themselves and hand them to their rooms: the slice menus to
// `SliceMenuActions`, the transmit menu and Save to `RadioControls`, the profile menus to
// `ProfileController`, and the application, Radio, Window and Help menus (and the transverters'
// sub-menu, which it hands on) to the app controller, which makes those rooms.
#include "platform/ui/Menu.h"
#include "platform/ui/WindowMenu.h"
#include "radio/ClientLimits.h"

#include <QMenuBar>

#include <array>

namespace vm {

class AppDelegate;
class ProfileController;
class SliceMenuActions;
struct RadioControls;

class MainMenus {
public:
    // Builds the menu bar into `bar` and the contextual menu.
    explicit MainMenus(QMenuBar* bar);

    // The contextual menu of the panadapter views.
    Menu* panContextMenu() const { return panContextMenu_.get(); }

private:
    friend class AppDelegate;
    friend struct Rooms;
    friend class ProfileController;
    friend class SliceMenuActions;
    friend struct RadioControls;

    Menu* applicationMenu;
    MenuItem* preferencesMenuItem;
    MenuItem* checkForUpdatesMenuItem;
    MenuItem* quitMenuItem;
    Menu* fileMenu;
    MenuItem* saveMenuItem;    // Save: the global profile in use
    MenuItem* saveAsMenuItem;  // Save As: a new global profile
    Menu* radioMenu;
    MenuItem* disconnectMenuItem;
    MenuItem* cwxMenuItem;     // the CWX window
    MenuItem* memoryMenuItem;  // the memory window
    MenuItem* tnfMenuItem;     // the TNF window
    Menu* shortcutsMenu;
    MenuItem* vfoAddMenuItem;
    MenuItem* vfoRemoveMenuItem;
    MenuItem* panafallAddMenuItem;
    MenuItem* centerShortcutsMenu;
    MenuItem* panafallRemoveMenuItem;
    MenuItem* swapVFOsMenuItem;
    MenuItem* setVFOBequalsVFOAMenuItem;
    MenuItem* setVFOAequalsVFOBMenuItem;
    MenuItem* toggleActiveVFOsMenuItem;
    MenuItem* toggleVFOTransmitMenuItem;
    MenuItem* xvtrShortcutsMenu;
    MenuItem* activeShortcutsMenu;
    MenuItem* lockedShortcutsMenu;
    MenuItem* transmitShortcutsMenu;
    Menu* transmitMenu;
    MenuItem* moxMenuItem;
    MenuItem* voxMenuItem;
    MenuItem* tuneMenuItem;
    Menu* profilesMenu;
    MenuItem* globalProfilesShortcutsMenu;
    MenuItem* transmitProfilesShortcutsMenu;
    MenuItem* micProfilesShortcutsMenu;
    WindowMenu* windowMenu;
    Menu* helpMenu;
    MenuItem* onlineHelpMenuItem;
    MenuItem* websiteMenuItem;
    MenuItem* sendDebugLogMenuItem;
    MenuItem* showDebugLogFolderMenuItem;

    std::unique_ptr<Menu> panContextMenu_;
    MenuItem* activeContextMenu;
    MenuItem* lockedContextMenu;
    MenuItem* transmitContextMenu;
    MenuItem* centerContextMenu;
    MenuItem* removeSliceContextMenu;
    MenuItem* vfoAddContextMenuItem;
    MenuItem* swapVFOsContextMenuItem;
    MenuItem* setVFOBequalsVFOAContextMenuItem;
    MenuItem* setVFOAequalsVFOBContextMenuItem;
    std::array<MenuItem*, kSlicePanels> contextModeSubMenuItems{};  // contextModeASubMenuItem ... D
    MenuItem* globalProfilesContextualMenu;
    MenuItem* transmitProfilesContextualMenu;
    MenuItem* micProfilesContextualMenu;
    MenuItem* tnfAddContextMenuItem;
};

}  // namespace vm
