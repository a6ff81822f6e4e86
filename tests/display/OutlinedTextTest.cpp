// The outlined readout's picture: made once for a text, font and pixel ratio, and drawn from it
// wherever the readout stands.
#include "display/views/LightFont.h"
#include "display/views/OutlinedText.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vm {
namespace {

// A 200×60 canvas in logical pixels, so ratio 2 gives 400×120 real pixels. The dark fill lets
// white letters and a dark outline both be counted.
QImage canvas(double ratio) {
    QImage image(QSize(200, 60) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0, 36, 54));
    return image;
}

TEST(OutlinedText, ThePictureIsMadeOnlyWhenTheTextFontOrRatioChanges) {
    QFont font = lightFont(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
    OutlinedText readout;
    QImage first = canvas(1);
    QImage moved = canvas(1);
    {
        QPainter painter(&first);
        // The first draw makes the picture. The second draw, with the same text, font and ratio,
        // only places it again.
        readout.draw(painter, QPointF(20, 30), font, QStringLiteral("14.150.00"));
    }
    {
        QPainter painter(&moved);
        readout.draw(painter, QPointF(57, 41), font, QStringLiteral("14.150.00"));
    }
    EXPECT_EQ(readout.pictures(), 1);
    // The regions are offset by (37, 11), the same shift as between the two draw points, from
    // (20,30) to (57,41).
    EXPECT_EQ(first.copy(10, 10, 100, 30), moved.copy(47, 21, 100, 30))
        << "the same letters wherever they stand";
    int white = 0;
    int dark = 0;
    for (int y = 10; y < 40; ++y) {
        for (int x = 15; x < 110; ++x) {
            white += qGray(first.pixel(x, y)) > 200 ? 1 : 0;
            dark += qGray(first.pixel(x, y)) < 20 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 20) << "white letters";
    EXPECT_GT(dark, 20) << "in a dark outline";

    QImage sharp = canvas(2);
    {
        QPainter painter(&sharp);
        // Ratio 2 makes the second picture, the changed text a third and the 14-pixel font a
        // fourth. The empty string makes none.
        readout.draw(painter, QPointF(20, 30), font, QStringLiteral("14.150.00"));
        readout.draw(painter, QPointF(20, 30), font, QStringLiteral("14.150.01"));
        font.setPixelSize(14);
        readout.draw(painter, QPointF(20, 30), font, QStringLiteral("14.150.01"));
        readout.draw(painter, QPointF(20, 30), font, QString());
    }
    EXPECT_EQ(readout.pictures(), 4) << "another ratio, text and font; no text draws nothing";
    // Saves the ratio-2 picture under VM_SCREENSHOT_DIR so it can be looked at.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VM_SCREENSHOT_DIR)));
    EXPECT_TRUE(sharp.save(QStringLiteral(VM_SCREENSHOT_DIR "/outlined_readout_ratio_2.png")));
}

}  // namespace
}  // namespace vm
