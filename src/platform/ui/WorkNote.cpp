/*
 * Builds and shows, in its constructor alone, a tool window with one label, centred over its
 * owner's frame.
 */
#include "platform/ui/WorkNote.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace vm {

WorkNote::WorkNote(const QString& text, QWidget& owner, const std::optional<QPalette>& appearance)
    : QWidget(&owner, Qt::Tool) {
    setObjectName(QStringLiteral("workNote"));
    setWindowTitle(QApplication::applicationDisplayName());
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (appearance) {
        setPalette(*appearance);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("workNoteText"));
    layout->addWidget(label);
    adjustSize();
    // adjustSize above sets the width and height first; a 200x60 note over a frame centred at
    // (500,400) moves to (400,370).
    const QRect area = owner.frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
    show();
}

}  // namespace vm
