#pragma once
// A top-level window of the application, over QMainWindow, with what the controller needs of the
// platform's windows:
// - a frame autosave name: the frame (position and size of the content, in device-independent
//   pixels) is written to the defaults shortly after each move or resize and when the window
//   closes, and setting the name restores a stored frame, moved onto a screen when it lies off
//   every screen there is now and fitted into that screen's available area;
// - a place on the screen at every showing (ScreenPlacement): inside the available area of the
//   screen it opens on, in the middle of it when nothing placed it before;
// - the floating level (above the other windows) or the normal one; a change of level keeps a
//   shown window shown where it is, and keeps the keyboard where it was;
// - bringing the window to the front, as the key window or not, with the floating windows still
//   above it;
// - the events the controller listens to: will close, did move, did resize, did become and
//   resign key (active), and occlusion, as the window system reports the window exposed or not;
// - a question asked before the window closes, whose no keeps it open.
#include "platform/core/SaveSoon.h"
#include "platform/ui/ClearPlace.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace vm {

class Window : public QMainWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    void setFrameAutosaveName(std::string name);
    const std::string& frameAutosaveName() const { return autosaveName_; }
    // Writes the frame under the autosave name now; nothing without a name.
    void saveFrame();

    bool isFloating() const;
    // A window does not rise to the floating level while an alert is open.
    void setFloating(bool floating);

    void makeKeyAndOrderFront();
    // Brings the window to the front without the keyboard, with its tool windows above it. A
    // window at the normal level stays below the floating windows (but those it was opened from),
    // which keep their order (the one brought forward last on top), also where no window manager
    // keeps them above the others.
    void orderFront();
    // Places the window among the windows `shown` on the screen over `main`, on the screen of
    // `next` (a window framed as this one will be), hiding none of their headings, its own
    // heading out of `main` and, where it can, none of what `main` keeps in sight and of the
    // views, with room below for `toFollow` more: screens::clearPlace. It opens smaller, down to
    // its smallest size, where that hides less.
    void openAmong(const QWidget& next, const std::vector<screens::ShownWindow>& shown,
                   const screens::MainWindow& main, int toFollow);

    // Asked on each request to close the window (its close button, the window manager, close());
    // false keeps the window open and sends no willClose. None: the window always closes.
    void setShouldClose(std::function<bool()> ask) { shouldClose_ = std::move(ask); }

    // True while the window system reports no part of the window exposed (hidden, minimised or,
    // where the system says so, covered).
    bool isOccluded() const { return !exposed_; }

signals:
    void willClose();
    void didMove();
    void didResize();
    void didBecomeKey();
    void didResignKey();
    void occlusionChanged(bool visible);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The shown floating windows, the frontmost last. Main thread only.
    static std::vector<QPointer<Window>>& floatingOrder();
    void frameChanged();
    void restoreFrame();
    std::string frameKey() const;

    std::string autosaveName_;
    std::function<bool()> shouldClose_;
    // The frame is saved shortly after the window moved or changed size.
    SaveSoon frameSave_;
    bool key_ = false;
    bool exposed_ = false;
    // The platform window watched for exposure; a change of level may give the window a new one.
    QPointer<QWindow> watchedHandle_;
};

}  // namespace vm
