#pragma once
// What the panadapter windows' room asks of the shell as windows are made and pans come and go.
// Main thread.
#include <QRect>

#include <vector>

namespace vm {

class PanadapterController;

class PanadapterWindowsHost {
public:
    virtual ~PanadapterWindowsHost() = default;

    // Panadapter `pan` (1 to 3) was made after start-up: the shell gives it what every window
    // has (the panadapter menu, the windows' appearance, the window handling's duties).
    virtual void panadapterMade(int pan, PanadapterController& made) = 0;
    // A pan was shown in a window or left it (`removed`): the titles that name the pans follow.
    virtual void pansChanged(bool removed) = 0;
    // What else an added window leaves in sight, with the main window's controls, where the
    // screen has room: the heads-up display's frame on the screen, while it is shown.
    virtual std::vector<QRect> keptInSight() const = 0;

protected:
    PanadapterWindowsHost() = default;
};

}  // namespace vm
