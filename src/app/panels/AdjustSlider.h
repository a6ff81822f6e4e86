#pragma once
// A control that only means something while a switch is on (a level beside its on/off button) is
// offered exactly while the button is on.
class QAbstractButton;
class QWidget;

namespace vm {

void adjustSlider(QWidget& control, const QAbstractButton& button);

}  // namespace vm
