// The local radio table's rows without the application: the cells of the discovered radios, the
// edits of the open radio's name and call sign, and the double click that opens a radio through
// the chooser.
#include "app/shell/LocalRadioTable.h"

#include "app/shell/LocalRadioTableHost.h"
#include "app/windows/RadioPrefsPage.h"
#include "platform/ui/Beep.h"
#include "platform/ui/TableView.h"
#include "radio/DiscoveredRadios.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"
#include "support/RadioNameCommands.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// One object serves as both the table's host and its discovery list, so the table reads its rows
// and writes its edits through the same radios vector.
struct FakeRadios : LocalRadioTableHost, DiscoveredRadios {
    std::vector<std::shared_ptr<RadioInstance>> radios;
    std::vector<std::string> chooserEntries, chosen;

    std::vector<std::shared_ptr<RadioInstance>> availableRadioInstances() const override {
        return radios;
    }
    // Keeps an edited copy, as the discovery list does.
    bool editRecord(const std::string& serial, const RadioRecordEdit& edit) override {
        // Every record with a matching serial is replaced by an edited copy, so anything still
        // holding the old pointer keeps the unedited record. Returns false when no serial matches.
        bool found = false;
        for (auto& record : radios) {
            if (record->serialNum == serial) {
                record = std::make_shared<RadioInstance>(*record);
                edit(*record);
                found = true;
            }
        }
        return found;
    }
    // Records the serial number of the radio opened.
    bool chooseRadio(const std::shared_ptr<RadioInstance>& radio) override {
        // A radio with no name is looked up as an empty string. Only a name listed in
        // chooserEntries is accepted; any other name returns false and records nothing.
        const std::string name = radio->name.value_or("");
        if (std::find(chooserEntries.begin(), chooserEntries.end(), name) == chooserEntries.end()) {
            return false;
        }
        // The serial is recorded rather than the name, because two rows are both named "Shack"
        // (1111 and 4444).
        chosen.push_back(radio->serialNum.value_or(""));
        return true;
    }
};

// Builds a record whose address, port, model, call sign and license flag are the same for every
// radio; only the name, serial and status vary.
std::shared_ptr<RadioInstance> radio(const std::string& name, const std::string& serial,
                                     const std::string& status) {
    auto r = std::make_shared<RadioInstance>();
    r->name = name;
    r->serialNum = serial;
    r->status = status;
    r->ipAddress = "192.0.2.10";
    r->port = 4992;
    r->model = "DORO-6700";
    r->callsign = "N0CALL";
    r->requires_additional_license = 1;
    return r;
}

class LocalRadioTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // There are four rows: two share the name "Shack", and the third has an empty name and
        // status. A row can therefore be told apart only by its serial.
        host->radios = {radio("Shack", "1111", "In_Use"), radio("Field", "2222", "Available"),
                        radio("", "3333", ""), radio("Shack", "4444", "Available")};
        host->chooserEntries = {"Shack", "Field"};
        rows = LocalRadioTable::create(page, session, host);
        rows->setDiscoveredRadios(host);
        // Beeps are counted instead of sounded, and the previous handler is restored in TearDown
        // so later tests get it back.
        previousBeep_ = setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override { setBeepHandler(previousBeep_); }
    // A session with the radio of this record is open.
    void openSession(std::shared_ptr<RadioInstance> record) {
        session->open(Radio::createDetached(std::move(record), {}, "velmoraSDR", 0));
    }
    QVariant value(const std::string& column, int row) {
        return rows->objectValue(table, column, row);
    }

    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();
    std::shared_ptr<FakeRadios> host = std::make_shared<FakeRadios>();
    RadioPrefsPage page;
    std::shared_ptr<LocalRadioTable> rows;
    TableView table;
    int beeps = 0;
    BeepHandler previousBeep_;
};

TEST_F(LocalRadioTableTest, CellsShowTheDiscoveredRadiosAndTheOpenOnesStatusInBold) {
    // The open session's record matches row 0 by serial and status, which is why that row's status
    // shows in bold.
    openSession(radio("Shack", "1111", "In_Use"));
    EXPECT_EQ(rows->numberOfRows(table), 4);
    EXPECT_EQ(value("name", 0).toString(), "Shack");
    EXPECT_EQ(value("ipAddress", 0).toString(), "192.0.2.10");
    EXPECT_EQ(value("port", 0).toString(), "4992");
    EXPECT_EQ(value("requires_additional_license", 0).toString(), "YES");
    EXPECT_EQ(value("no_such_column", 0).toString(), "");
    // Row 4 is past the four rows and reads as an empty string, not an error.
    EXPECT_EQ(value("name", 4).toString(), "") << "a row the list no longer has is empty";

    ASSERT_TRUE(value("status", 0).canConvert<AttributedText>());
    const auto open = value("status", 0).value<AttributedText>();
    EXPECT_EQ(open.text, "In_Use");
    EXPECT_TRUE(open.bold);
    EXPECT_EQ(value("status", 1).toString(), "Available") << "another radio: plain text";

    // An empty status stays empty, even for the open radio.
    openSession(radio("", "3333", ""));
    EXPECT_EQ(value("status", 2).toString(), "");
}

TEST_F(LocalRadioTableTest, OnlyTheOpenRadiosNameAndCallsignAreEditedAndGoTrimmed) {
    test::LogCapture sent;
    // With no session open, no cell can be edited, and a set sends no command.
    EXPECT_FALSE(rows->shouldEdit(table, "name", 0)) << "no radio open";
    rows->setObjectValue(table, QString("Other"), "name", 0);
    EXPECT_TRUE(test::radioNameCommands(sent).empty());

    openSession(radio("Shack", "1111", "In_Use"));
    EXPECT_TRUE(rows->shouldEdit(table, "name", 0));
    rows->setObjectValue(table, QString("  Shack Two! "), "name", 0);
    rows->setObjectValue(table, QString(" w1aw/p "), "callsign", 0);
    // The name is trimmed of spaces and loses the trailing "!"; the call sign is trimmed but keeps
    // its "/". Both records keep the text exactly as typed.
    EXPECT_EQ(test::radioNameCommands(sent),
              (std::vector<std::string>{"radio name Shack Two", "radio callsign w1aw/p"}));
    EXPECT_EQ(*host->radios[0]->name, "  Shack Two! ") << "the discovery's record, as typed";
    EXPECT_EQ(*session->record()->name, "  Shack Two! ") << "the open radio's record";

    // These three edits target another radio's row, a column that cannot be edited, and a row past
    // the list; none of them may add a command or change row 1.
    rows->setObjectValue(table, QString("Renamed"), "name", 1);        // not the open radio
    rows->setObjectValue(table, QString("10.0.0.1"), "ipAddress", 0);  // not editable
    rows->setObjectValue(table, QString("Renamed"), "name", 7);        // past the list
    EXPECT_EQ(test::radioNameCommands(sent).size(), 2u);
    EXPECT_EQ(*host->radios[1]->name, "Field");
}

struct DoubleClick {
    const char* name;
    int row;
    bool chooserHasIt;
    const char* chosen;  // the serial number opened; nullptr: a beep and nothing opened
};
// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const DoubleClick& c, std::ostream* os) { *os << c.name; }

class LocalRadioDoubleClick : public LocalRadioTableTest,
                              public ::testing::WithParamInterface<DoubleClick> {};

TEST_P(LocalRadioDoubleClick, OpensTheRadioThroughTheChooserOrBeeps) {
    const DoubleClick& click = GetParam();
    // Emptying the chooser makes chooseRadio refuse every radio, so the double click must beep.
    if (!click.chooserHasIt) {
        host->chooserEntries.clear();
    }
    rows->radioTableDoubleClick(click.row);
    if (click.chosen) {
        EXPECT_EQ(host->chosen, (std::vector<std::string>{click.chosen}));
        EXPECT_EQ(beeps, 0);
    } else {
        EXPECT_TRUE(host->chosen.empty());
        EXPECT_EQ(beeps, 1);
    }
}

// Row 0 must open serial 1111, not 4444, even though both are named "Shack". Row -1 (no
// selection), row 4 (past the list) and row 2 (empty name) must beep and open nothing.
INSTANTIATE_TEST_SUITE_P(Rows, LocalRadioDoubleClick,
                         ::testing::Values(DoubleClick{"SecondRadio", 1, true, "2222"},
                                           DoubleClick{"SharesItsNameWithALaterRadio", 0, true,
                                                       "1111"},
                                           DoubleClick{"NoSelection", -1, true, nullptr},
                                           DoubleClick{"PastTheList", 4, true, nullptr},
                                           DoubleClick{"EmptyName", 2, true, nullptr},
                                           DoubleClick{"NotInTheChooser", 1, false, nullptr}),
                         [](const ::testing::TestParamInfo<DoubleClick>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vm
