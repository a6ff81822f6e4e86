/*
 * Keeps one Window-menu entry per top-level window, each linked to its window by a dynamic
 * property. Each time the menu is about to show, it adds entries for visible listable windows not
 * yet listed, shows or hides every entry by its window's visibility, and refreshes the titles of
 * entries that follow their window's title. An entry named through addWindowsItem keeps its name,
 * and one marked through keepListed stays shown while its window is hidden. Choosing an entry
 * restores and activates its window, and destroying the window removes and deletes the entry.
 */
#include "platform/ui/WindowMenu.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace vm {

namespace {

const char* const kWindowProperty = "vmWindow";
// Set on the entries of windows nobody named: they read as their window's title.
const char* const kFollowsTitleProperty = "vmFollowsWindowTitle";
// Set on the entries shown while their window is closed.
const char* const kKeptProperty = "vmKeptListed";

// Null for actions with no window property, which the loops skip.
QWidget* windowOf(const QAction* action) {
    return qobject_cast<QWidget*>(action->property(kWindowProperty).value<QObject*>());
}

// A window a person would call one: not a menu, tool tip or splash screen.
bool isListable(const QWidget& widget) {
    switch (widget.windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool: return true;
        default: return false;
    }
}

void bringToFront(QWidget& window) {
    // Un-minimised first; show and raise alone may leave a minimised window iconified.
    if (window.isMinimized()) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

WindowMenu::WindowMenu(QWidget* parent) : Menu("Window", parent) {
    connect(this, &QMenu::aboutToShow, this, &WindowMenu::listOpenWindows);
}

MenuItem* WindowMenu::itemForWindow(const QWidget& window) const {
    for (QAction* action : actions()) {
        if (windowOf(action) == &window) {
            // Null when the linked action is not a MenuItem.
            return dynamic_cast<MenuItem*>(action);
        }
    }
    return nullptr;
}

void WindowMenu::addWindowsItem(QWidget& window, const std::string& title) {
    if (MenuItem* existing = itemForWindow(window)) {
        // An explicit title stops the entry following its window's title.
        existing->setTitle(title);
        existing->setProperty(kFollowsTitleProperty, false);
        return;
    }
    addEntry(window, title, false);
}

void WindowMenu::keepListed(QWidget& window, const std::string& title) {
    addWindowsItem(window, title);
    // Found again here whether addWindowsItem renamed an entry or added a new one.
    MenuItem* item = itemForWindow(window);
    item->setProperty(kKeptProperty, true);
    item->setVisible(true);
}

MenuItem* WindowMenu::addEntry(QWidget& window, const std::string& title, bool followsWindowTitle) {
    // A click after the window is destroyed does nothing.
    QPointer<QWidget> target(&window);
    MenuItem* item = addItem(title, [target](MenuItem&) {
        if (target) {
            bringToFront(*target);
        }
    });
    item->setProperty(kWindowProperty, QVariant::fromValue<QObject*>(&window));
    item->setProperty(kFollowsTitleProperty, followsWindowTitle);
    // A hidden window's entry starts hidden, unless keepListed shows it.
    item->setVisible(window.isVisible());
    // With the item as context, the connection ends if the item goes first.
    connect(&window, &QObject::destroyed, item, [this, item] {
        removeAction(item);
        item->deleteLater();
    });
    return item;
}

void WindowMenu::listOpenWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isListable(*window) && !itemForWindow(*window)) {
            addEntry(*window, window->windowTitle().toStdString(), true);
        }
    }
    for (QAction* action : actions()) {
        QWidget* window = windowOf(action);
        if (!window) {
            continue;
        }
        // Entries of hidden windows are hidden, not removed, so a title set for them survives
        // until the window is shown again.
        action->setVisible(window->isVisible() || action->property(kKeptProperty).toBool());
        if (action->property(kFollowsTitleProperty).toBool()) {
            action->setText(window->windowTitle());
        }
    }
}

}  // namespace vm
