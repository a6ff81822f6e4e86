#pragma once
// The four panadapter windows and the session's pans in them: the first window is made at once, the
// others when their pan first arrives (or when their settings page is first used); each pan of this
// client goes to the window that shows it already, else to the first that shows none; a pan the
// radio describes without a band is put on 20 m; a pan that leaves lets its window's views go and
// the window keeps its frame. Each pan's display controls, and its settings page, are offered
// while it shows a panafall. It follows the session itself. Main thread.
#include "radio/ClientLimits.h"
#include "session/ClientSession.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class DebugSwitch;
class DisplayController;
class PanadapterController;
class PanadapterPrefsPage;
class PanadapterWindow;
class PanadapterWindowsHost;
class Panafall;

class PanadapterWindows : public std::enable_shared_from_this<PanadapterWindows> {
public:
    using Panadapters = std::array<std::shared_ptr<PanadapterController>, kPanadapters>;

    struct Around {
        std::weak_ptr<const DebugSwitch> debug;
        std::weak_ptr<PanadapterWindowsHost> host;
    };
    // `panadapters` (the rooms', which outlive this) are filled here: the first at once. The
    // display controller outlives the panadapters.
    static std::shared_ptr<PanadapterWindows> create(Panadapters& panadapters,
                                                     std::shared_ptr<const ClientSession> session,
                                                     PanadapterPrefsPage& page,
                                                     DisplayController& display, Around around);
    PanadapterWindows(const PanadapterWindows&) = delete;
    PanadapterWindows& operator=(const PanadapterWindows&) = delete;

    // From now on the windows follow the session's pans, and let them go as it ends.
    void followSession();

    // Panadapter `pan` (0 to 3), made now if it was not yet, as a window made at start-up stands
    // by then: the stored settings of its page, its controls enabled as its pan is shown, and what
    // the shell gives every window.
    PanadapterController& makePanadapter(int pan);
    // The panadapter on screen (its window and views) that shows a panafall of the same stream
    // id, looked for in pan order; none for an empty id or when no pan shows it.
    PanadapterController* showing(const std::shared_ptr<Panafall>& pan) const;
    // Each pan's display controls, and its settings page, offered while it shows a panafall.
    void adjustControls();
    // The stored settings of each pan's page in its panadapter (the widest span and the
    // waterfall's share); a page whose window is not made yet shows its share.
    void restoreSettings();
    // A pan the session no longer lists, or never listed, leaves its window.
    void panRemoved(const std::shared_ptr<Panafall>& pan);

private:
    PanadapterWindows(Panadapters& panadapters, std::shared_ptr<const ClientSession> session,
                      PanadapterPrefsPage& page, DisplayController& display, Around around);
    std::shared_ptr<PanadapterController> newPanadapter(int pan);
    void restore(PanadapterController& panadapter);
    void panAdded(const std::shared_ptr<Panafall>& pan);
    // The session ends: windows 2 to 4 hide (the first holds the radio chooser and tells why the
    // session ended) and every window lets its pan go.
    void sessionClosing();
    void releasePan(const std::shared_ptr<Panafall>& pan);
    // The first action of a pan's settings page while the pan has no panadapter makes the
    // panadapter, which then takes the action.
    void makeOnSettingsUse(int pan);
    // The window a panafall shows in: the one that shows it already, else the first of the four
    // that shows none; none while all four show others.
    std::optional<int> indexFor(const std::shared_ptr<Panafall>& pan) const;
    std::vector<const PanadapterWindow*> shownWindows(const PanadapterController& opening) const;

    Panadapters& panadapters_;
    const std::shared_ptr<const ClientSession> session_;
    PanadapterPrefsPage& page_;
    DisplayController& display_;
    const Around around_;
    SessionSubscription sessionEvents_;
};

}  // namespace vm
