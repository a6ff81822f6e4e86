#pragma once
// Qt asks every widget it makes to style itself at the event loop's next pass, shown or not. A
// window made at start that stays hidden until asked for (the preferences, a thousand controls)
// would be styled before the program is ready for nothing: the window and every widget in it at
// the time skip that early request, and are styled when the window is first shown or drawn, as
// Qt does for anything it shows. Each widget hears only its one request and is then let go.
#include <QObject>

class QWidget;

namespace vm {

class StyledWhenShown : public QObject {
public:
    // For `window` and every widget in it now; owned by the window.
    static void install(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit StyledWhenShown(QWidget& window);

    QWidget& window_;
};

}  // namespace vm
