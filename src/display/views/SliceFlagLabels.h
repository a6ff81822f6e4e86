#pragma once
// The texts of the slices' flags on a panadapter, made once: a flag's text is formatted, split
// at its transmit mark and measured when the fields it shows change, not at every paint (a
// frame's paint changes none of them).
#include "display/views/MeasuredFont.h"
#include "display/views/PanadapterSliceFlags.h"

#include <QFont>
#include <QString>

#include <vector>

namespace vm {

class VMMegahertzFormatter;

class SliceFlagLabels {
public:
    struct Label {
        double mhz = 0;  // the slice's frequency (0 without a number)
        QString text;
        double width = 0;
        // A transmit slice's mark "TX", drawn in red between the text before it and the rest
        // (none for another slice); where it starts from the text's left, and its width.
        QString beforeMark, mark, afterMark;
        double markX = 0;
        double markWidth = 0;
    };

    // The flags' font; another one forgets the labels made in the last.
    void setFont(const QFont& font);
    // The height of a flag: the font's line.
    double height() const { return font_.height; }
    // The label of a slice with these fields, its frequency written by `formatter`: the one made
    // before for the same fields and formatter, else a new one. Valid until the next call.
    const Label& label(const SliceFlagFields& fields, const VMMegahertzFormatter& formatter);
    // Ends a paint: the labels it did not ask for are forgotten.
    void endPass();
    // How many labels were made (formatted and measured).
    int made() const { return made_; }

private:
    struct Entry {
        SliceFlagFields fields;
        bool showHz = false;
        Label label;
        bool used = false;  // by the paint under way
    };

    MeasuredFont font_;
    std::vector<Entry> entries_;
    int made_ = 0;
};

}  // namespace vm
