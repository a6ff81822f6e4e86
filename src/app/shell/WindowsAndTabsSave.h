#pragma once
// The preferences window's chosen tabs and which of the four secondary windows (preferences, CWX,
// memories, TNF) are open, stored shortly after the operator changes them (kDelay after the last
// change of a burst) besides at the quit: an end of any kind loses at most the last two seconds
// of them. Main thread only.
#include "platform/core/SaveSoon.h"

#include <QObject>

#include <array>
#include <chrono>
#include <functional>

namespace vm {

class PreferencesWindow;
class Window;

class WindowsAndTabsSave : public QObject {
public:
    static constexpr std::chrono::seconds kDelay{2};

    // `save` stores the tabs and the windows open; it runs kDelay after the last tab chosen in
    // `prefs` or window of `windows` shown or hidden.
    WindowsAndTabsSave(std::function<void()> save, PreferencesWindow& prefs,
                       const std::array<Window*, 4>& windows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SaveSoon save_;
};

}  // namespace vm
