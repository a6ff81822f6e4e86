/*
 * Lays out the split entry window: a "Split kHz" text field at least 100 pixels wide on one grid
 * row, and Cancel and OK on an uncaptioned row below, with OK marked as the default button, before
 * closeOnKeys is hooked to the window.
 */
#include "app/windows/SplitWindow.h"

#include "platform/ui/CloseKeys.h"

namespace vm {

using namespace kit;

SplitWindow::SplitWindow(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("splitWindow"));
    setWindowTitle(QStringLiteral("Split"));
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    splitkHzTextField = textField(central, QStringLiteral("splitkHzTextField"));
    splitkHzTextField->setMinimumWidth(100);
    row(grid, QStringLiteral("Split kHz"), {splitkHzTextField});
    cancelButton = button(central, QStringLiteral("splitkHzCancel"), QStringLiteral("Cancel"));
    okButton = button(central, QStringLiteral("splitkHzOK"), QStringLiteral("OK"));
    okButton->setDefault(true);
    row(grid, QString(), {cancelButton, okButton});
    setCentralWidget(central);
    closeOnKeys(*this);
    resize(240, 90);
}

}  // namespace vm
