#pragma once
// The pointer's frequency readout of the panadapter and of the waterfall: white letters with a
// dark outline, readable over the dark floor, over a trace or a strong signal's white column
// alike. Shaping the text, building its outline and stroking it antialiased cost far more than
// the readout's few pixels, so the letters are drawn once into a small picture and the picture
// is put where the readout stands, until its text, font or pixel ratio changes.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>

class QPainter;

namespace vm {

// The outline's width on each side of a letter's edge, in pixels: the room a readout's box keeps
// around its text for it.
inline constexpr double kReadoutOutline = 1.5;

class OutlinedText {
public:
    // Draws `text` in `font` with its baseline starting at `baseline` (moved to the nearest
    // device pixel): from the picture while the text, the font and the device's pixel ratio stay
    // the same, otherwise after making the picture again.
    void draw(QPainter& painter, const QPointF& baseline, const QFont& font, const QString& text);
    // How many times the picture was made.
    int pictures() const { return pictures_; }

private:
    void make(const QFont& font, const QString& text, double ratio);

    QString text_;
    QFont font_;
    double ratio_ = 0;
    QImage image_;
    QPointF offset_;  // of the picture's top left from the baseline's start, in pixels
    int pictures_ = 0;
};

}  // namespace vm
