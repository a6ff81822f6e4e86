// The band-stack editor: a band's entries listed, edited in place, dragged into a new order,
// added and deleted in a working list that OK hands back and Cancel drops.
#include "app/memory/BandStacks.h"
#include "app/memory/StackSortController.h"
#include "app/memory/StackSortHost.h"
#include "app/windows/StackSortWindow.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"

#include "platform/ui/Screenshot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

namespace vm {
namespace {

// Bridges the controller to a BandStacks. Loading copies a band's entries out, or gives an empty
// list for a band with no stack. Saving writes a whole list back under the band.
class StacksHost : public StackSortHost {
public:
    BandStacks stacks;
    std::vector<StackEntry> loadStackObjectArray(const std::string& band) override {
        const auto* entries = stacks.loadStackObjectArray(band);
        // The vector is returned by value, so reordering the controller's list leaves the stored
        // order alone until a save. The elements point at the same entries, so a cell edit reaches
        // the stored stack at once.
        return entries ? *entries : std::vector<StackEntry>{};
    }
    void saveStackObjectArrayforBand(const std::string& band,
                                     const std::vector<StackEntry>& entries) override {
        stacks.saveStackObjectArrayforBand(band, entries);
    }
    std::optional<QPalette> windowAppearance() const override { return std::nullopt; }
};

// The stamp only fills the entry's date; no test orders by it.
StackEntry entry(const std::string& mhz, const char* mode, double stamp) {
    return std::make_shared<FrequencyAndMode>(FrequencyAndMode{mhz, mode, ArchiveDate{stamp}});
}

class StackSortEditorTest : public ::testing::Test {
protected:
    // Each test starts from three 40M entries. The beep handler is swapped for a counter, and
    // TearDown puts the previous one back so other tests keep theirs.
    void SetUp() override {
        host->stacks.bandStackDictionary["40M"].stackEntries = {
            entry("7.0", "CW", 1), entry("7.1", "LSB", 2), entry("7.2", "LSB", 3)};
        controller = StackSortController::create(window, host);
        previousBeep_ = setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override { setBeepHandler(previousBeep_); }

    // Renders the table as "MHz/mode " per row, with a trailing blank, in the form the
    // expectations are written in.
    std::string listed() {
        std::string out;
        auto* model = window.sourceTableView->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            out += model->index(row, 0).data().toString().toStdString() + "/" +
                   model->index(row, 1).data().toString().toStdString() + " ";
        }
        return out;
    }
    // Renders the stored stack in the same form as listed(), so the working list and the saved one
    // compare directly.
    std::string stack(const char* band) {
        std::string out;
        for (const auto& e : host->stacks.bandStackDictionary[band].stackEntries) {
            out += e->megahertz + "/" + e->mode + " ";
        }
        return out;
    }
    // Builds the drag payload from the table's own model, then sends enter, move and drop to the
    // viewport in that order. The view accepts a drop only after the earlier two events.
    void drop(std::vector<int> rows, QPoint at) {
        TableView& table = *window.sourceTableView;
        QModelIndexList indexes;
        for (int row : rows) {
            indexes.push_back(table.model()->index(row, 0));
        }
        std::unique_ptr<QMimeData> data(table.model()->mimeData(indexes));
        ASSERT_TRUE(data);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(table.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(table.viewport(), &move);
        QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(table.viewport(), &dropped);
    }
    // One pixel below a row's top edge puts the drop above that row rather than onto it, so the
    // moved rows are inserted before it.
    QPoint topOfRow(int row) {
        const QRect r =
            window.sourceTableView->visualRect(window.sourceTableView->model()->index(row, 0));
        return {r.center().x(), r.top() + 1};
    }

    StackSortWindow window;
    std::shared_ptr<StacksHost> host = std::make_shared<StacksHost>();
    std::shared_ptr<StackSortController> controller;
    int beeps = 0;

private:
    BeepHandler previousBeep_;
};

// Trace: 7.2 dragged to the top gives 7.2, 7.0, 7.1. Row 0 dropped before the third row then gives
// 7.0, 7.2, 7.1. Rows 0 and 1 dropped past the end are appended in their order, which gives 7.1,
// 7.0, 7.2.
TEST_F(StackSortEditorTest, DraggingReordersAndOkHandsTheListBack) {
    controller->startEditing("40M");
    EXPECT_EQ(listed(), "7.0/CW 7.1/LSB 7.2/LSB ");
    drop({2}, topOfRow(0));  // the last row to the top
    EXPECT_EQ(listed(), "7.2/LSB 7.0/CW 7.1/LSB ");
    drop({0}, topOfRow(2));  // dropped before the third row: it lands just there
    EXPECT_EQ(listed(), "7.0/CW 7.2/LSB 7.1/LSB ");
    drop({0, 1}, QPoint(10, window.sourceTableView->viewport()->height() - 2));  // past the end
    EXPECT_EQ(listed(), "7.1/LSB 7.0/CW 7.2/LSB ");
    EXPECT_EQ(stack("40M"), "7.0/CW 7.1/LSB 7.2/LSB ");  // only the working list so far
    test::saveScreenshot(window, "app_band_stack_editor.png");

    window.okButton->click();
    EXPECT_EQ(stack("40M"), "7.1/LSB 7.0/CW 7.2/LSB ");
    EXPECT_FALSE(window.isVisible());
}

// After the drag, row 0 holds the 7.2 entry, so the mode edit changes that shared object. Cancel
// then restores the stored order but keeps 7.2 in CW.
TEST_F(StackSortEditorTest, CancelDropsTheOrderButKeepsCellEdits) {
    controller->startEditing("40M");
    drop({2}, topOfRow(0));
    auto* model = window.sourceTableView->model();
    model->setData(model->index(0, 1), QStringLiteral("CW"), Qt::EditRole);  // the shared entry
    window.cancelButton->click();
    EXPECT_EQ(stack("40M"), "7.0/CW 7.1/LSB 7.2/CW ");
    controller->startEditing("40M");
    EXPECT_EQ(listed(), "7.0/CW 7.1/LSB 7.2/CW ");
}

// The cases place accepted frequencies between 0.03 and 54.0 MHz inclusive. Anything outside, or
// an empty text, beeps once and leaves the cell as it was. An accepted text is shown with six
// decimals.
TEST_F(StackSortEditorTest, CellEditsKeepFrequenciesInRange) {
    controller->startEditing("40M");
    auto* model = window.sourceTableView->model();
    struct Case {
        const char* text;
        const char* shown;
        int beeps;
    };
    int expectedBeeps = 0;
    // An accepted frequency is kept to the hertz in the form the stacks keep.
    for (const Case& c : {Case{"0.029", "7.0", 1}, Case{"54.1", "7.0", 1}, Case{"", "7.0", 1},
                          Case{"54.0", "54.000000", 0}, Case{"0.03", "0.030000", 0},
                          Case{"14.07429", "14.074290", 0}}) {
        SCOPED_TRACE(c.text);
        model->setData(model->index(0, 0), QString::fromLatin1(c.text), Qt::EditRole);
        expectedBeeps += c.beeps;
        EXPECT_EQ(beeps, expectedBeeps);
        EXPECT_EQ(model->index(0, 0).data().toString(), c.shown);
    }
    // An empty mode is refused like an out-of-range frequency: one more beep, and the old mode
    // stays.
    model->setData(model->index(1, 1), QString(), Qt::EditRole);
    EXPECT_EQ(beeps, expectedBeeps + 1);
    EXPECT_EQ(model->index(1, 1).data().toString(), "LSB");
}

// A band with no stack starts empty, and Add on it gives 14.240000/USB.
TEST_F(StackSortEditorTest, AddingAndDeleting) {
    controller->startEditing("20M");  // no stack
    EXPECT_EQ(listed(), "");
    window.addButton->click();
    EXPECT_EQ(listed(), "14.240000/USB ");

    std::vector<StackEntry> twenty;
    for (int i = 0; i < 20; ++i) {
        twenty.push_back(entry("7.0" + std::to_string(10 + i), "CW", i));
    }
    host->stacks.bandStackDictionary["40M"].stackEntries = twenty;
    controller->startEditing("40M");
    // The full 40M list holds 20 entries, 7.010 to 7.029. Add leaves the size at 20. 7.010 is gone
    // from the front, and the new last entry has the frequency of the new first, 7.011, but is a
    // separate object.
    window.addButton->click();
    ASSERT_EQ(controller->sourceDataArray.size(), 20u);
    EXPECT_EQ(controller->sourceDataArray.front()->megahertz, "7.011");
    EXPECT_EQ(controller->sourceDataArray.back()->megahertz, "7.011");
    EXPECT_NE(controller->sourceDataArray.back(), controller->sourceDataArray.front());

    // With no selection the button is off, and calling its action anyway only beeps.
    EXPECT_FALSE(window.deleteButton->isEnabled());
    controller->deleteButtonPressed();  // nothing selected
    EXPECT_EQ(beeps, 1);
    // The second call extends the selection of rows 0 and 1 with row 2. Confirming then deletes
    // all three: 20 − 3 = 17.
    window.sourceTableView->selectRowIndexes({0, 1}, false);
    window.sourceTableView->selectRowIndexes({2}, true);
    EXPECT_TRUE(window.deleteButton->isEnabled());
    {
        std::vector<std::string> asked;
        // Answering 0 confirms the deletion. The responder is put back before any expectation can
        // fail.
        const auto previous = Alert::setTestResponder([&](Alert& alert) {
            asked.push_back(alert.messageText());
            return 0;
        });
        window.deleteButton->click();
        Alert::setTestResponder(previous);
        EXPECT_EQ(asked, (std::vector<std::string>{
                             "Are you sure you want to delete these band stack entries ?"}));
    }
    EXPECT_EQ(controller->sourceDataArray.size(), 17u);

    // OK with an emptied list leaves the band's stack as it was.
    controller->sourceDataArray.clear();
    window.okButton->click();
    EXPECT_EQ(host->stacks.bandStackDictionary["40M"].stackEntries.size(), 20u);
}

}  // namespace
}  // namespace vm
