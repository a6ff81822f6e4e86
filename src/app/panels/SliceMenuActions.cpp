// Swapping, copying and removing slices from the slice menu.
#include "app/panels/SliceMenuActions.h"

#include "app/windows/MainMenus.h"
#include "display/Panafall.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "radio/RadioFacets.h"
#include "radio/RadioPanSliceCommands.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <utility>

namespace vm {

namespace {

// A slice whose frequency or mode the radio has not reported has nothing to give: its empty
// values would tune the other slice to nothing and centre the panadapter at 0 MHz.
bool tuned(const Slice& slice) {
    // Both checks must pass: the frequency, read as "" when the radio has not reported it, must
    // parse to a number above zero, and the mode must be a non-empty string.
    return strings::doubleValue(slice.sliceFrequency().value_or("")) > 0 &&
           !slice.sliceMode().value_or("").empty();
}

}  // namespace

// Construction goes through the Private tag so the room is owned by a shared_ptr before
// connectItems and followSession call weak_from_this and shared_from_this. Called from the
// constructor, these would find no owner.
std::shared_ptr<SliceMenuActions> SliceMenuActions::create(
    MainMenus& menus, std::shared_ptr<const ClientSession> session) {
    auto room = std::make_shared<SliceMenuActions>(Private{}, menus, std::move(session));
    room->connectItems(menus);
    room->followSession();
    return room;
}

void SliceMenuActions::followSession() {
    const auto self = shared_from_this();
    // When the session closes, the slice sub-menus are rebuilt from whatever slices it then
    // reports. Adding or removing a slice also refreshes the marks and enabling. Pan events touch
    // only the panadapter items.
    sessionEvents_ = session_->subscribe({
        .closed = whileAlive(self, &SliceMenuActions::loadSlicePopup),
        .sliceAdded = whileAlive(self, &SliceMenuActions::slicesChanged),
        .sliceRemoved = whileAlive(self, &SliceMenuActions::slicesChanged),
        .panAdded = whileAlive(self, &SliceMenuActions::adjustPanafallMenu),
        .panRemoved = whileAlive(self, &SliceMenuActions::adjustPanafallMenu),
    });
}

// The rebuild must come first because adjustVFOMenu finds items by tag in the current sub-menus.
// Marking before the rebuild would set states on items about to be replaced.
void SliceMenuActions::slicesChanged() {
    loadSlicePopup();
    adjustVFOMenu();
}

SliceMenuActions::SliceMenuActions(Private, MainMenus& menus,
                                   std::shared_ptr<const ClientSession> session)
    : menus_(menus), session_(std::move(session)) {}

void SliceMenuActions::connectItems(MainMenus& menus) {
    // Each pair binds an item to a parameterless member. The slice-menu and context-menu copies of
    // swap and of both copies call the same member. The slice menu's two add items are set
    // separately below.
    const std::pair<MenuItem*, void (SliceMenuActions::*)()> items[] = {
        {menus.swapVFOsMenuItem, &SliceMenuActions::swapVFOs},
        {menus.setVFOBequalsVFOAMenuItem, &SliceMenuActions::setVFOBequalsVFOA},
        {menus.setVFOAequalsVFOBMenuItem, &SliceMenuActions::setVFOAequalsVFOB},
        {menus.toggleActiveVFOsMenuItem, &SliceMenuActions::toggleActiveVFOs},
        {menus.toggleVFOTransmitMenuItem, &SliceMenuActions::toggleVFOTransmit},
        {menus.panafallRemoveMenuItem, &SliceMenuActions::panadapterRemove},
        {menus.swapVFOsContextMenuItem, &SliceMenuActions::swapVFOs},
        {menus.setVFOBequalsVFOAContextMenuItem, &SliceMenuActions::setVFOBequalsVFOA},
        {menus.setVFOAequalsVFOBContextMenuItem, &SliceMenuActions::setVFOAequalsVFOB},
        {menus.vfoAddContextMenuItem, &SliceMenuActions::addVFO},
    };
    // The actions hold the room only weakly, so the menus, which outlive it, never keep it alive.
    // Once the room is gone, every item does nothing.
    const auto weakRoom = weak_from_this();
    menus.vfoAddMenuItem->setAction([weakRoom](MenuItem&) {
        if (const auto room = weakRoom.lock()) {
            room->addVFO();
        }
    });
    menus.panafallAddMenuItem->setAction([weakRoom](MenuItem&) {
        if (const auto room = weakRoom.lock()) {
            room->panadapterAdd();
        }
    });
    Menu* menu = menus.shortcutsMenu;
    // The items follow the slices and panadapters as the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [weakRoom] {
        if (const auto room = weakRoom.lock()) {
            room->adjustVFOMenu();
            room->adjustPanafallMenu();
        }
    });
    // Each item captures its own weak pointer and member pointer. The pointer-to-member call runs
    // whichever of the listed methods that pair names.
    for (const auto& [item, action] : items) {
        item->setAction([weak = weak_from_this(), action](MenuItem&) {
            if (const auto self = weak.lock()) {
                ((*self).*action)();
            }
        });
    }
}

// The slices are looked up by number, not by position in slices(). So with only slice 1 present, A
// is null and B is not moved into its place.
std::pair<std::shared_ptr<Slice>, std::shared_ptr<Slice>> SliceMenuActions::slicesAB() const {
    return {session_->slice(0), session_->slice(1)};
}

void SliceMenuActions::swapVFOs() {
    const auto [a, b] = slicesAB();
    // A swap hands each slice's values to the other, so both must be tuned; one missing or
    // unreported slice refuses the whole swap.
    if (!a || !b || !tuned(*a) || !tuned(*b)) {
        beep();
        return;
    }
    // B's values are saved before B is overwritten; without these copies A would get its own
    // values back. Example: A at 14.074 USB and B at 7.040 LSB end as A 7.040 LSB and B 14.074
    // USB.
    const std::string frequency = b->sliceFrequency().value_or("");
    const std::string mode = b->sliceMode().value_or("");
    const bool transmit = b->sliceTxEnabled().value_or(false);
    b->setSliceFrequency(a->sliceFrequency().value_or(""));
    b->setSliceMode(a->sliceMode().value_or(""));
    b->setSliceTxEnabled(a->sliceTxEnabled().value_or(false));
    a->setSliceFrequency(frequency);
    a->setSliceMode(mode);
    a->setSliceTxEnabled(transmit);
}

void SliceMenuActions::setVFOBequalsVFOA() {
    const auto [a, b] = slicesAB();
    // Only the source must be tuned. The target may be unreported, since everything copied onto it
    // is overwritten.
    if (!a || !b || !tuned(*a)) {
        beep();
        return;
    }
    copySlice(*a, *b);
}

void SliceMenuActions::setVFOAequalsVFOB() {
    const auto [a, b] = slicesAB();
    if (!a || !b || !tuned(*b)) {
        beep();
        return;
    }
    copySlice(*b, *a);
}

void SliceMenuActions::toggleActiveVFOs() {
    const auto [a, b] = slicesAB();
    if (!a || !b) {
        beep();
        return;
    }
    (a->sliceActive().value_or(false) ? b : a)->setSliceActive(true);
}

void SliceMenuActions::toggleVFOTransmit() {
    const auto [a, b] = slicesAB();
    if (!a || !b) {
        beep();
        return;
    }
    (a->sliceTxEnabled().value_or(false) ? b : a)->setSliceTxEnabled(true);
}

// Unlike swapVFOs, the target always ends active and transmitting, whatever the source's flags
// are.
void SliceMenuActions::copySlice(Slice& from, Slice& to) {
    const std::string frequency = from.sliceFrequency().value_or("");
    to.setSliceFrequency(frequency);
    // The pan under the heads-up display is centred on the copied frequency string, parsed and
    // narrowed to float. Without such a pan, the copy still goes on.
    if (const auto pan = session_->panUnderHud()) {
        pan->setCenter(static_cast<float>(strings::doubleValue(frequency)));
    }
    to.setSliceActive(true);
    to.setSliceMode(from.sliceMode().value_or(""));
    to.setSliceTxEnabled(true);
}

void SliceMenuActions::removeVFO(int sliceNumber) {
    // Without the radio's slice-command facet, the removal is dropped with no beep and no log
    // line; only a missing slice beeps.
    const auto commands = facetOf<RadioPanSliceCommands>(session_->radio());
    if (!commands) {
        return;
    }
    if (!session_->slice(sliceNumber)) {
        log("removeVFO:no slice:[{}]", sliceNumber);
        beep();
        return;
    }
    commands->cmdRemoveSlice(sliceNumber);
}

void SliceMenuActions::addVFO() {
    const auto slices = session_->slices();
    // The last slice is chosen now, but the command is sent later on the main queue. The captured
    // shared_ptr keeps that Slice object alive until then, and its frequency, antenna and mode are
    // read when the command is sent, not at the click.
    std::shared_ptr<Slice> last = slices.empty() ? nullptr : slices.back();
    DispatchQueue::main()->async([commands = facetOf<RadioPanSliceCommands>(session_->radio()),
                                  last] {
        if (!commands) {
            return;
        }
        if (!last) {
            commands->cmdNewSlice();
        } else {
            commands->cmdNewSlice(last->sliceFrequency().value_or(""),
                                  last->sliceRxAnt().value_or(""), last->sliceMode().value_or(""));
        }
    });
}

void SliceMenuActions::panadapterRemove() {
    const auto commands = facetOf<RadioPanSliceCommands>(session_->radio());
    // The pan is looked up only when commands exist. With either one missing, nothing is sent or
    // logged.
    const auto pan = commands ? session_->panUnderHud() : nullptr;
    if (pan) {
        log("panadaperRemoveMenuSelected:cmdRemovePanafall {}", pan->streamId());
        commands->cmdRemovePanafall(pan->streamId());
    }
}

void SliceMenuActions::panadapterAdd() {
    if (const auto commands = facetOf<RadioPanSliceCommands>(session_->radio())) {
        // The result is only logged, as 1 or 0; a refused request gives no beep.
        const bool asked = commands->cmdNewPanafall(100, 100);
        log("panadaperAddMenuSelected:cmdNewPanafall:{:f} {:f} result:{}", 100.0, 100.0,
            asked ? 1 : 0);
    }
}

}  // namespace vm
