/*
 * Helpers the windows use to build their controls: each creates a widget, gives it an object name
 * and the usual settings, and returns it. The layout helpers append captioned rows to grids and
 * group boxes, and levelRow pairs a slider with a value field. entryField attaches a number
 * formatter. Two small classes make a box follow its controls' visibility and make a scroll area
 * take its content only when styled.
 */
#include "app/windows/WidgetKit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vm::kit {

QString outletName(const char* pattern, char letter) {
    // Every "%c" is replaced, so outletName("slice%cPanel", 'B') gives "sliceBPanel".
    return QString::fromLatin1(pattern).replace(QStringLiteral("%c"), QString(QChar(letter)));
}

QString outletName(const char* pattern, const QString& suffix) {
    return QString::fromLatin1(pattern).replace(QStringLiteral("%s"), suffix);
}

namespace {

template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Hides a box whenever every watched control is hidden and shows it when any is shown. It is a
// child of the box, so it is deleted with it.
class VisibilityFollower : public QObject {
public:
    VisibilityFollower(QWidget* box, std::vector<QWidget*> controls)
        : QObject(box), box_(box), controls_(std::move(controls)) {
        for (QWidget* control : controls_) {
            control->installEventFilter(this);
        }
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // These events come on an explicit show() or hide() of a control, not when an ancestor
        // hides it; isHidden() in follow() tracks the same explicit state.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            follow();
        }
        return false;
    }

private:
    void follow() {
        // With no controls, all_of is true, so the box stays hidden.
        box_->setHidden(std::all_of(controls_.begin(), controls_.end(),
                                    [](const QWidget* control) { return control->isHidden(); }));
    }

    QWidget* box_;
    std::vector<QWidget*> controls_;
};

}  // namespace

Slider* slider(QWidget* parent, const QString& name, double minimum, double maximum,
               Qt::Orientation orientation) {
    auto* control = named(new Slider(orientation, parent), name);
    control->setMinValue(minimum);
    control->setMaxValue(maximum);
    if (orientation == Qt::Horizontal) {
        control->setMinimumWidth(110);
    }
    return control;
}

CheckBox* checkBox(QWidget* parent, const QString& name, const QString& title) {
    return named(new CheckBox(title, parent), name);
}

PopUpButton* popUp(QWidget* parent, const QString& name, const QStringList& items) {
    auto* control = named(new PopUpButton(parent), name);
    control->addItems(items);
    // Sized to its items once now; fitPopUpsNow later refits every popup in a bar whose
    // fitsContents is set.
    control->fitToContents();
    return control;
}

void fitPopUpsNow(QWidget& bar) {
    for (PopUpButton* popup : bar.findChildren<PopUpButton*>()) {
        if (popup->fitsContents()) {
            popup->fitToContentsNow();
        }
    }
}

TextField* textField(QWidget* parent, const QString& name, bool value) {
    auto* field = named(new TextField(parent), name);
    if (value) {
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setFocusPolicy(Qt::NoFocus);
        // Room for "-10000" in the field's own font.
        field->setFixedWidth(
            QFontMetrics(field->font()).horizontalAdvance(QStringLiteral("-100000")) + 12);
    }
    return field;
}

namespace {

// A plain decimal number, blanks around it allowed: "-125", "0.2", "+3.5".
std::optional<double> plainNumber(const std::string& text) {
    // Only spaces are trimmed, so a tab or newline makes the text fail to parse.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const auto last = text.find_last_not_of(' ');
    // from_chars rejects a leading '+', so one is skipped: " +3.5 " parses as 3.5. A lone "+"
    // leaves an empty range and fails.
    const char* begin = text.data() + first + (text[first] == '+' ? 1 : 0);
    const char* end = text.data() + last + 1;
    double value = 0;
    // Fixed format rejects exponents, so "1e5" stops at 'e'; the stop != end test turns any
    // leftover character into a failure.
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

TextField* entryField(QWidget* parent, const QString& name, int decimals) {
    TextField* field = textField(parent, name, true);
    field->setReadOnly(false);
    field->setFocusPolicy(Qt::StrongFocus);
    field->setFormatter(NumberFormatter{[decimals](double value) -> std::optional<std::string> {
                                            if (!std::isfinite(value)) {
                                                return std::nullopt;
                                            }
                                            // With decimals 2, 3.14159 shows as "3.14"; infinities
                                            // and NaN give no text.
                                            return fmt::format("{:.{}f}", value, decimals);
                                        },
                                        plainNumber,
                                        [](const std::string& text) {
                                            // True for text made only of spaces, signs, dots and
                                            // digits, empty text included.
                                            return text.find_first_not_of(" +-.0123456789") ==
                                                   std::string::npos;
                                        }});
    return field;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* control = new QLabel(text, parent);
    if (!name.isEmpty()) {
        control->setObjectName(name);
    }
    return control;
}

Slider* slider(QWidget* parent, const QString& name) {
    auto* control = named(new Slider(Qt::Horizontal, parent), name);
    control->setMinimumWidth(110);
    return control;
}
Stepper* stepper(QWidget* parent, const QString& name, double minimum, double maximum,
                 double increment) {
    auto* control = stepper(parent, name, increment);
    control->setMinValue(minimum);
    control->setMaxValue(maximum);
    return control;
}
Stepper* stepper(QWidget* parent, const QString& name, double increment) {
    auto* control = named(new Stepper(parent), name);
    control->setIncrement(increment);
    return control;
}

LevelIndicator* levelIndicator(QWidget* parent, const QString& name) {
    return named(new LevelIndicator(parent), name);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& title) {
    return named(new QPushButton(title, parent), name);
}

ImageButton* imageButton(QWidget* parent, const QString& name, const QString& title) {
    auto* control = named(new ImageButton(parent), name);
    control->setText(title);
    return control;
}

QGridLayout* group(QGridLayout* into, int row, int column, const QString& title, int rowSpan,
                   int columnSpan) {
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // The box is placed in the outer grid's cell aligned to the top, and the layout's widget takes
    // ownership of it. The inner grid is returned so callers can add rows to the box.
    into->addWidget(box, row, column, rowSpan, columnSpan, Qt::AlignTop);
    return grid;
}

void row(QGridLayout* grid, const QString& caption, std::initializer_list<QWidget*> widgets) {
    // Each call appends at rowCount(), so rows appear in call order. The caption, if any, takes
    // column 0 and the widgets fill columns from 1 onward.
    const int at = grid->rowCount();
    if (!caption.isEmpty()) {
        grid->addWidget(new QLabel(caption), at, 0);
    }
    int column = 1;
    for (QWidget* widget : widgets) {
        grid->addWidget(widget, at, column++);
    }
}

void levelRow(QGridLayout* grid, QWidget* parent, const QString& caption, Slider*& slider,
              const QString& sliderName, TextField*& text, const QString& textName,
              QWidget* extra) {
    // The new widgets are written into the caller's member pointers through the reference
    // parameters; extra, when given, becomes a third control on the row.
    slider = kit::slider(parent, sliderName);
    text = textField(parent, textName, true);
    if (extra) {
        row(grid, caption, {slider, text, extra});
    } else {
        row(grid, caption, {slider, text});
    }
}

void showWhileAnyShown(QWidget* box, std::vector<QWidget*> controls) {
    // The follower's parent is box, which owns and deletes it.
    new VisibilityFollower(box, std::move(controls));
}

namespace {

// Taking a widget makes a scroll area ask for the widget's size, which lays out and styles every
// control in it at once. The content waits in the viewport, unstyled, and is taken when the area
// itself is styled: before it is first shown or drawn, never at start for a window that stays
// hidden.
class ScrollingWhenStyled : public QScrollArea {
public:
    explicit ScrollingWhenStyled(QWidget* content) : content_(content) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // Parenting the content to the viewport gives it an owner before setWidget runs, without
        // making the scroll area measure it.
        content->setParent(viewport());
    }

protected:
    bool event(QEvent* event) override {
        // The content is taken once, on the area's own polish. Afterwards widget() is set, so
        // later polishes skip this, and a null QPointer covers content deleted before then.
        if (event->type() == QEvent::Polish && content_ && !widget()) {
            setWidget(content_);
        }
        return QScrollArea::event(event);
    }

private:
    QPointer<QWidget> content_;
};

}  // namespace

QWidget* scrolling(QWidget* content) { return new ScrollingWhenStyled(content); }

}  // namespace vm::kit
