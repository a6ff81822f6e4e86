/*
 * Builds the application's menu bar and the panadapter's context menu. Every item gets an object
 * name; holder items carry an empty sub-menu and start disabled, for another part of the program
 * to fill and enable. The position comments count every item and separator in a menu; the context
 * menu's positions matter because the panadapter views enable items by index, so any insertion
 * moves the items after it. Last, every key equivalent in the bar's menus is made to act in any
 * window.
 */
#include "app/windows/MainMenus.h"

#include "radio/ClientLimits.h"

namespace vm {

namespace {

// Returns the same item, so naming can wrap each addItem call in place.
MenuItem* named(MenuItem* item, const char* name) {
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// An item that holds a sub-menu the controller fills later; off while the sub-menu is empty.
MenuItem* holder(Menu* menu, const std::string& title, const char* name) {
    auto* item = named(menu->addItem(title), name);
    // The sub-menu takes the item's title and is owned by the item through the unique_ptr.
    item->setSubmenu(std::make_unique<Menu>(title));
    item->setEnabled(false);
    return item;
}

// The menu bar belongs to the first window, but its key equivalents act in every window.
void keyEquivalentsEverywhere(const QMenu& menu) {
    // Only the actions directly in this menu are visited; items inside sub-menus keep their own
    // shortcut context.
    for (QAction* action : menu.actions()) {
        if (!action->shortcut().isEmpty()) {
            // Items without a shortcut are left alone.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
}

}  // namespace

MainMenus::MainMenus(QMenuBar* bar) {
    // Each top-level menu is created with the bar as its parent, so the bar owns it.
    applicationMenu = new Menu("velmoraSDR", bar);
    applicationMenu->setObjectName(QStringLiteral("applicationMenu"));
    // Standard key sequences take the platform's own keys for Preferences and Quit.
    preferencesMenuItem =
        named(applicationMenu->addItem("Preferences…", {}, QKeySequence::Preferences),
              "preferencesMenuItem");
    checkForUpdatesMenuItem =
        named(applicationMenu->addItem("Check for Updates…"), "checkForUpdatesMenuItem");
    applicationMenu->addSeparatorItem();
    quitMenuItem =
        named(applicationMenu->addItem("Quit velmoraSDR", {}, QKeySequence::Quit), "quitMenuItem");
    bar->addMenu(applicationMenu);

    fileMenu = new Menu("File", bar);
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    saveMenuItem = named(fileMenu->addItem("Save", {}, QKeySequence::Save), "saveMenuItem");
    // Save As has no standard sequence of its own, so its keys are given explicitly.
    saveAsMenuItem =
        named(fileMenu->addItem("Save As…", {}, QKeySequence(QStringLiteral("Ctrl+Shift+S"))),
              "saveAsMenuItem");
    bar->addMenu(fileMenu);

    radioMenu = new Menu("Radio", bar);
    radioMenu->setObjectName(QStringLiteral("radioMenu"));
    disconnectMenuItem = named(radioMenu->addItem("Disconnect"), "disconnectMenuItem");
    radioMenu->addSeparatorItem();
    cwxMenuItem =
        named(radioMenu->addItem("CWX…", {}, QKeySequence(QStringLiteral("Ctrl+Shift+K"))),
              "cwxMenuItem");
    memoryMenuItem =
        named(radioMenu->addItem("Memories…", {}, QKeySequence(QStringLiteral("Ctrl+Shift+M"))),
              "memoryMenuItem");
    tnfMenuItem =
        named(radioMenu->addItem("TNF…", {}, QKeySequence(QStringLiteral("Ctrl+Shift+N"))),
              "tnfMenuItem");
    bar->addMenu(radioMenu);

    shortcutsMenu = new Menu("Slices", bar);
    shortcutsMenu->setObjectName(QStringLiteral("shortcutsMenu"));
    // The trailing numbers count the items and separators before each item; a holder counts as one
    // item.
    vfoAddMenuItem = named(shortcutsMenu->addItem("Add Slice"), "vfoAddMenuItem");   // 0
    vfoRemoveMenuItem = holder(shortcutsMenu, "Remove Slice", "vfoRemoveMenuItem");  // 1
    shortcutsMenu->addSeparatorItem();                                               // 2
    panafallAddMenuItem =
        named(shortcutsMenu->addItem("Add Panadapter"), "panafallAddMenuItem");  // 3
    centerShortcutsMenu =
        holder(shortcutsMenu, "Center Panadapter over", "centerShortcutsMenu");  // 4
    panafallRemoveMenuItem =
        named(shortcutsMenu->addItem("Remove Panadapter"), "panafallRemoveMenuItem");
    swapVFOsMenuItem =
        named(shortcutsMenu->addItem("Swap Slices A and B"), "swapVFOsMenuItem");  // 6
    setVFOBequalsVFOAMenuItem =
        named(shortcutsMenu->addItem("Copy Slice A to B"), "setVFOBequalsVFOAMenuItem");  // 7
    setVFOAequalsVFOBMenuItem =
        named(shortcutsMenu->addItem("Copy Slice B to A"), "setVFOAequalsVFOBMenuItem");  // 8
    toggleActiveVFOsMenuItem =
        named(shortcutsMenu->addItem("Toggle Active Slice A/B"), "toggleActiveVFOsMenuItem");  // 9
    toggleVFOTransmitMenuItem = named(shortcutsMenu->addItem("Toggle Transmit Slice A/B"),
                                      "toggleVFOTransmitMenuItem");                            // 10
    shortcutsMenu->addSeparatorItem();                                                         // 11
    // The holders from here to the end of the menu start off until the controller fills their
    // sub-menus.
    xvtrShortcutsMenu = holder(shortcutsMenu, "Transverters", "xvtrShortcutsMenu");            // 12
    shortcutsMenu->addSeparatorItem();                                                         // 13
    activeShortcutsMenu = holder(shortcutsMenu, "Active Slice", "activeShortcutsMenu");        // 14
    lockedShortcutsMenu = holder(shortcutsMenu, "Lock Slice", "lockedShortcutsMenu");          // 15
    transmitShortcutsMenu = holder(shortcutsMenu, "Transmit Slice", "transmitShortcutsMenu");  // 16
    bar->addMenu(shortcutsMenu);

    transmitMenu = new Menu("Transmit", bar);
    transmitMenu->setObjectName(QStringLiteral("transmitMenu"));
    moxMenuItem = named(transmitMenu->addItem("MOX"), "moxMenuItem");
    voxMenuItem = named(transmitMenu->addItem("VOX"), "voxMenuItem");
    tuneMenuItem = named(transmitMenu->addItem("Tune"), "tuneMenuItem");
    bar->addMenu(transmitMenu);

    profilesMenu = new Menu("Profiles", bar);
    profilesMenu->setObjectName(QStringLiteral("profilesMenu"));
    // The three profile holders appear again, in the same order, at positions 9 to 11 of the
    // context menu.
    globalProfilesShortcutsMenu =
        holder(profilesMenu, "Global Profiles", "globalProfilesShortcutsMenu");
    transmitProfilesShortcutsMenu =
        holder(profilesMenu, "Transmit Profiles", "transmitProfilesShortcutsMenu");
    micProfilesShortcutsMenu =
        holder(profilesMenu, "Microphone Profiles", "micProfilesShortcutsMenu");
    bar->addMenu(profilesMenu);

    // The window menu is its own class; its title is set after it is made.
    windowMenu = new WindowMenu(bar);
    windowMenu->setObjectName(QStringLiteral("windowMenu"));
    windowMenu->setTitle(QStringLiteral("Window"));
    bar->addMenu(windowMenu);

    helpMenu = new Menu("Help", bar);
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    onlineHelpMenuItem = named(helpMenu->addItem("velmoraSDR Help", {}, QKeySequence::HelpContents),
                               "onlineHelpMenuItem");
    websiteMenuItem = named(helpMenu->addItem("velmoraSDR Website"), "websiteMenuItem");
    helpMenu->addSeparatorItem();
    sendDebugLogMenuItem = named(helpMenu->addItem("Send Problem Report…"), "sendDebugLogMenuItem");
    showDebugLogFolderMenuItem =
        named(helpMenu->addItem("Show Debug Log Folder"), "showDebugLogFolderMenuItem");
    bar->addMenu(helpMenu);

    // The panadapter views enable the items by position: 4 to 7 with slices A to D, 13 with a
    // band under the heads-up display, 15 to 17 with slices A and B, 19 with a slice to spare.
    panContextMenu_ = std::make_unique<Menu>("Panadapter");
    Menu* context = panContextMenu_.get();
    context->setObjectName(QStringLiteral("panContextMenu"));
    // Positions 0 to 2 repeat the Slices menu's Active, Lock and Transmit holders.
    activeContextMenu = holder(context, "Active Slice", "activeContextMenu");        // 0
    lockedContextMenu = holder(context, "Lock Slice", "lockedContextMenu");          // 1
    transmitContextMenu = holder(context, "Transmit Slice", "transmitContextMenu");  // 2
    context->addSeparatorItem();                                                     // 3
    static const char* const kModeItems[] = {"contextModeASubMenuItem", "contextModeBSubMenuItem",
                                             "contextModeCSubMenuItem", "contextModeDSubMenuItem"};
    // 'A' + i makes the letters in order: i = 2 gives "Slice C Mode", named
    // contextModeCSubMenuItem.
    for (int i = 0; i < kSlicePanels; ++i) {  // 4 to 7
        contextModeSubMenuItems[i] = named(
            context->addItem("Slice " + std::string(1, char('A' + i)) + " Mode"), kModeItems[i]);
    }
    context->addSeparatorItem();  // 8
    globalProfilesContextualMenu =
        holder(context, "Global Profiles", "globalProfilesContextualMenu");  // 9
    transmitProfilesContextualMenu =
        holder(context, "Transmit Profiles", "transmitProfilesContextualMenu");  // 10
    micProfilesContextualMenu =
        holder(context, "Microphone Profiles", "micProfilesContextualMenu");             // 11
    context->addSeparatorItem();                                                         // 12
    centerContextMenu = holder(context, "Center Panadapter over", "centerContextMenu");  // 13
    context->addSeparatorItem();                                                         // 14
    swapVFOsContextMenuItem =
        named(context->addItem("Swap Slices A and B"), "swapVFOsContextMenuItem");  // 15
    setVFOBequalsVFOAContextMenuItem =
        named(context->addItem("Copy Slice A to B"), "setVFOBequalsVFOAContextMenuItem");  // 16
    setVFOAequalsVFOBContextMenuItem =
        named(context->addItem("Copy Slice B to A"), "setVFOAequalsVFOBContextMenuItem");   // 17
    context->addSeparatorItem();                                                            // 18
    vfoAddContextMenuItem = named(context->addItem("Add Slice"), "vfoAddContextMenuItem");  // 19
    removeSliceContextMenu = holder(context, "Remove Slice", "removeSliceContextMenu");     // 20
    context->addSeparatorItem();                                                            // 21
    // The last item, at position 22.
    tnfAddContextMenuItem = named(context->addItem("Add TNF"), "tnfAddContextMenuItem");    // 22

    // Each top-level entry of the bar is an action whose menu() is the menu added above; actions
    // with no menu are skipped.
    for (QAction* menu : bar->actions()) {
        if (menu->menu()) {
            keyEquivalentsEverywhere(*menu->menu());
        }
    }
}

}  // namespace vm
