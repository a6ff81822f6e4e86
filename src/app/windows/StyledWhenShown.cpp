/*
 * Installs one shared filter on a window and its current children that swallows each widget's
 * first polish request while the window is still unpolished.
 */
#include "app/windows/StyledWhenShown.h"

#include <QEvent>
#include <QWidget>

namespace vm {

StyledWhenShown::StyledWhenShown(QWidget& window) : QObject(&window), window_(window) {}

void StyledWhenShown::install(QWidget& window) {
    auto* filter = new StyledWhenShown(window);
    window.installEventFilter(filter);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        widget->installEventFilter(filter);
    }
}

bool StyledWhenShown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::PolishRequest) {
        return false;
    }
    // Removed first, so this filter acts once per widget.
    watched->removeEventFilter(this);
    // Once the window is styled, everything in it is too.
    return !window_.testAttribute(Qt::WA_WState_Polished);
}

}  // namespace vm
