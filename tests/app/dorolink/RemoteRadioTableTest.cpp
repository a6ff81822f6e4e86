// The DoroLink radio table: its columns, the edits of the open radio's name and call sign, and
// the double click that asks the server for a session.
#include "app/dorolink/DoroLinkAuthFixture.h"

#include "app/dorolink/RemoteRadioTable.h"
#include "platform/ui/Beep.h"
#include "platform/ui/TableView.h"
#include "support/QueueBarrier.h"

namespace vm::test {
namespace {

// Each test starts with the WAN server connected and two radios listed. Row 0 offers UPnP, has a
// public IP and a model, and needs an extra license. Row 1 has UPnP off, carries a version and has
// no status.
class RemoteRadioTableTest : public DoroLinkAuthFixture {
protected:
    void SetUp() override {
        DoroLinkAuthFixture::SetUp();
        start();
        // Beeps are counted rather than sounded, so the double-click test can tell refused rows
        // apart. The previous handler is kept for TearDown.
        previousBeep_ = setBeepHandler([this] { ++beeps; });
        controller->wanServer()->connectWanServer();
        // The ping timer exists only once the connection is up, so the radio list is sent only
        // after the client can receive it.
        ASSERT_TRUE(runQtUntil([&] { return controller->wanServer()->pingTimer() != nullptr; }));
        // A single "radio list" line carries both records. Each record ends with '|' and the line
        // ends with a newline.
        server->send(
            "radio list radio_name=Upnp serial=1111-2222-3333-4444 public_ip=203.0.113.7 "
            "public_tls_port=3100 public_upnp_tls_port=4994 upnp_supported=1 status=Available "
            "requires_additional_license=1 model=DORO-6600|"
            "radio_name=Manual serial=5555-6666-7777-8888 public_tls_port=3101 upnp_supported=0 "
            "version=3.3.28.0|\n");
        ASSERT_TRUE(
            runQtUntil([&] { return controller->wanServer()->remoteRadios().size() == 2; }));
    }
    void TearDown() override {
        setBeepHandler(previousBeep_);
        DoroLinkAuthFixture::TearDown();
    }
    RemoteRadioTable& rows() { return *controller->remoteRadioTable(); }
    QVariant value(const std::string& column, int row) {
        return rows().objectValue(table, column, row);
    }
    // The open radio is a fresh record with only a serial and a status; the table picks its row by
    // that serial.
    void openRadio(const std::string& serial, const std::string& status) {
        auto record = std::make_shared<RadioInstance>();
        record->serialNum = serial;
        record->status = status;
        host.setOpen(record);
    }

    TableView table;
    int beeps = 0;
    BeepHandler previousBeep_;
};

TEST_F(RemoteRadioTableTest, ColumnsShowTheListedRadios) {
    EXPECT_EQ(rows().numberOfRows(table), 2);
    struct Cell {
        const char* column;
        int row;
        QString shown;
    };
    // Row 0's port is its UPnP TLS port (4994), while row 1 shows its public TLS port. A missing
    // license flag reads "NO", and both an unknown column and row 2, past the two rows, give an
    // empty string.
    const Cell cells[] = {{"ipAddress", 0, "203.0.113.7"},
                          {"port", 0, "4994"},
                          {"port", 1, "3101"},
                          {"requires_additional_license", 0, "YES"},
                          {"requires_additional_license", 1, "NO"},
                          {"model", 0, "DORO-6600"},
                          {"version", 1, "3.3.28.0"},
                          {"name", 1, "Manual"},
                          {"status", 0, "Available"},
                          {"status", 1, ""},
                          {"unknown", 0, ""},
                          {"name", 2, ""}};
    for (const Cell& cell : cells) {
        EXPECT_EQ(value(cell.column, cell.row).toString(), cell.shown)
            << cell.column << " row " << cell.row;
    }
    // Once row 0's radio is open, its status comes back as bold attributed text instead of a plain
    // string.
    openRadio("1111-2222-3333-4444", "Available");
    const QVariant bold = value("status", 0);
    ASSERT_TRUE(bold.canConvert<AttributedText>());
    EXPECT_EQ(bold.value<AttributedText>().text, "Available");
    EXPECT_TRUE(bold.value<AttributedText>().bold);
}

TEST_F(RemoteRadioTableTest, OnlyTheOpenRadioIsRenamedAndTheTextGoesAsTyped) {
    // With no radio open, row 1 cannot be edited, and the "Other" set on the next line sends
    // nothing to the radio.
    EXPECT_FALSE(rows().shouldEdit(table, "name", 1));
    rows().setObjectValue(table, QStringLiteral("Other"), "name", 1);
    openRadio("5555-6666-7777-8888", "In_Use");
    EXPECT_TRUE(rows().shouldEdit(table, "name", 1));
    // The session may be reading the listed record and its own: each keeper takes a copy.
    const auto listed = controller->wanServer()->remoteRadios()[1];
    const auto held = host.open();
    rows().setObjectValue(table, QStringLiteral("  My Rig! "), "name", 1);
    EXPECT_EQ(listed->name, "Manual");
    // The record held before the edit still has no name, so the edit put a new record in place
    // instead of changing the old one.
    EXPECT_EQ(held->name, std::nullopt);
    EXPECT_EQ(host.open()->name, "  My Rig! ");
    rows().setObjectValue(table, QStringLiteral("N0CALL"), "callsign", 1);
    // Neither of the next two edits reaches the radio: row 0 is not the open radio, and the
    // version column is not editable.
    rows().setObjectValue(table, QStringLiteral("Other"), "name", 0);  // not the open radio
    rows().setObjectValue(table, QStringLiteral("9.9"), "version", 1);
    EXPECT_EQ(sentToRadio(),
              (std::vector<std::string>{"radio name   My Rig! ", "radio callsign N0CALL"}));
    // Row 1 now shows the open radio's edited name, while its listed record keeps "Manual".
    EXPECT_EQ(value("name", 1).toString(), "  My Rig! ");
    EXPECT_EQ(value("name", 0).toString(), "Upnp");
}

TEST_F(RemoteRadioTableTest, DoubleClickAsksForTheSessionAfterClosingTheOpenRadio) {
    // Both -1 and 2 fall outside the two rows: each one beeps and sends nothing.
    rows().remoteRadioTableDoubleClick(-1);
    rows().remoteRadioTableDoubleClick(2);
    EXPECT_EQ(beeps, 2);

    const std::string request = "application connect serial=5555-6666-7777-8888 hole_punch_port=0";
    rows().remoteRadioTableDoubleClick(1);
    EXPECT_TRUE(host.busy);
    // The connect request leaves only after kConnectDelay has passed on the main queue. Until then
    // the host just shows busy.
    advanceBarrier(DispatchQueue::main(), RemoteRadioTable::kConnectDelay);
    ASSERT_TRUE(runQtUntil([&] { return server->count(request) == 1; }));
    EXPECT_EQ(host.notices.back(), "Connecting: Connecting to Manual");

    openRadio("1111-2222-3333-4444", "Available");
    rows().remoteRadioTableDoubleClick(1);
    // With a radio open, the double click first closes that radio.
    EXPECT_EQ(closes(), 1);
    advanceBarrier(DispatchQueue::main(), RemoteRadioTable::kConnectDelay);
    // serverCaughtUp lets any request already sent arrive before the count is checked.
    serverCaughtUp();
    EXPECT_EQ(server->count(request), 1u) << "a closed radio gets its 5 s first";
    // The extra kConnectAfterClose wait is what finally lets the second request go.
    advanceBarrier(DispatchQueue::main(), RemoteRadioTable::kConnectAfterClose);
    ASSERT_TRUE(runQtUntil([&] { return server->count(request) == 2; }));
}

}  // namespace
}  // namespace vm::test
