#pragma once
// The rows of the local radio table in the Radio preferences: one row per radio discovered on
// the local network, in discovery order. The open radio's status shows in bold, and its name and
// call sign can be edited in place (sent to the radio trimmed of stray characters at either end).
// The edits go to the discovery's record and the open radio's. A double click opens the selected
// radio through the radio chooser. Column headers sort nothing. Main thread only.
#include "app/dorolink/LocalRadioRows.h"
#include "platform/ui/TableDataSource.h"
#include "radio/RadioInstance.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace vm {

class ClientSession;
class LocalRadioTableHost;
class DiscoveredRadios;
class RadioPrefsPage;

class LocalRadioTable : public TableDataSource,
                        public LocalRadioRows,
                        public std::enable_shared_from_this<LocalRadioTable> {
public:
    // Becomes the page's local table source and takes its double clicks, while both live.
    static std::shared_ptr<LocalRadioTable> create(RadioPrefsPage& page,
                                                   std::shared_ptr<const ClientSession> session,
                                                   std::weak_ptr<LocalRadioTableHost> host);

    int numberOfRows(TableView& table) override;
    QVariant objectValue(TableView& table, const std::string& column, int row) override;
    void setObjectValue(TableView& table, const QVariant& value, const std::string& column,
                        int row) override;
    bool shouldEdit(TableView& table, const std::string& column, int row) override;

    // The discovery whose radios are the rows, from the launch on (and again after a wake).
    void setDiscoveredRadios(std::weak_ptr<DiscoveredRadios> radios) {
        discovered_ = std::move(radios);
    }
    // The radios of the local network in discovery order, and the row chosen in the table.
    std::vector<std::shared_ptr<RadioInstance>> localRadios() const override;
    int selectedLocalRow() const override;

    // The double click on the table, with its selected row (-1 without one).
    void radioTableDoubleClick(int row);

private:
    LocalRadioTable(RadioPrefsPage& page, std::shared_ptr<const ClientSession> session,
                    std::weak_ptr<LocalRadioTableHost> host);
    void connectPage();
    std::shared_ptr<RadioInstance> radioAt(int row) const;
    bool isOpen(const RadioInstance& radio) const;

    QPointer<RadioPrefsPage> page_;
    const std::shared_ptr<const ClientSession> session_;
    std::weak_ptr<LocalRadioTableHost> host_;
    std::weak_ptr<DiscoveredRadios> discovered_;
};

}  // namespace vm
