#pragma once
// The menus that name slices and panadapters, as the panels and the radio's controls keep them in
// step: a panel's context mode sub-menu marks its slice's mode, and the slice and panadapter menu
// items follow the slices' flags and the radio's room. The slice menu's room owns the menus and
// implements it; tests implement it in a few lines. Main thread only.
#include <string>

namespace vm {

class SliceMenus {
public:
    virtual ~SliceMenus() = default;

    // Panel 0 to 3's context mode sub-menu marks the mode.
    virtual void showModeMenus(int panel, const std::string& mode) = 0;
    // A slice's lock or transmit flag, or the radio's room for slices changed: the slice menus'
    // marks and enabled items follow.
    virtual void adjustVFOMenu() = 0;
    // The radio's room for panadapters changed: the items that add and remove them follow.
    virtual void adjustPanafallMenu() = 0;
};

}  // namespace vm
