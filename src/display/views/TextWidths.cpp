/*
 * Caches text widths per string. width() measures a text only the first time it is asked for since
 * the last font change, and endPass() drops the texts no paint asked for.
 */
#include "display/views/TextWidths.h"

#include <QFontMetricsF>
#include <QString>

namespace vm {

void TextWidths::setFont(const QFont& font) {
    // The widths are dropped only when take reports true.
    if (font_.take(font)) {
        widths_.clear();
    }
}

double TextWidths::width(const std::string& text) {
    const auto [it, added] = widths_.try_emplace(text);
    if (added) {
        ++measured_;
        it->second.width =
            QFontMetricsF(font_.font).horizontalAdvance(QString::fromStdString(text));
    }
    it->second.used = true;
    return it->second.width;
}

void TextWidths::endPass() {
    std::erase_if(widths_, [](const auto& entry) { return !entry.second.used; });
    for (auto& entry : widths_) {
        entry.second.used = false;
    }
}

}  // namespace vm
