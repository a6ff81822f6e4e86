/*
 * Connects a QTableView to a TableDataSource through a TableModel built for this view. The view
 * passes selection changes, edit requests, the end of editing and sort changes on to the source.
 * The source is held weakly, so each call locks it first and does nothing if it is gone. The sort
 * descriptors live in sort_, and the first one is shown as the header's sort indicator. Column
 * moves, column resizes and sort changes schedule a layout save through layoutSave_, unless
 * restoring_ is set or no autosave name is given.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/TableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <algorithm>
#include <set>

namespace vm {

namespace {
constexpr std::chrono::milliseconds kLayoutSaveDelay{400};
}

TableView::TableView(QWidget* parent)
    : QTableView(parent),
      model_(new TableModel(*this)),
      layoutSave_(kLayoutSaveDelay, [this] { saveLayout(); }) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setDragDropOverwriteMode(false);
    setDefaultDropAction(Qt::MoveAction);
    verticalHeader()->hide();
    // Every row is one line of text high plus 8 pixels, and the user cannot resize rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header, &QHeaderView::sectionClicked, this, &TableView::headerClicked);
    connect(header, &QHeaderView::sectionMoved, this, &TableView::layoutChanged);
    connect(header, &QHeaderView::sectionResized, this, &TableView::layoutChanged);

    // The selection model exists only after setModel, so this connection must come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auto source = dataSource()) {
            source->selectionDidChange(*this);
        }
    });
}

TableView::~TableView() {
    // A save still waiting for its delay is written now, so a change made just before the view
    // goes away is kept.
    if (layoutSave_.pending()) {
        saveLayout();
    }
}

void TableView::setColumns(std::vector<TableColumn> columns) {
    columns_ = std::move(columns);
    // While restoring_ is set, the sectionResized signals raised by setColumnWidth are not counted
    // as user changes. The stored layout is then applied on top of these widths by restoreLayout.
    restoring_ = true;
    model_->resetColumns();
    QHeaderView* header = horizontalHeader();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Wide enough for the whole title, with room for a sort mark where the column sorts.
        int title = header->sectionSizeHint(int(i));
        // While no indicator is shown, the header's size hint leaves no room for one, so a font
        // height is added for the sort mark.
        if (!columns_[i].sortKey.empty() && !header->isSortIndicatorShown()) {
            title += header->fontMetrics().height();
        }
        setColumnWidth(int(i), std::max(columns_[i].width, title));
    }
    restoring_ = false;
    restoreLayout();
}

std::vector<std::string> TableView::visibleColumnOrder() const {
    std::vector<std::string> order;
    for (int visual = 0; visual < int(columns_.size()); ++visual) {
        // The header maps a visual position to a logical index, and the logical index is the
        // column's place in columns_.
        order.push_back(columns_[std::size_t(horizontalHeader()->logicalIndex(visual))].identifier);
    }
    return order;
}

int TableView::columnWidth(const std::string& identifier) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].identifier == identifier) {
            return horizontalHeader()->sectionSize(int(i));
        }
    }
    // An unknown identifier gives width 0.
    return 0;
}

void TableView::setDataSource(std::weak_ptr<TableDataSource> source) {
    source_ = std::move(source);
    model_->resetColumns();
}

void TableView::reloadData() { model_->reload(); }

int TableView::numberOfRows() const { return model_->rowCount(); }

void TableView::setAllowsMultipleSelection(bool allow) {
    setSelectionMode(allow ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

int TableView::selectedRow() const {
    const QModelIndex current = selectionModel()->currentIndex();
    // The current row wins when it is selected. Otherwise the largest selected row index is
    // returned, since the set sorts the rows.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {})) {
        return current.row();
    }
    const std::vector<int> rows = selectedRowIndexes();
    return rows.empty() ? -1 : rows.back();
}

std::vector<int> TableView::selectedRowIndexes() const {
    std::set<int> rows;
    // selectedIndexes lists every selected cell, so the set keeps each row once.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows.insert(index.row());
    }
    return {rows.begin(), rows.end()};
}

void TableView::selectRowIndexes(const std::vector<int>& rows, bool extend) {
    QItemSelection selection;
    const int last = model_->columnCount() - 1;
    for (int row : rows) {
        // Rows out of range are skipped, and with no columns nothing is selected.
        if (row >= 0 && row < numberOfRows() && last >= 0) {
            selection.select(model_->index(row, 0), model_->index(row, last));
        }
    }
    const auto command = extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(selection, command | QItemSelectionModel::Rows);
    // The current index moves to the last row listed without changing the selection, so
    // selectedRow then returns that row.
    if (!rows.empty() && rows.back() >= 0 && rows.back() < numberOfRows()) {
        selectionModel()->setCurrentIndex(model_->index(rows.back(), 0),
                                          QItemSelectionModel::NoUpdate);
    }
}

void TableView::deselectAll() { selectionModel()->clearSelection(); }

void TableView::scrollRowToVisible(int row) {
    if (row >= 0 && row < numberOfRows() && !columns_.empty()) {
        scrollTo(model_->index(row, 0));
    }
}

void TableView::setSortDescriptors(std::vector<SortDescriptor> descriptors) {
    std::vector<SortDescriptor> old = std::exchange(sort_, std::move(descriptors));
    showSortIndicator();
    // The sort descriptors are part of the saved layout.
    layoutChanged();
    if (auto source = dataSource()) {
        source->sortDescriptorsDidChange(*this, old);
    }
}

void TableView::setRowsMovable(bool movable) {
    movable_ = movable;
    setDragEnabled(movable);
    setAcceptDrops(movable);
    setDropIndicatorShown(movable);
    setDragDropMode(movable ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

bool TableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // This repeats QTableView's own checks, so the source is asked only when an editor would
    // really open. If the source is gone or refuses, no editor opens.
    const bool wouldEdit = index.isValid() && state() != EditingState &&
                           (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                           (model_->flags(index) & Qt::ItemIsEditable);
    if (wouldEdit) {
        auto source = dataSource();
        const TableColumn& column = columns_.at(std::size_t(index.column()));
        if (!source || !source->shouldEdit(*this, column.identifier, index.row())) {
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

void TableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    if (auto source = dataSource()) {
        source->textDidEndEditing(*this);
    }
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Buttons other than the left one keep the default behaviour.
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // An editable cell edits instead of sending the double-click action; otherwise the clicked
    // row is the selected row when the action runs.
    if (index.isValid() && edit(index, DoubleClicked, event)) {
        return;
    }
    // A row that is already selected keeps the whole selection, so a multiple selection survives a
    // double click on one of its rows.
    if (index.isValid() && !selectionModel()->isRowSelected(index.row(), {})) {
        selectRowIndexes({index.row()}, false);
    }
    emit doubleAction(index.isValid() ? index.row() : -1);
}

void TableView::headerClicked(int section) {
    // A click on a column that cannot sort sets the indicator again from sort_, whatever the click
    // did to it.
    if (section < 0 || section >= int(columns_.size()) ||
        columns_[std::size_t(section)].sortKey.empty()) {
        showSortIndicator();
        return;
    }
    const TableColumn& column = columns_[std::size_t(section)];
    std::vector<SortDescriptor> next = sort_;
    // Clicking the primary column flips its direction. Any other sortable column moves to the
    // front with its own default direction, and the rest stay as secondary keys. For example, with
    // [b ascending, a ascending], a click on a column whose sortAscending is false gives [a
    // descending, b ascending].
    if (!next.empty() && next.front().key == column.sortKey) {
        next.front().ascending = !next.front().ascending;
    } else {
        std::erase_if(next, [&](const SortDescriptor& d) { return d.key == column.sortKey; });
        next.insert(next.begin(), SortDescriptor{column.sortKey, column.sortAscending});
    }
    setSortDescriptors(std::move(next));
}

void TableView::showSortIndicator() {
    QHeaderView* header = horizontalHeader();
    // Section -1 stays when no column matches the first descriptor, and the indicator is then
    // hidden.
    int section = -1;
    if (!sort_.empty()) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i].sortKey == sort_.front().key) {
                section = int(i);
                break;
            }
        }
    }
    header->setSortIndicatorShown(section >= 0);
    header->setSortIndicator(section, !sort_.empty() && !sort_.front().ascending
                                          ? Qt::DescendingOrder
                                          : Qt::AscendingOrder);
}

void TableView::layoutChanged() {
    if (!restoring_ && !autosaveName_.empty()) {
        layoutSave_.changed();
    }
}

}  // namespace vm

#include "moc_TableView.cpp"
