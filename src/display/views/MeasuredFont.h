#pragma once
// A font and its line height, for the caches of texts measured in it.
#include <QFont>
#include <QFontMetricsF>

namespace vm {

struct MeasuredFont {
    QFont font;
    double height = 0;

    // Takes `other`: true when it differs from the font held (or none was held yet), so that what
    // was measured in the last one is to be forgotten.
    bool take(const QFont& other) {
        if (other == font && height > 0) {
            return false;
        }
        font = other;
        height = QFontMetricsF(other).height();
        return true;
    }
};

}  // namespace vm
