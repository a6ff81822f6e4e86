#pragma once
// One of the four main windows: a panadapter view over its waterfall view, with the pan's display
// controls under them. The first window also carries the operating controls at the top and the
// status line. The views are placed into the two areas when the display classes make them.
#include "platform/ui/Window.h"

#include <QLabel>
#include <QRect>

#include <vector>

namespace vm {

class MainControlsBar;
class PanControls;
class ViewArea;
class ViewSplit;

class PanadapterWindow : public Window {
public:
    PanadapterWindow(int pan, QWidget* parent = nullptr);

    int pan() const { return pan_; }
    // On the screen: the views between the menus and controls and the status line.
    QRect viewsArea() const;
    // The window as another one opening beside it sees it: its frame; its title bar, with the
    // first window's menus and buttons under it, which that one leaves in sight; and its
    // panadapter, which it leaves in sight where it can.
    screens::ShownWindow asShown() const;
    // The first window as the others opening over it see it: its frame, which their title bars
    // stay out of; its title bar, menus, controls and status line, which they leave in sight
    // where they can, with `kept` (other windows over it: the heads-up display); its panadapter.
    screens::MainWindow asMain(std::vector<QRect> kept) const;

    MainControlsBar* controlsBar = nullptr;  // first window only
    ViewArea* panAdapterViewArea;            // panAdapterViewArea, panAdapterViewArea1...
    ViewArea* waterFallViewArea;             // waterFallViewArea, waterFallViewArea1...
    ViewSplit* viewSplit;                    // the two areas, by the waterfall's share
    PanControls* panControls;
    QLabel* frameStatus = nullptr;  // first window only: the connection status line

private:
    int pan_;
};

}  // namespace vm
