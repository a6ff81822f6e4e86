/*
 * Reruns the stored save a short delay after a preferences tab is chosen or a watched window is
 * shown or hidden. The filter only watches windows and blocks no event.
 */
#include "app/shell/WindowsAndTabsSave.h"

#include "app/windows/PreferencesWindow.h"

#include <QEvent>

namespace vm {

WindowsAndTabsSave::WindowsAndTabsSave(std::function<void()> save, PreferencesWindow& prefs,
                                       const std::array<Window*, 4>& windows)
    : save_(kDelay, std::move(save)) {
    prefs.onTabChosen(*this, [this] { save_.changed(); });
    for (Window* window : windows) {
        window->installEventFilter(this);
    }
}

bool WindowsAndTabsSave::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        save_.changed();
    }
    // The base filter returns false, so each event still goes on to its window.
    return QObject::eventFilter(watched, event);
}

}  // namespace vm
