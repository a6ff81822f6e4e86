#pragma once
// The widths of short texts in one font (the spots' call signs on a panadapter), measured once:
// a text measured for the last paint or this one is not measured again, and the texts a paint
// did not ask for are forgotten when it ends.
#include "display/views/MeasuredFont.h"

#include <QFont>

#include <string>
#include <unordered_map>

namespace vm {

class TextWidths {
public:
    // Another font forgets the widths measured in the last.
    void setFont(const QFont& font);
    // The font's line height.
    double height() const { return font_.height; }
    // The advance of `text` (UTF-8) in the font.
    double width(const std::string& text);
    // Ends a paint: the widths it did not ask for are forgotten.
    void endPass();
    // How many texts were measured.
    int measured() const { return measured_; }

private:
    struct Entry {
        double width = 0;
        bool used = false;  // by the paint under way
    };

    MeasuredFont font_;
    std::unordered_map<std::string, Entry> widths_;
    int measured_ = 0;
};

}  // namespace vm
