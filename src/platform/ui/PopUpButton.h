#pragma once
// A pop-up button: a list of titled items, one of them selected (-1: none). Selecting from code
// sends no action; a choice by the user sends `action`. `willPopUp` comes just before the list
// opens, while its items can still be changed.
// A button fitted to its contents grows and shrinks with its items' titles. Qt makes the item list
// behind a combo box as soon as it is told to fit its contents; the button tells it only when it
// is first polished (just before it is first shown or drawn), so the many buttons of windows not
// yet opened cost no lists at start.
#include <QComboBox>

#include <string>

namespace vm {

class PopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit PopUpButton(QWidget* parent = nullptr);

    int numberOfItems() const { return count(); }
    int indexOfSelectedItem() const { return currentIndex(); }
    // The selected item's title; empty when nothing is selected.
    std::string title() const;
    // The index of the first item with exactly this title, or -1.
    int indexOfItemWithTitle(const std::string& title) const;
    // -1, or an index out of range, clears the selection.
    void selectItemAtIndex(int index);
    void selectItemWithTitle(const std::string& title) {
        selectItemAtIndex(indexOfItemWithTitle(title));
    }
    // Selects the first item with this title; without one the selection stays as it is.
    void selectItemWithTitleIfPresent(const std::string& title) {
        if (const int index = indexOfItemWithTitle(title); index >= 0) {
            selectItemAtIndex(index);
        }
    }
    // Selects only an index in range; any other index is logged and the selection kept.
    void safeSelectItemAtIndex(long index);

    // The button's width follows its items' titles from its first showing on.
    void fitToContents();
    // The same at once, for a button on screen from the start: Qt fits it while the program
    // starts, before anything measures the window it is in.
    void fitToContentsNow();
    bool fitsContents() const { return fitsContents_; }

    void sendAction() { emit action(); }
    void showPopup() override;

protected:
    bool event(QEvent* event) override;

signals:
    void action();
    void willPopUp();

private:
    bool fitsContents_ = false;
};

}  // namespace vm
