/*
 * A line edit with an optional number formatter. The first user edit starts an editing session,
 * and return, editingFinished or losing focus ends it. At the end, formatted text that parses is
 * rewritten from its value; text that does not parse beeps and returns to `shown_`, the last
 * accepted text. The formatter's partial-string check, when present, becomes the line edit's
 * validator.
 */
#include "platform/ui/TextField.h"

#include "platform/core/Scanner.h"
#include "platform/ui/Beep.h"

#include <QValidator>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vm {

// All or nothing: a rejected string is Invalid, so Qt refuses the keystroke; there is no
// Intermediate state.
class TextField::PartialValidator : public QValidator {
public:
    PartialValidator(std::function<bool(const std::string&)> check, QObject* parent)
        : QValidator(parent), check_(std::move(check)) {}

    State validate(QString& input, int&) const override {
        return check_(input.toStdString()) ? Acceptable : Invalid;
    }

private:
    std::function<bool(const std::string&)> check_;
};

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TextField::userEdited);
    connect(this, &QLineEdit::editingFinished, this, &TextField::finishEditing);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        finishEditing();
        emit action();
    });
}

TextField::~TextField() = default;

void TextField::setFormatter(std::optional<NumberFormatter> formatter) {
    formatter_ = std::move(formatter);
    // Detached before the delete so the line edit never holds a deleted validator.
    setValidator(nullptr);
    delete validator_;
    validator_ = nullptr;
    if (formatter_ && formatter_->isPartialStringValid) {
        validator_ = new PartialValidator(formatter_->isPartialStringValid, this);
        setValidator(validator_);
    }
}

// `shown_` is the text a rejected edit goes back to.
void TextField::setStringValue(const std::string& value) {
    shown_ = QString::fromStdString(value);
    setText(shown_);
}

double TextField::doubleValue() const {
    const std::string current = stringValue();
    // With a formatter, text it cannot parse reads as 0.
    if (formatter_) {
        return formatter_->valueForString(current).value_or(0.0);
    }
    Scanner scanner(current);
    scanner.setCharactersToBeSkipped(CharacterSet::whitespaceAndNewline());
    double value = 0.0;
    return scanner.scanDouble(&value) ? value : 0.0;
}

void TextField::setDoubleValue(double value) {
    if (formatter_) {
        setStringValue(formatter_->stringForValue(value).value_or(std::string()));
    } else {
        // Up to 15 significant digits, in fixed or exponent form as 'g' chooses.
        setStringValue(QString::number(value, 'g', 15).toStdString());
    }
}

int TextField::intValue() const {
    const double value = doubleValue();
    if (!std::isfinite(value)) {
        return 0;
    }
    // Clamped, then truncated toward zero: 2.9 gives 2, 3e10 gives INT_MAX; NaN and infinities
    // give 0 above.
    return int(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    finishEditing();  // also when the text came back to what it was, which Qt does not report
}

void TextField::userEdited() {
    // beginEditing is emitted once per session, textDidChange on every edit.
    if (!editing_) {
        editing_ = true;
        emit beginEditing();
    }
    emit textDidChange();
}

void TextField::finishEditing() {
    // Return and focus-out may both end the same session; the second call finds `editing_` false
    // and does nothing.
    if (!editing_) {
        return;
    }
    editing_ = false;
    if (formatter_) {
        if (auto value = formatter_->valueForString(stringValue())) {
            // Goes through setStringValue, so the reformatted text also becomes `shown_`.
            setDoubleValue(*value);
        } else {
            beep();
            setText(shown_);
        }
    } else {
        // Without a formatter, any text is accepted and becomes the revert point.
        shown_ = text();
    }
    emit endEditing();
}

}  // namespace vm

#include "moc_TextField.cpp"
