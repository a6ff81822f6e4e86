#pragma once
// The band buttons of the main controls, in order: one row where there is room for it, two rows
// (the first half over the rest) where there is not, so that the VFO row keeps its controls apart
// down to the main window's smallest width. The grid always asks for the height of two rows, so
// the row it sits in keeps its height whatever the width.
#include <QWidget>

#include <vector>

class QPushButton;

namespace vm {

class BandButtonGrid : public QWidget {
public:
    explicit BandButtonGrid(QWidget* parent = nullptr);

    // Adds a button (made elsewhere, with its own name and title) at the end.
    void add(QPushButton* button);

    QSize sizeHint() const override;         // all in one row
    QSize minimumSizeHint() const override;  // in two rows

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize cell() const;
    QSize gridSize(int columns) const;
    int rowsOf(int columns) const;

    std::vector<QPushButton*> buttons_;
};

}  // namespace vm
