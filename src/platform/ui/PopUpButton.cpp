/*
 * A combo box with lookups and selection by title. The user's choice, which Qt reports as
 * activated, sends the action, while setCurrentIndex from code does not. Fitting to contents is
 * held back until the first Polish event unless the button is already polished, or the caller asks
 * for it at once.
 */
#include "platform/ui/PopUpButton.h"

#include "platform/core/Log.h"

#include <QEvent>

namespace vm {

PopUpButton::PopUpButton(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, &PopUpButton::sendAction);
}

std::string PopUpButton::title() const { return currentText().toStdString(); }

int PopUpButton::indexOfItemWithTitle(const std::string& title) const {
    // The match is exact and case-sensitive; "FM" does not find "fm".
    return findText(QString::fromStdString(title), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void PopUpButton::selectItemAtIndex(int index) {
    // Any index out of range becomes -1, which clears the selection.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void PopUpButton::safeSelectItemAtIndex(long index) {
    if (index >= 0 && index < count()) {
        setCurrentIndex(int(index));
        return;
    }
    log("safeSelectItemAtIndex:{} is out of range items:{} in popup:[{}]", index, count(), title());
}

void PopUpButton::fitToContents() {
    fitsContents_ = true;
    // A button already polished gets no further Polish event, so its policy is set here.
    if (testAttribute(Qt::WA_WState_Polished)) {
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
}

void PopUpButton::fitToContentsNow() {
    fitsContents_ = true;
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

bool PopUpButton::event(QEvent* event) {
    // The policy is set only while it is not yet AdjustToContents, so later polishes change
    // nothing.
    if (event->type() == QEvent::Polish && fitsContents_ &&
        sizeAdjustPolicy() != QComboBox::AdjustToContents) {
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    return QComboBox::event(event);
}

void PopUpButton::showPopup() {
    // Emitted before the list is built on screen, so handlers can still change the items.
    emit willPopUp();
    QComboBox::showPopup();
}

}  // namespace vm

#include "moc_PopUpButton.cpp"
