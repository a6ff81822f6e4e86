#pragma once
// The check boxes of the Radio preferences that the operator changes: each stores its state under
// its key at once, so the next start shows it, and passes on what follows from it to the session
// (the mute of all but the active slice, the open radio's log level), each in the stored form its
// declaration gives (prefs/PreferenceKeys.h), which start-up reads back. It answers the
// rooms' questions about two of the boxes: the debug switch, and the windows' appearance that
// the dark windows box chooses (whose change the application's controller applies to its
// windows). Main thread only.
#include "platform/core/DebugSwitch.h"
#include "platform/ui/WindowAppearance.h"

#include <QPointer>

#include <memory>

namespace vm {

class ClientSession;
class RadioPrefsPage;

class PreferenceChoices : public std::enable_shared_from_this<PreferenceChoices>,
                          public DebugSwitch,
                          public WindowAppearance {
public:
    // Connects the page's check boxes, while both live, to the actions below.
    static std::shared_ptr<PreferenceChoices> create(RadioPrefsPage& page,
                                                     std::shared_ptr<const ClientSession> session);

    // The debug box: with a radio open, also its log level (2 on, 1 off).
    void debugChanged(bool on);
    void checkForUpdatesChanged(bool on);
    void autoConnectChanged(bool on);
    void tuneTrvlCheckBoxChanged(bool on);
    void muteAlternateVFOCheckBoxChanged(bool on);
    void hideHudInBackgroundChanged(bool on);

    // The debug box is on (off once the page is gone).
    bool debugEnabled() const override;
    // The light or dark palette that the dark windows box chooses; none once the page is gone.
    std::optional<QPalette> windowAppearance() const override;

private:
    PreferenceChoices(RadioPrefsPage& page, std::shared_ptr<const ClientSession> session);
    void connectPage();

    QPointer<RadioPrefsPage> page_;
    const std::shared_ptr<const ClientSession> session_;
};

}  // namespace vm
