/*
 * Resolves every menu and item a test needs once, while the struct is being built. Menus come from
 * the menu bar, and items come from the bar or the panadapters' contextual menu. Any name that is
 * missing, or belongs to the wrong class, throws std::runtime_error from the constructor, so a
 * test fails before its first check.
 */
#pragma once
// The main menus' items as a test reaches them: found by their outlet names in the menu bar and
// the panadapters' contextual menu, as the menus keep their members to the rooms that take them.
#include "app/windows/MainMenus.h"
#include "platform/ui/MenuItem.h"

#include <QMenuBar>

#include <array>
#include <stdexcept>
#include <string>

namespace vm::test {

struct MainMenusItems {
    // The initializer list sets bar_ and context_ first, then each field initializer runs in
    // declaration order, and only after all of them does the body fill the per-panel items: for i
    // = 0 the name is contextModeASubMenuItem, for i = 1 contextModeBSubMenuItem.
    MainMenusItems(const QMenuBar& bar, const MainMenus& menus)
        : bar_(&bar), context_(menus.panContextMenu()) {
        for (int i = 0; i < kSlicePanels; ++i) {
            contextModeSubMenuItems[std::size_t(i)] =
                item(std::string("contextMode") + char('A' + i) + "SubMenuItem");
        }
    }

    // The item of that name in the menu bar's menus or the contextual menu.
    MenuItem* item(const std::string& name) const {
        const QString wanted = QString::fromStdString(name);
        // The menu bar is searched before the contextual menu, so a name present in both resolves
        // to the bar's item.
        for (const QObject* within :
             {static_cast<const QObject*>(bar_), static_cast<const QObject*>(context_)}) {
            // A child action that is missing, or that exists but is not a MenuItem, casts to null,
            // and the search moves on instead of stopping.
            if (auto* found = dynamic_cast<MenuItem*>(within->findChild<QAction*>(wanted))) {
                return found;
            }
        }
        throw std::runtime_error("no menu item " + name);
    }
    template <class Kind>
    Kind* menu(const char* name) const {
        // Only the menu bar is searched here. Kind selects the subclass expected, so a menu of
        // another class counts as not found, for example a plain Menu where a WindowMenu is asked
        // for.
        auto* found = dynamic_cast<Kind*>(bar_->findChild<QMenu*>(QString::fromLatin1(name)));
        if (!found) {
            throw std::runtime_error(std::string("no menu ") + name);
        }
        return found;
    }

    // bar_ and context_ must stay declared above every looked-up field, since those initializers
    // call item and menu, which read both pointers.
    const QMenuBar* bar_;
    Menu* context_;
    Menu* applicationMenu = menu<Menu>("applicationMenu");
    MenuItem* preferencesMenuItem = item("preferencesMenuItem");
    MenuItem* checkForUpdatesMenuItem = item("checkForUpdatesMenuItem");
    MenuItem* quitMenuItem = item("quitMenuItem");
    Menu* fileMenu = menu<Menu>("fileMenu");
    MenuItem* saveMenuItem = item("saveMenuItem");
    MenuItem* saveAsMenuItem = item("saveAsMenuItem");
    Menu* radioMenu = menu<Menu>("radioMenu");
    MenuItem* disconnectMenuItem = item("disconnectMenuItem");
    MenuItem* cwxMenuItem = item("cwxMenuItem");
    MenuItem* memoryMenuItem = item("memoryMenuItem");
    MenuItem* tnfMenuItem = item("tnfMenuItem");
    Menu* shortcutsMenu = menu<Menu>("shortcutsMenu");
    MenuItem* vfoAddMenuItem = item("vfoAddMenuItem");
    MenuItem* vfoRemoveMenuItem = item("vfoRemoveMenuItem");
    MenuItem* panafallAddMenuItem = item("panafallAddMenuItem");
    // Entries whose names end in Menu are fetched with item here, so they must exist as MenuItem
    // actions, not as QMenu children.
    MenuItem* centerShortcutsMenu = item("centerShortcutsMenu");
    MenuItem* panafallRemoveMenuItem = item("panafallRemoveMenuItem");
    MenuItem* swapVFOsMenuItem = item("swapVFOsMenuItem");
    MenuItem* setVFOBequalsVFOAMenuItem = item("setVFOBequalsVFOAMenuItem");
    MenuItem* setVFOAequalsVFOBMenuItem = item("setVFOAequalsVFOBMenuItem");
    MenuItem* toggleActiveVFOsMenuItem = item("toggleActiveVFOsMenuItem");
    MenuItem* toggleVFOTransmitMenuItem = item("toggleVFOTransmitMenuItem");
    MenuItem* xvtrShortcutsMenu = item("xvtrShortcutsMenu");
    MenuItem* activeShortcutsMenu = item("activeShortcutsMenu");
    MenuItem* lockedShortcutsMenu = item("lockedShortcutsMenu");
    MenuItem* transmitShortcutsMenu = item("transmitShortcutsMenu");
    Menu* transmitMenu = menu<Menu>("transmitMenu");
    MenuItem* moxMenuItem = item("moxMenuItem");
    MenuItem* voxMenuItem = item("voxMenuItem");
    MenuItem* tuneMenuItem = item("tuneMenuItem");
    Menu* profilesMenu = menu<Menu>("profilesMenu");
    MenuItem* globalProfilesShortcutsMenu = item("globalProfilesShortcutsMenu");
    MenuItem* transmitProfilesShortcutsMenu = item("transmitProfilesShortcutsMenu");
    MenuItem* micProfilesShortcutsMenu = item("micProfilesShortcutsMenu");
    WindowMenu* windowMenu = menu<WindowMenu>("windowMenu");
    Menu* helpMenu = menu<Menu>("helpMenu");
    MenuItem* onlineHelpMenuItem = item("onlineHelpMenuItem");
    MenuItem* websiteMenuItem = item("websiteMenuItem");
    MenuItem* sendDebugLogMenuItem = item("sendDebugLogMenuItem");
    MenuItem* showDebugLogFolderMenuItem = item("showDebugLogFolderMenuItem");
    MenuItem* activeContextMenu = item("activeContextMenu");
    MenuItem* lockedContextMenu = item("lockedContextMenu");
    MenuItem* transmitContextMenu = item("transmitContextMenu");
    MenuItem* centerContextMenu = item("centerContextMenu");
    MenuItem* removeSliceContextMenu = item("removeSliceContextMenu");
    MenuItem* vfoAddContextMenuItem = item("vfoAddContextMenuItem");
    MenuItem* swapVFOsContextMenuItem = item("swapVFOsContextMenuItem");
    MenuItem* setVFOBequalsVFOAContextMenuItem = item("setVFOBequalsVFOAContextMenuItem");
    MenuItem* setVFOAequalsVFOBContextMenuItem = item("setVFOAequalsVFOBContextMenuItem");
    MenuItem* globalProfilesContextualMenu = item("globalProfilesContextualMenu");
    MenuItem* transmitProfilesContextualMenu = item("transmitProfilesContextualMenu");
    MenuItem* micProfilesContextualMenu = item("micProfilesContextualMenu");
    MenuItem* tnfAddContextMenuItem = item("tnfAddContextMenuItem");
    // Exposes under its own name the same menu that item searches.
    Menu* panContextMenu = context_;
    // Holds one entry per slice panel, filled by the constructor body after every other field.
    std::array<MenuItem*, kSlicePanels> contextModeSubMenuItems{};
};

}  // namespace vm::test
