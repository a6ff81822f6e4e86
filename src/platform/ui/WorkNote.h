#pragma once
// A note that the program is at work on what the operator asked for, and that it takes a while:
// a small window of its own with the text ("Handing the report to your mail program..."), over
// the middle of the window it belongs to and above it, shown without taking the keyboard from the
// window the operator works in. It goes with the object, or when the operator closes it.
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>

namespace vm {

class WorkNote : public QWidget {
public:
    // Shown at once, over `owner` (which outlives it), in the windows' `appearance`.
    WorkNote(const QString& text, QWidget& owner, const std::optional<QPalette>& appearance);
};

}  // namespace vm
