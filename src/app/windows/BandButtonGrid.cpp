/*
 * Lays the band buttons out in equal cells, keeping the grid's height fixed at two rows whatever
 * its width. add reparents a button, appends it and asks the layout to measure again. sizeHint and
 * minimumSizeHint both go through gridSize, which counts the columns' width and at least two rows
 * of height, so the row the grid sits in never changes height. resizeEvent compares the current
 * width with the one-row width, chooses all columns or half of them (rounded up), and places every
 * button row by row with the used rows centred vertically.
 */
#include "app/windows/BandButtonGrid.h"

#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace vm {

namespace {

// Pixels between neighbouring cells, both across and down.
constexpr int kGap = 2;

}  // namespace

BandButtonGrid::BandButtonGrid(QWidget* parent) : QWidget(parent) {
    // A fixed vertical policy pins the height to sizeHint's, which gridSize always makes at least
    // two rows tall.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BandButtonGrid::add(QPushButton* button) {
    // Reparenting makes the grid own and show the button; it is positioned only by resizeEvent.
    button->setParent(this);
    buttons_.push_back(button);
    // Adding a button widens the one-row hint, so the layout must ask for the sizes again.
    updateGeometry();
}

// Room for the widest title ("160") and the button's own margins, as compact as a keypad.
QSize BandButtonGrid::cell() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("160")) + 12, metrics.height() + 8};
}

int BandButtonGrid::rowsOf(int columns) const {
    const int count = int(buttons_.size());
    // Rounds up: 11 buttons in 6 columns gives (11 + 5) / 6 = 2 rows; zero columns gives zero
    // rows, not a division by zero.
    return columns <= 0 ? 0 : (count + columns - 1) / columns;
}

QSize BandButtonGrid::gridSize(int columns) const {
    const QSize one = cell();
    // With 11 buttons in 11 columns rowsOf gives 1, raised to 2 here.
    const int rows = std::max(2, rowsOf(columns));
    return {columns * one.width() + std::max(0, columns - 1) * kGap,
            rows * one.height() + (rows - 1) * kGap};
}

QSize BandButtonGrid::sizeHint() const { return gridSize(int(buttons_.size())); }

// For 11 buttons this is (11 + 1) / 2 = 6 columns, so the first row holds 6 and the second 5.
QSize BandButtonGrid::minimumSizeHint() const { return gridSize((int(buttons_.size()) + 1) / 2); }

void BandButtonGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int count = int(buttons_.size());
    // Any width short of the full one-row width drops to two rows.
    const int columns = width() >= sizeHint().width() ? count : (count + 1) / 2;
    const QSize one = cell();
    const int rows = rowsOf(columns);
    // The rows in use in the middle of the grid's height.
    const int used = rows * one.height() + std::max(0, rows - 1) * kGap;
    // With two rows in use they fill the reserved height, so top is 0 unless the grid has been
    // made taller.
    const int top = std::max(0, (height() - used) / 2);
    for (int i = 0; i < count; ++i) {
        const int column = columns > 0 ? i % columns : 0;
        const int row = columns > 0 ? i / columns : 0;
        buttons_[std::size_t(i)]->setGeometry(column * (one.width() + kGap),
                                              top + row * (one.height() + kGap), one.width(),
                                              one.height());
    }
}

}  // namespace vm
