#pragma once
// The Window menu: one entry for every open window of the program. A window added to it is listed
// under the title the caller gives (adding it again only retitles its entry); any other window
// that is open when the menu opens is listed under its own window title. An entry shows only
// while its window is open (an entry kept listed shows while it is closed too), and goes when the
// window is destroyed. Choosing an entry brings its window to the front as the key window, opening
// it again when it was closed.
#include "platform/ui/Menu.h"

namespace vm {

class WindowMenu : public Menu {
public:
    explicit WindowMenu(QWidget* parent = nullptr);

    void addWindowsItem(QWidget& window, const std::string& title);
    MenuItem* itemForWindow(const QWidget& window) const;
    // The window's entry (added as above) shows also while the window is closed.
    void keepListed(QWidget& window, const std::string& title);
    // Brings the entries up to date with the windows open now; the menu does it as it opens.
    void listOpenWindows();

private:
    MenuItem* addEntry(QWidget& window, const std::string& title, bool followsWindowTitle);
};

}  // namespace vm
