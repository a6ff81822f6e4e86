/*
 * Keeps a double value in value_ and shows it as a QSlider knob position from 0 to kPositions. The
 * setters change the double and move the knob through showValue. A knob moved by the user is
 * mapped back to the double in userMoved, which then sends the action. The showing_ flag stops the
 * valueChanged signal raised by showValue from being taken for a user move.
 */
#include "platform/ui/Slider.h"

#include <QWheelEvent>

#include <cmath>

namespace vm {

namespace {
// The knob's positions: the double value is kept apart, so the knob's resolution limits nothing.
constexpr int kPositions = 10000;
}  // namespace

Slider::Slider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setRange(0, kPositions);
    setSingleStep(kPositions / 100);  // the arrow keys move a hundredth, page keys a tenth
    setPageStep(kPositions / 10);
    connect(this, &QSlider::valueChanged, this, &Slider::userMoved);
    showValue();
}

void Slider::setDoubleValue(double value) {
    value_.set(value);
    showValue();
}

void Slider::setMinValue(double value) {
    value_.setMinimum(value);
    showValue();
}

void Slider::setMaxValue(double value) {
    value_.setMaximum(value);
    showValue();
}

// The knob moves evenly in the logarithm of the value, so the value must be above 0 for the
// logarithm to be finite.
void Slider::setLogValue(double value) { setDoubleValue(std::log(value)); }

double Slider::getLogValue() const { return std::exp(value_.value); }

void Slider::wheelEvent(QWheelEvent* event) {
    setDoubleValue(value_.afterWheel(wheelDeltaY(*event), event->inverted(), circular_));
    event->accept();
    sendAction();
}

void Slider::showValue() {
    const double span = value_.maximum - value_.minimum;
    // The position is the value's share of the span, scaled to kPositions and rounded. With
    // minimum 0, maximum 2 and value 0.5 it is 2500. A span of zero or less shows position 0.
    const int position =
        span > 0 ? int(std::lround((value_.value - value_.minimum) / span * kPositions)) : 0;
    showing_ = true;
    setValue(position);
    showing_ = false;
}

void Slider::userMoved(int position) {
    // Without this check, the double would be replaced by its rounded knob position and an action
    // would be sent for a change the user never made.
    if (showing_) {
        return;
    }
    // For example, position 2500 in a range of -1 to 1 gives -0.5.
    value_.value = value_.minimum + (value_.maximum - value_.minimum) * position / kPositions;
    sendAction();
}

}  // namespace vm

#include "moc_Slider.cpp"
