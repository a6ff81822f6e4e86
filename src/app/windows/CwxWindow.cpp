/*
 * Builds the CWX window: a send row with the text to key, the Live switch and Send and Cancel
 * buttons, then a group of numbered macro buttons each beside its text field, then the speed,
 * delay and side-tone fields. Every widget gets an object name, numbered from 1 for the macros.
 * The keyer text uses a larger monospace font.
 */
#include "app/windows/CwxWindow.h"

#include "platform/ui/CloseKeys.h"

namespace vm {

using namespace kit;

CwxWindow::CwxWindow(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("cwxWindow"));
    setWindowTitle(QStringLiteral("CWX"));
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    cwxTextEditField = textField(central, QStringLiteral("cwxTextEditField"));
    // The style hint and family both ask for fixed-width glyphs; the size is scaled by 1.2 from
    // the field's own font.
    QFont mono = cwxTextEditField->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setPointSizeF(mono.pointSizeF() * 1.2);
    cwxTextEditField->setFont(mono);
    cwxLiveCheckBox = checkBox(central, QStringLiteral("cwxLiveCheckBox"), QStringLiteral("Live"));
    sendButton = button(central, QStringLiteral("cwxSendButton"), QStringLiteral("Send"));
    cancelButton = button(central, QStringLiteral("cwxCancelButton"), QStringLiteral("Cancel"));
    row(grid, QStringLiteral("Send"),
        {cwxTextEditField, cwxLiveCheckBox, sendButton, cancelButton});
    // The macro group goes on the grid's next free row, below the send row.
    auto* macros = group(grid, grid->rowCount(), 0, QStringLiteral("Macros"), 1, 3);
    // The count comes from macroFields, which macroButtons must match in size.
    for (std::size_t i = 0; i < macroFields.size(); ++i) {
        // Names and titles count from 1, so index 0 becomes cwxTextMacro1EditField and F1.
        macroFields[i] = textField(central, QStringLiteral("cwxTextMacro%1EditField").arg(i + 1));
        macroFields[i]->setMinimumWidth(220);
        macroButtons[i] = button(central, QStringLiteral("cwxMacro%1Button").arg(i + 1),
                                 QStringLiteral("F%1").arg(i + 1));
        // Fills down three rows, then moves two columns right: index 4 goes to row 1, with F5 in
        // column 2 and its field in column 3.
        macros->addWidget(macroButtons[i], int(i % 3), int(i / 3) * 2);
        macros->addWidget(macroFields[i], int(i % 3), int(i / 3) * 2 + 1);
    }
    cwxTextSpeedEditField = textField(central, QStringLiteral("cwxTextSpeedEditField"));
    cwxTextDelayEditField = textField(central, QStringLiteral("cwxTextDelayEditField"));
    cwxSideToneCharTexField = textField(central, QStringLiteral("cwxSideToneCharTexField"), true);
    for (TextField* field : {cwxTextSpeedEditField, cwxTextDelayEditField}) {
        // Speed and delay hold short numbers, so their width is capped at 70 pixels.
        field->setMaximumWidth(70);
    }
    row(grid, QStringLiteral("Speed WPM"), {cwxTextSpeedEditField});
    row(grid, QStringLiteral("Delay ms"), {cwxTextDelayEditField});
    row(grid, QStringLiteral("Side tone"), {cwxSideToneCharTexField});
    // Column 1 takes the spare width when the window is widened.
    grid->setColumnStretch(1, 1);
    setCentralWidget(central);
    // Escape stays with the keyer's text and buttons.
    closeOnKeys(*this, EscapeCloses::no);
    // Only the starting size; the operator may resize.
    resize(640, 260);
}

}  // namespace vm
