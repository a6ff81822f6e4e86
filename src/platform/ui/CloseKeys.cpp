#include "platform/ui/CloseKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <vector>

namespace vm {

void closeOnKeys(QWidget& window, EscapeCloses escape) {
    std::vector<QKeySequence> keys{QKeySequence(QKeySequence::Close)};
    if (escape == EscapeCloses::yes) {
        keys.emplace_back(Qt::Key_Escape);
    }
    for (const QKeySequence& sequence : keys) {
        // While the window is the active one: a tool window it owns takes its own keys.
        auto* shortcut = new QShortcut(sequence, &window);
        QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    }
}

}  // namespace vm
