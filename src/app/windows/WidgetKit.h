#pragma once
// Small builders for the windows: every control is made with its outlet name as objectName (the
// name the controller's code and the tests know it by), and the repeated pieces of a form (a
// labelled slider with its value field, a titled group) are laid out the same way everywhere.
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/LevelIndicator.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <vector>

namespace vm::kit {

// The outlet name of a control of a repeated set: "%c" in the pattern becomes the panel letter,
// "%s" the pan suffix ("", "1", "2", "3").
QString outletName(const char* pattern, char letter);
QString outletName(const char* pattern, const QString& suffix);

Slider* slider(QWidget* parent, const QString& name, double minimum, double maximum,
               Qt::Orientation orientation = Qt::Horizontal);
// A horizontal slider whose range its controller gives it: the range of the setting it sets.
Slider* slider(QWidget* parent, const QString& name);
CheckBox* checkBox(QWidget* parent, const QString& name, const QString& title);
// A pop-up fitted to its items' titles from its first showing on.
PopUpButton* popUp(QWidget* parent, const QString& name, const QStringList& items = {});
// Every fitted pop-up of a bar that is on screen from the start fitted at once, as Qt does it
// while the program starts (its fitting, when it comes later, resizes the button outside its
// layout until the layout's next pass).
void fitPopUpsNow(QWidget& bar);
// A text field; a value field (read-only, right-aligned, narrow) when `value` is true.
TextField* textField(QWidget* parent, const QString& name, bool value = false);
// A value field the operator may type a number into, showing `decimals` decimals: only a sign,
// digits and a point may be typed, and a text that reads as no number beeps and shows the last
// value again when the edit ends.
TextField* entryField(QWidget* parent, const QString& name, int decimals);
QLabel* label(QWidget* parent, const QString& name, const QString& text = {});
Stepper* stepper(QWidget* parent, const QString& name, double minimum, double maximum,
                 double increment);
// A stepper whose range its controller gives it, as above.
Stepper* stepper(QWidget* parent, const QString& name, double increment);
LevelIndicator* levelIndicator(QWidget* parent, const QString& name);
QPushButton* button(QWidget* parent, const QString& name, const QString& title);
ImageButton* imageButton(QWidget* parent, const QString& name, const QString& title = {});

// A group box with a grid in it; rows are added with the functions below.
QGridLayout* group(QGridLayout* into, int row, int column, const QString& title, int rowSpan = 1,
                   int columnSpan = 1);
// One row of a grid: a caption in column 0, then the widgets from column 1 on.
void row(QGridLayout* grid, const QString& caption, std::initializer_list<QWidget*> widgets);
// A labelled slider with its value field, and another control after them when one is given. The
// slider's range is the one its controller gives it (the range of the setting it sets).
void levelRow(QGridLayout* grid, QWidget* parent, const QString& caption, Slider*& slider,
              const QString& sliderName, TextField*& text, const QString& textName,
              QWidget* extra = nullptr);
// Keeps `box` (a captioned box or group) shown exactly while at least one of `controls` in it is
// meant to be shown, so that a box whose controls are all hidden leaves no caption or empty frame
// behind.
void showWhileAnyShown(QWidget* box, std::vector<QWidget*> controls);
// A frameless scroll area holding the content, which scrolls when the area is smaller than the
// content wants. The content is laid out and styled with the area, when first shown or drawn,
// not when made.
QWidget* scrolling(QWidget* content);

}  // namespace vm::kit
