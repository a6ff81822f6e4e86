/*
 * A read-only spin box that shows a double held in value_. The value is changed by the setters, by
 * steps of increment_ from the arrows and keys, and by the wheel. When wraps_ is set, a step past
 * one end jumps to the other end. After each change the text is set again and the geometry
 * updated, because the size hint depends on the widest value.
 */
#include "platform/ui/Stepper.h"

#include <QLineEdit>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <algorithm>

namespace vm {

Stepper::Stepper(QWidget* parent) : QAbstractSpinBox(parent) {
    // The text cannot be typed into; the value changes only through the setters, stepBy and the
    // wheel.
    setReadOnly(true);
    showValue();
}

void Stepper::setDoubleValue(double value) {
    value_.set(value);
    showValue();
}

void Stepper::setMinValue(double value) {
    value_.setMinimum(value);
    showValue();
}

void Stepper::setMaxValue(double value) {
    value_.setMaximum(value);
    showValue();
}

void Stepper::stepBy(int steps) {
    // When wrapping, a step past an end lands on the other end, not on the remainder. In a range
    // of 0 to 10 with increment 3, a step up from 9 gives 0.
    double next = value_.value + steps * increment_;
    if (wraps_) {
        if (next > value_.maximum) {
            next = value_.minimum;
        } else if (next < value_.minimum) {
            next = value_.maximum;
        }
    }
    setDoubleValue(next);
    sendAction();
}

QAbstractSpinBox::StepEnabled Stepper::stepEnabled() const {
    // A wrapping stepper can always step, even at its ends, so both directions stay enabled.
    if (wraps_) {
        return StepUpEnabled | StepDownEnabled;
    }
    StepEnabled enabled = StepNone;
    if (value_.value < value_.maximum) {
        enabled |= StepUpEnabled;
    }
    if (value_.value > value_.minimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

void Stepper::wheelEvent(QWheelEvent* event) {
    // The wheel never wraps here, unlike a circular Slider.
    setDoubleValue(value_.afterWheel(wheelDeltaY(*event), event->inverted(), false));
    event->accept();
    sendAction();
}

void Stepper::showValue() {
    lineEdit()->setText(QString::number(value_.value));
    // The width of the text changes, and sizeHint measures it.
    updateGeometry();
}

QSize Stepper::sizeHint() const {
    // Wide enough for the longest value of the range, so that no value is ever cut off.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    // The current text is measured too, since a value inside the range can be wider than either
    // end. For example, 0.125 is wider than a minimum of 0 or a maximum of 1.
    const int text = std::max({metrics.horizontalAdvance(QString::number(value_.minimum)),
                               metrics.horizontalAdvance(QString::number(value_.maximum)),
                               metrics.horizontalAdvance(lineEdit()->text())});
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // One space's width is added on each side of the text.
    const QSize content(text + 2 * metrics.horizontalAdvance(QLatin1Char(' ')),
                        lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

}  // namespace vm

#include "moc_Stepper.cpp"
