/*
 * Enables the control exactly while the button is checked, disabled otherwise.
 */
#include "app/panels/AdjustSlider.h"

#include <QAbstractButton>

namespace vm {

void adjustSlider(QWidget& control, const QAbstractButton& button) {
    control.setEnabled(button.isChecked());
}

}  // namespace vm
