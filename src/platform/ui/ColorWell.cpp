/*
 * A push button that shows a colour as a swatch and opens a colour dialog, with an alpha channel,
 * when clicked. A colour chosen in the dialog is kept and sends the well's action. A colour set
 * from code only repaints. The colour can be read from the standard defaults under a key, falling
 * back to a given default, and written back through the plist conversion.
 */
#include "platform/ui/ColorWell.h"

#include "platform/core/Defaults.h"
#include "platform/ui/Colors.h"

#include <QColorDialog>
#include <QPainter>

namespace vm {

namespace {

constexpr int kCheckSize = 5;  // the side of a square of the checkerboard

}  // namespace

ColorWell::ColorWell(QWidget* parent) : QPushButton(parent) {
    setMinimumSize(44, 24);
    connect(this, &QPushButton::clicked, this, &ColorWell::openDialog);
}

void ColorWell::setColor(const QColor& color) {
    color_ = color;
    update();
}

// The stored colour comes first and defaultColor second. With neither, the well keeps the colour
// it has and nullopt is returned.
std::optional<QColor> ColorWell::setColorWithPrefKey(const std::string& key,
                                                     const std::optional<QColor>& defaultColor) {
    std::optional<QColor> color;
    if (!key.empty()) {
        if (auto stored = Defaults::standard().object(key)) {
            color = colors::fromPlist(*stored);
        }
    }
    if (!color) {
        color = defaultColor;
    }
    if (color) {
        setColor(*color);
    }
    return color;
}

// With an empty key nothing is written, but the current colour is still returned.
QColor ColorWell::saveColorWithKey(const std::string& key) {
    if (!key.empty()) {
        Defaults::standard().set(key, colors::toPlist(color_));
    }
    return color_;
}

// A colour that is partly or wholly transparent is drawn over a checkerboard, so that the well
// shows how see-through it is rather than an empty box.
void ColorWell::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    // The swatch is inset 6 pixels on every side: at the minimum size of 44x24 it is 32x12.
    const QRect swatch = rect().adjusted(6, 6, -6, -6);
    if (color_.alpha() < 255) {
        painter.fillRect(swatch, Qt::white);
        painter.save();
        painter.setClipRect(swatch);
        for (int y = swatch.top(); y <= swatch.bottom(); y += kCheckSize) {
            // Odd rows start one square further right and every row steps two squares, so the grey
            // squares alternate with white. For example, the row at top+5 starts at left+5. The
            // clip cuts the last squares at the swatch's edge.
            for (int x = swatch.left() + ((y - swatch.top()) / kCheckSize % 2) * kCheckSize;
                 x <= swatch.right(); x += 2 * kCheckSize) {
                painter.fillRect(QRect(x, y, kCheckSize, kCheckSize), QColor(204, 204, 204));
            }
        }
        painter.restore();
    }
    // Drawn over the checkerboard, a partly transparent colour blends with it.
    painter.fillRect(swatch, color_);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void ColorWell::openDialog() {
    if (dialog_) {
        dialog_->raise();
        return;
    }
    // A second click while the dialog is open only raises it, so there is never more than one
    // dialog per well.
    dialog_ = new QColorDialog(color_, this);
    dialog_->setOption(QColorDialog::ShowAlphaChannel);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        setColor(chosen);
        sendAction();
    });
    // The dialog deletes itself on close, and clearing the pointer then lets the next click make a
    // new one.
    connect(dialog_, &QObject::destroyed, this, [this] { dialog_ = nullptr; });
    dialog_->open();
}

}  // namespace vm

#include "moc_ColorWell.cpp"
