/*
 * Caches formatted and measured flag labels, keyed by the fields and the formatter's Hz setting.
 * label() searches linearly and builds and appends an entry on a miss. endPass drops the entries
 * not asked for since the previous pass and clears the rest's marks. setFont empties the cache
 * when take returns true.
 */
#include "display/views/SliceFlagLabels.h"

#include "util/VMMegahertzFormatter.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cstdlib>

namespace vm {

void SliceFlagLabels::setFont(const QFont& font) {
    if (font_.take(font)) {
        entries_.clear();
    }
}

const SliceFlagLabels::Label& SliceFlagLabels::label(const SliceFlagFields& fields,
                                                     const VMMegahertzFormatter& formatter) {
    const bool showHz = formatter.showHz();
    for (Entry& entry : entries_) {
        // showHz is part of the key because the same fields yield different text with and without
        // Hz.
        if (entry.fields == fields && entry.showHz == showHz) {
            entry.used = true;
            return entry.label;
        }
    }
    ++made_;
    Label label;
    label.mhz = fields.frequency ? std::strtod(fields.frequency->c_str(), nullptr) : 0.0;
    label.text = QString::fromStdString(sliceFlagText(fields, label.mhz, formatter));
    const QFontMetricsF metrics(font_.font);
    label.width = metrics.horizontalAdvance(label.text);
    // Only a transmit slice is split, at the first "TX"; markX is the width of the text before it.
    if (const qsizetype at = fields.tx ? label.text.indexOf(QStringLiteral("TX")) : -1; at >= 0) {
        label.beforeMark = label.text.left(at);
        label.mark = label.text.mid(at, 2);
        label.afterMark = label.text.mid(at + 2);
        label.markX = metrics.horizontalAdvance(label.beforeMark);
        label.markWidth = metrics.horizontalAdvance(label.mark);
    }
    // The reference returned points into entries_, which push_back may move, hence valid only
    // until the next call.
    entries_.push_back({fields, showHz, std::move(label), true});
    return entries_.back().label;
}

void SliceFlagLabels::endPass() {
    std::erase_if(entries_, [](const Entry& entry) { return !entry.used; });
    for (Entry& entry : entries_) {
        entry.used = false;
    }
}

}  // namespace vm
