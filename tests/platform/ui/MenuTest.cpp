/*
 * Tests menus whose items carry a tag, a checked state, an action, a shortcut and an attached
 * object. A copy of a menu built at run time must keep all of these and then change apart from its
 * source, while still calling the same actions. The tests also check that setting a submenu
 * deletes the one it replaces, that index lookups count separators and give null out of range, and
 * that WindowMenu keeps one entry per window, following its title or its given name, showing it
 * when chosen, and dropping it when the window is destroyed.
 */
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMenu.h"
#include "support/QtEvents.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vm {
namespace {

struct Transverter {
    std::string name;
};

// The slice menu as the controller builds it at run time: one item per slice, tagged with the
// slice's number, the transmit slice checked.
std::unique_ptr<Menu> sliceMenu(std::vector<int>& chosen) {
    // Slices 0, 2 and 3 become items "A", "C" and "D". The action records the tag of whichever
    // item fired, the original or a copy.
    auto menu = std::make_unique<Menu>("transmit");
    for (int slice : {0, 2, 3}) {
        MenuItem* item =
            menu->addItem(std::string(1, char('A' + slice)),
                          [&chosen](MenuItem& sender) { chosen.push_back(sender.tag()); });
        item->setTag(slice);
        item->setState(slice == 2);
    }
    menu->addSeparatorItem();
    // The transverter item has no action, a shortcut and an attached object, and starts disabled.
    MenuItem* xvtr = menu->addItem("2m", {}, QKeySequence("Ctrl+2"));
    xvtr->setRepresentedObject(std::make_shared<Transverter>(Transverter{"2m"}));
    xvtr->setEnabled(false);
    return menu;
}

TEST(Menu, CopyOfARunTimeMenuKeepsTagsStatesAndObjectsAndStandsAlone) {
    std::vector<int> chosen;
    MenuItem holder("Transmit");
    holder.setSubmenu(sliceMenu(chosen));
    Menu& original = *holder.submenu();
    std::unique_ptr<Menu> copy = original.copy();

    // Five items: three slices, the separator and "2m".
    ASSERT_EQ(copy->numberOfItems(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->itemAtIndex(i)->title(), original.itemAtIndex(i)->title());
        EXPECT_EQ(copy->itemAtIndex(i)->tag(), original.itemAtIndex(i)->tag());
        EXPECT_EQ(copy->itemAtIndex(i)->state(), original.itemAtIndex(i)->state());
    }
    EXPECT_TRUE(copy->itemWithTag(2)->state());
    EXPECT_TRUE(copy->itemAtIndex(3)->isSeparator());
    MenuItem* xvtr = copy->itemAtIndex(4);
    // any_cast with the same shared_ptr type gets the attached object back from the copy.
    EXPECT_EQ(std::any_cast<std::shared_ptr<Transverter>>(xvtr->representedObject())->name, "2m");
    EXPECT_EQ(xvtr->shortcut(), QKeySequence("Ctrl+2"));
    EXPECT_FALSE(xvtr->isEnabled());

    // Later changes to one leave the other as it was.
    original.itemWithTag(2)->setState(false);
    original.itemWithTag(3)->setState(true);
    // Retagging the original's slice 0 to 7 leaves the copy still holding tag 0.
    original.itemWithTag(0)->setTag(7);
    EXPECT_TRUE(copy->itemWithTag(2)->state());
    EXPECT_FALSE(copy->itemWithTag(3)->state());
    EXPECT_TRUE(copy->itemWithTag(0));

    // Choosing an item of the copy calls the same action with that item; the click does not
    // change the item's state (the action decides).
    copy->itemWithTag(3)->trigger();
    copy->itemWithTag(2)->trigger();
    EXPECT_EQ(chosen, (std::vector<int>{3, 2}));
    EXPECT_FALSE(copy->itemWithTag(3)->state());
    EXPECT_FALSE(copy->itemWithTag(3)->isChecked());
    EXPECT_TRUE(copy->itemWithTag(2)->isChecked());
}

TEST(Menu, ReplacedSubmenuIsDeletedAndPositionsCountSeparators) {
    std::vector<int> chosen;
    MenuItem holder("Transmit");
    holder.setSubmenu(sliceMenu(chosen));
    QPointer<Menu> first = holder.submenu();
    holder.setSubmenu(sliceMenu(chosen));
    // The replaced submenu is deleted later. Delivering the deferred-delete events now lets the
    // QPointer see it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(holder.menu(), holder.submenu());

    Menu& menu = *holder.submenu();
    // The separator takes index 3, so "2m" is at 4 and 5 is past the end.
    EXPECT_EQ(menu.itemAtIndex(4)->title(), "2m");
    EXPECT_EQ(menu.itemAtIndex(5), nullptr);
    EXPECT_EQ(menu.itemAtIndex(-1), nullptr);
    EXPECT_EQ(menu.itemWithTag(9), nullptr);
    menu.removeAllItems();
    EXPECT_EQ(menu.numberOfItems(), 0);
}

TEST(WindowMenu, OneEntryPerWindowThatBringsItToTheFront) {
    WindowMenu menu;
    auto prefs = std::make_unique<Window>();
    Window other;
    // Adding the same window twice keeps a single entry.
    menu.addWindowsItem(*prefs, "Preferences");
    menu.addWindowsItem(other, "CWX");
    menu.addWindowsItem(*prefs, "Preferences");
    ASSERT_EQ(menu.numberOfItems(), 2);
    EXPECT_EQ(menu.itemForWindow(*prefs)->title(), "Preferences");

    // Choosing the entry shows the window and makes it the active one.
    menu.itemForWindow(*prefs)->trigger();
    EXPECT_TRUE(prefs->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(prefs.get(), test::kQtWaitMs));

    // Destroying the window removes its entry and leaves only "CWX".
    prefs.reset();
    EXPECT_EQ(menu.numberOfItems(), 1);
    EXPECT_EQ(menu.itemAtIndex(0)->title(), "CWX");
}

// A window nobody named is listed under its own title while it is open; a named one under its
// name; a closed one not at all.
TEST(WindowMenu, EveryOpenWindowIsListedAndAClosedOneIsNot) {
    WindowMenu menu;
    Window named;
    menu.addWindowsItem(named, "CWX");
    QWidget other;
    other.setWindowTitle(QStringLiteral("DoroLink Network Test"));
    Window never;
    never.setWindowTitle(QStringLiteral("Never shown"));
    named.show();
    other.show();
    // Lists every shown window, a plain QWidget too, under its title. A window never shown gets no
    // entry.
    menu.listOpenWindows();
    ASSERT_TRUE(menu.itemForWindow(other));
    EXPECT_EQ(menu.itemForWindow(other)->title(), "DoroLink Network Test");
    EXPECT_TRUE(menu.itemForWindow(other)->isVisible());
    EXPECT_TRUE(menu.itemForWindow(named)->isVisible());
    EXPECT_FALSE(menu.itemForWindow(never)) << "never open, never listed";

    other.setWindowTitle(QStringLiteral("Renamed"));
    named.setWindowTitle(QStringLiteral("Its own title"));
    // The unnamed widget's entry follows its new title. The named window keeps "CWX", and its
    // entry stays but hides while the window is hidden.
    named.hide();
    menu.listOpenWindows();
    EXPECT_EQ(menu.itemForWindow(other)->title(), "Renamed");
    EXPECT_EQ(menu.itemForWindow(named)->title(), "CWX") << "a named window keeps its name";
    EXPECT_FALSE(menu.itemForWindow(named)->isVisible());

    // Choosing the hidden window's entry shows it again.
    menu.itemForWindow(named)->trigger();
    EXPECT_TRUE(named.isVisible());
}

}  // namespace
}  // namespace vm
