#pragma once
// The keys that close a secondary window, as in the preferences: Ctrl+W, and Escape where Escape
// means nothing else in the window. Both also where no window manager gives it a close button.
class QWidget;

namespace vm {

enum class EscapeCloses { yes, no };

void closeOnKeys(QWidget& window, EscapeCloses escape = EscapeCloses::yes);

}  // namespace vm
