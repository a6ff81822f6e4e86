#pragma once
// What the panadapters show beside the radio's spectrum, as the check boxes of the Panadapters
// preferences choose it: the logger's spots, the radio's spots and the memories, and the narrow
// FM choice for satellite tuning kept with them; and the Meters tab's panel source. Each change is
// stored at once ("display_trvl_spots", "display_radio_spots", "zenithor_narrow_fm",
// "display_memories" as booleans, "meter_panel_popup" by its title) and the panadapters are drawn
// again. The logger's spots switched on ask the logger for its spots; the radio's spots switched
// either way empty the open radio's spot list, and switched on subscribe to the radio's spots.
// Main thread.
#include <memory>
#include <string>

namespace vm {

class ClientSession;
class MetersPrefsPage;
class PanadapterPrefsPage;
class PanadapterViews;
class SiblingBridge;

class PanDisplayChoices : public std::enable_shared_from_this<PanDisplayChoices> {
public:
    // What the choices drive, each owned elsewhere: the sibling bridge (the logger asked for its
    // spots) and the four panadapter views (drawn again).
    struct Around {
        std::weak_ptr<SiblingBridge> siblings;
        std::weak_ptr<PanadapterViews> views;
    };
    // Connects the pages' signals, while the pages live, to the actions below.
    static std::shared_ptr<PanDisplayChoices> create(PanadapterPrefsPage& page,
                                                     MetersPrefsPage& meters,
                                                     std::shared_ptr<const ClientSession> session,
                                                     Around around);
    PanDisplayChoices(const PanDisplayChoices&) = delete;
    PanDisplayChoices& operator=(const PanDisplayChoices&) = delete;

    void trvlSpotsButtonPressed(bool on);
    void radioSpotsButtonPressed(bool on);
    void zenithorNFMButtonPressed(bool on);
    void memoryShowCBPressed(bool on);
    void meterPanelPopUpChanged(const std::string& title);

private:
    PanDisplayChoices(std::shared_ptr<const ClientSession> session, Around around);
    void connectPages(PanadapterPrefsPage& page, MetersPrefsPage& meters);
    void redrawPanadapters();

    const std::shared_ptr<const ClientSession> session_;
    const Around around_;
};

}  // namespace vm
