// Every item of every menu of the program, opened as the operator opens them, without a radio and
// with the simulated radio's session: each item shown enabled acts (the radio receives its
// command, a window opens, the program's state changes) and every other one is disabled. An
// enabled item the table does not know fails, so a new item needs its case here.
#include "ConnectingFixture.h"

#include "app/shell/MakerLinks.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/ProfilesPrefsPage.h"
#include "app/windows/TnfPanel.h"
#include "objects/Slice.h"
#include "platform/ui/Alert.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowMenu.h"
#include "support/StandInCommand.h"
#include "support/sim/SimLines.h"

#include <QApplication>
#include <QLineEdit>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <functional>

namespace vm {
namespace {

using test::runEventsUntil;
using namespace std::chrono_literals;

// An item as the operator finds it: its menu's titles down to its own ("Slices > Lock Slice > A").
struct Shown {
    // The full path from the menu's title down to the item's text; the table of cases matches
    // against this string.
    std::string path;
    // The item itself, whose enabled state, sub-menu and trigger are read here; its pointer still
    // identifies it after its text changes.
    QAction* action;
};

// Opens `menu` (its items brought up to date as opening does) and the sub-menus of its enabled
// items, collecting every item that is neither a separator nor hidden; sub-menu holders included.
void collect(QMenu& menu, const std::string& path, std::vector<Shown>& items) {
    // Emitting aboutToShow lets the menu's own handlers rebuild and enable its items as a real
    // opening would, so the items are not left in whatever state they had when last shown.
    emit menu.aboutToShow();
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const std::string here = path + " > " + action->text().toStdString();
        items.push_back({here, action});
        // Only enabled holders are descended, so the items of a disabled sub-menu are never
        // collected. The holder itself was pushed above, and the final sweep checks that its menu
        // is not empty.
        if (action->menu() && action->isEnabled()) {
            collect(*action->menu(), here, items);
        }
    }
}

class MenuItems : public test::ConnectingFixture {
protected:
    // Walks all nine menus afresh on each call, including the panadapter's context menu, so the
    // list reflects the program's state at that moment. The list's order decides which member of a
    // family is chosen first.
    std::vector<Shown> everyItem() {
        const auto m = mainMenus();
        std::vector<Shown> items;
        for (QMenu* menu : std::initializer_list<QMenu*>{
                 m.applicationMenu, m.fileMenu, m.radioMenu, m.shortcutsMenu, m.transmitMenu,
                 m.profilesMenu, m.windowMenu, m.helpMenu, m.panContextMenu}) {
            collect(*menu, menu->title().toStdString(), items);
        }
        return items;
    }

    // The commands the radio received since the last mark.
    std::vector<std::string> received() {
        const auto texts = sim->commandTexts();
        // The mark is clamped to the list's size, so if the list is shorter than the mark the
        // result is empty rather than starting out of range.
        return {texts.begin() + std::ptrdiff_t(std::min(marked_, texts.size())), texts.end()};
    }
    // Called just before each item is prepared and triggered, so a predicate from sends sees only
    // that item's commands and none from earlier choices.
    void mark() { marked_ = sim->commandTexts().size(); }
    // The returned predicate is polled later by runEventsUntil and matches by prefix, so "slice
    // tune 1 " accepts any tune of slice 1 whatever its arguments.
    std::function<bool()> sends(const std::string& start) {
        return [this, start] {
            const auto texts = received();
            return std::any_of(texts.begin(), texts.end(),
                               [&](const std::string& text) { return text.starts_with(start); });
        };
    }
    std::function<bool()> opens(QWidget* window) {
        // Hiding the window first makes visibility proof of the item's effect; a window left shown
        // by an earlier case would otherwise pass without the item doing anything.
        window->hide();
        return [window] { return window->isVisible(); };
    }

    // Slice A's flag as given, B's the other way, as the radio last reported them.
    void startWith(Observed<Flag> Slice::*flag, bool a) {
        // Each flag is stored straight on the slice, as if the radio had reported it, and nothing
        // is sent. For example, startWith(&Slice::sliceActive, true) leaves A active and B
        // inactive, so the toggle must then make slice 1 active.
        for (const auto& slice : controller->rooms().session->slices()) {
            ((*slice).*flag).store(slice->thisSliceNumber() == 0 ? a : !a);
        }
    }

    // Slice `number` becomes the active one: the others are taken as inactive first, since
    // choosing the active slice again sends nothing.
    std::function<bool()> activates(int number) {
        for (const auto& slice : controller->rooms().session->slices()) {
            slice->sliceActive.store(false);
        }
        return sends(fmt::format("slice set {} active=1", number));
    }

    // What each enabled item must do, by its path or the start of its family's paths; a case
    // makes ready and answers whether the item has acted.
    using Case = std::pair<std::string, std::function<std::function<bool()>()>>;
    std::vector<Case> cases() {
        // Each helper returns a preparer rather than a predicate. The preparation work (hiding a
        // window, clearing the slices' active flags) therefore happens just before the item is
        // triggered, not when the table is built.
        const auto send = [this](std::string start) {
            return [this, start] { return sends(start); };
        };
        const auto open = [this](QWidget* window) {
            return [this, window] { return opens(window); };
        };
        const auto activate = [this](int number) {
            return [this, number] { return activates(number); };
        };
        // The predicate looks for the link among the arguments opener_ was run with; the link must
        // match one whole argument.
        const auto opensLink = [this](std::string link) {
            return [this, link] {
                return [this, link] {
                    const auto arguments = opener_->arguments();
                    return std::find(arguments.begin(), arguments.end(), link) != arguments.end();
                };
            };
        };
        // What the slice menu and the panadapter's menu both offer, under `menu`; `lock` is the
        // command the first lock sends (the second menu unlocks what the first locked).
        const auto sliceItems = [&](const std::string& menu, const std::string& lock) {
            return std::vector<Case>{
                {menu + "Add Slice", send("slice create")},
                {menu + "Remove Slice > A", send("slice remove 0")},
                {menu + "Remove Slice > B", send("slice remove 1")},
                {menu + "Center 20M Panadapter over > ",
                 send("display panafall set 0x40000000 center=")},
                {menu + "Swap Slices A and B", send("slice tune 1 ")},
                {menu + "Copy Slice A to B", send("slice tune 1 ")},
                {menu + "Copy Slice B to A", send("slice tune 0 ")},
                {menu + "Active Slice > A", activate(0)},
                {menu + "Active Slice > B", activate(1)},
                {menu + "Lock Slice > A", send("slice " + lock + " 0")},
                {menu + "Lock Slice > B", send("slice " + lock + " 1")},
                {menu + "Transmit Slice > A", send("slice set 0 tx=1")},
                {menu + "Transmit Slice > B", send("slice set 1 tx=1")},
            };
        };
        // Choosing any listed profile of a kind is expected to send a save of that kind, so the
        // prefix stops at the opening quote and accepts every name.
        const auto profileItems = [&](const std::string& menu) {
            return std::vector<Case>{
                {menu + "Global Profiles > ", send("profile global save \"")},
                {menu + "Transmit Profiles > ", send("profile transmit save \"")},
                {menu + "Microphone Profiles > ", send("profile mic save \"")},
            };
        };
        // File > Save expects the current global profile, which is Contest in the session test.
        // Save As expects Evening, the name the alert responder in SetUp types into the alert's
        // text field.
        std::vector<Case> table{
            {"velmoraSDR > Preferences…", open(controller->rooms().prefsWindow.get())},
            {"velmoraSDR > Check for Updates…", [this] { return said("velmoraSDR"); }},
            {"File > Save", send("profile global save \"Contest\"")},
            {"File > Save As…", send("profile global save \"Evening\"")},
            {"Radio > CWX…", open(controller->rooms().cwxWindow.get())},
            {"Radio > Memories…", open(controller->rooms().memoryPanel.get())},
            {"Radio > TNF…", open(controller->rooms().tnfPanel.get())},
            {"Slices > Add Panadapter", send("display panafall create")},
            {"Slices > Remove Panadapter", send("display pan remove 0x40000000")},
            {"Slices > Toggle Active Slice A/B",
             [this] {
                 startWith(&Slice::sliceActive, true);
                 return sends("slice set 1 active=1");
             }},
            {"Slices > Toggle Transmit Slice A/B",
             [this] {
                 // A starts without transmit and B with it, so the toggle is expected to move
                 // transmit to slice 0.
                 startWith(&Slice::sliceTxEnabled, false);
                 return sends("slice set 0 tx=1");
             }},
            {"Transmit > MOX", send("xmit 1")},
            {"Transmit > VOX", send("transmit set vox_enable=1")},
            {"Transmit > Tune", send("transmit tune 1")},
            {"Window > ", [this] { return raisesItsWindow(); }},
            {"Help > velmoraSDR Help", opensLink(maker::kOnlineHelp)},
            {"Help > velmoraSDR Website", opensLink(maker::kProductPage)},
            {"Help > Show Debug Log Folder", opensLink(controller->state().debugPath)},
            {"Help > Send Problem Report…", [this] { return [this] { return mail_->ran(); }; }},
            {"Panadapter > Slice A Mode > ", send("slice set 0 mode=")},
            {"Panadapter > Slice B Mode > ", send("slice set 1 mode=")},
            {"Panadapter > Add TNF", send("tnf create")},
        };
        // The slice and profile families follow the fixed cases, with the Slices menu before the
        // Panadapter menu. The Slices menu's lock items lock A and B first, so the Panadapter
        // menu's same items are then expected to send unlock.
        for (auto more : {sliceItems("Slices > ", "lock"), profileItems("Profiles > "),
                          sliceItems("Panadapter > ", "unlock"), profileItems("Panadapter > ")}) {
            table.insert(table.end(), more.begin(), more.end());
        }
        // The session's end and the program's, last (without a radio the quit ends at once).
        table.push_back({"Radio > Disconnect", [this] {
                             // Disconnect has acted once the session no longer holds a radio.
                             return
                                 [this] { return controller->rooms().session->radio() == nullptr; };
                         }});
        // Quit has acted once the fixture's count of ended event loops is above zero.
        table.push_back({"velmoraSDR > Quit velmoraSDR",
                         [this] { return [this] { return eventLoopEnds > 0; }; }});
        return table;
    }

    // Chooses every enabled item that holds no sub-menu, family by family in the table's order,
    // the menus opened afresh before each choice; an enabled item no case names fails. The
    // paths chosen, in order.
    std::vector<std::string> chooseEveryEnabledItem() {
        std::vector<std::string> chosen;
        // Chosen actions are kept by pointer as well as by path, so the final sweep can still
        // recognise an item whose path no longer matches.
        std::vector<const QAction*> chosenActions;
        const auto wasChosen = [&](const std::string& path) {
            return std::find(chosen.begin(), chosen.end(), path) != chosen.end();
        };
        // The table is built once, so its window pointers and links are read before any item runs.
        const std::vector<Case> table = cases();
        for (const auto& [name, prepare] : table) {
            // Within one case the menus are collected again after every choice, since a choice
            // such as removing a slice can add, remove or disable items. The loop ends when no
            // unchosen enabled item matches the case's name.
            for (;;) {
                const auto items = everyItem();
                // A name ending in "> " names a family, any other one item.
                const bool family = name.ends_with("> ");
                // Sub-menu holders are skipped, and wasChosen keeps a family from choosing the
                // same path twice.
                const auto next = std::find_if(items.begin(), items.end(), [&](const Shown& item) {
                    return !item.action->menu() && item.action->isEnabled() &&
                           (family ? item.path.starts_with(name) : item.path == name) &&
                           !wasChosen(item.path);
                });
                if (next == items.end()) {
                    break;
                }
                SCOPED_TRACE(next->path);
                // Set before prepare, so the Window family's predicate can find the window tied to
                // this entry.
                windowEntry_ = next->action;
                mark();
                // Prepared after the mark and before the trigger, so hiding a window or resetting
                // the slices is in place when the item acts.
                const std::function<bool()> acted = prepare();
                next->action->trigger();
                test::advanceBarrier(DispatchQueue::main(), 1s);
                // A failure is recorded rather than fatal, so the remaining items still run; the
                // message lists every command the radio received since the mark.
                EXPECT_TRUE(runEventsUntil(acted))
                    << next->path << " did nothing; the radio received: "
                    << fmt::format("{}", fmt::join(received(), " | "));
                // Pushed whether or not the item acted, so a failing item is not found again and
                // the loop above always moves on.
                chosen.push_back(next->path);
                chosenActions.push_back(next->action);
            }
        }
        // The sweep collects the menus as the last choice left them.
        for (const Shown& item : everyItem()) {
            if (!item.action->isEnabled()) {
                continue;
            }
            // A window's entry chosen before its window lost its band reads differently now.
            const bool actionChosen = std::find(chosenActions.begin(), chosenActions.end(),
                                                item.action) != chosenActions.end();
            if (!item.action->menu() && !wasChosen(item.path) && !actionChosen) {
                ADD_FAILURE() << "no case for the enabled item " << item.path;
            }
            // An enabled holder counts only if its menu has items; its children were already
            // judged by the check above.
            if (item.action->menu() && item.action->menu()->isEmpty()) {
                ADD_FAILURE() << "the enabled item " << item.path << " opens an empty menu";
            }
        }
        return chosen;
    }

    // Earlier alerts are cleared when the case is prepared, so only an alert raised by this item
    // can satisfy the predicate, matched by the start of its message text.
    std::function<bool()> said(const std::string& start) {
        alerts_.clear();
        return [this, start] {
            return std::any_of(alerts_.begin(), alerts_.end(),
                               [&](const std::string& text) { return text.starts_with(start); });
        };
    }
    // The window is found through the entry's vmWindow property. It must be both visible and the
    // application's active window, so showing it behind another window does not count.
    std::function<bool()> raisesItsWindow() {
        return [this] {
            auto* window = qobject_cast<QWidget*>(
                windowEntry_ ? windowEntry_->property("vmWindow").value<QObject*>() : nullptr);
            return window && window->isVisible() && QApplication::activeWindow() == window;
        };
    }

    void SetUp() override {
        ConnectingFixture::SetUp();
        // opener_ and mail_ record the arguments they were run with and whether they ran, and the
        // Help cases read these.
        opener_ = std::make_unique<test::StandInCommand>("xdg-open");
        mail_ = std::make_unique<test::StandInCommand>("xdg-email");
        // Every alert is answered at once with button 0. A text field in its accessory view first
        // gets Evening, which File > Save As then saves. Each message text is kept for said.
        Alert::setTestResponder([this](Alert& alert) {
            if (auto* field = dynamic_cast<QLineEdit*>(alert.accessoryView())) {
                field->setText(QStringLiteral("Evening"));
            }
            alerts_.push_back(alert.messageText());
            return 0;
        });
    }

    std::unique_ptr<test::StandInCommand> opener_, mail_;
    test::StandInMailProgram mailProgram_;
    std::vector<std::string> alerts_;
    // The entry currently being chosen, read by raisesItsWindow; it is null until the first
    // choice.
    QAction* windowEntry_ = nullptr;
    // The count of radio commands at the last mark; received starts from this point.
    std::size_t marked_ = 0;
};

TEST_F(MenuItems, WithoutARadioOnlyTheProgramsOwnItemsAreEnabledAndEachActs) {
    launch();
    std::vector<std::string> enabled;
    for (const Shown& item : everyItem()) {
        // Window entries are left out of this list; the check below instead requires that at least
        // one of them was chosen and acted.
        if (item.action->isEnabled() && !item.path.starts_with("Window > ")) {
            enabled.push_back(item.path);
        }
    }
    // The expected order is the menus' order, not the table's: collection walks the application
    // menu before Help, and Help lists its items in this order.
    EXPECT_EQ(enabled, (std::vector<std::string>{
                           "velmoraSDR > Preferences…", "velmoraSDR > Check for Updates…",
                           "velmoraSDR > Quit velmoraSDR", "Help > velmoraSDR Help",
                           "Help > velmoraSDR Website", "Help > Send Problem Report…",
                           "Help > Show Debug Log Folder"}));
    const auto chosen = chooseEveryEnabledItem();
    EXPECT_TRUE(std::any_of(chosen.begin(), chosen.end(),
                            [](const std::string& path) { return path.starts_with("Window > "); }));
}

TEST_F(MenuItems, WithTheRadiosSessionEveryEnabledItemActs) {
    launch();
    connectAsGui();
    // Status lines carrying this handle mark the pan and slices below as belonging to this client.
    const std::string ours = "client_handle=0x" + sim->identity().handle;
    // Two slices and two panadapters, plus global, transmit and microphone profile lists. Their
    // entries fill the profile families, and the current global profile gives File > Save its
    // Contest.
    for (const char* status : {
             "radio slices=2 panadapters=2",
             "profile global list=Default^Contest^",
             "profile global current=Contest",
             "profile tx list=Contest^DX^",
             "profile tx current=Contest",
             "profile mic list=Default^Headset^",
             "profile mic current=Default",
         }) {
        ASSERT_TRUE(sim->sendStatus(status));
    }
    ASSERT_TRUE(sim->sendStatus(
        sim::panStatus(test::kPan,
                       "center=14.100000 bandwidth=0.200000 band=20 min_dbm=-130.00 "
                       "max_dbm=-40.00 fps=25 average=40 rfgain=0 waterfall=0x42000000 " +
                           ours)));
    ASSERT_TRUE(sim->sendStatus(
        sim::waterfallStatus(0x42000000, "line_duration=80 color_gain=60 auto_black=1")));
    // Slice A is active and B is not, both are unlocked and on the same pan, and each has three
    // modes, so the mode families offer LSB, USB and CW.
    for (const auto& [number, values] :
         {std::pair{0, "RF_frequency=14.074000 active=1 tx=0 index_letter=A"},
          std::pair{1, "RF_frequency=14.200000 active=0 tx=0 index_letter=B"}}) {
        ASSERT_TRUE(sim->sendStatus(
            sim::sliceStatus(number, std::string("in_use=1 mode=USB mode_list=LSB,USB,CW lock=0 "
                                                 "filter_lo=100 filter_hi=2900 pan=0x40000000 ") +
                                         values + " " + ours)));
    }
    // Waits until the controls reflect every status above; the profiles page showing Contest is
    // what File > Save will save.
    ASSERT_TRUE(runEventsUntil([&] {
        return panadapter(0).panafall && controller->rooms().session->slices().size() == 2 &&
               controller->rooms().prefsWindow->profilesPage().selectedProfile(
                   ProfilesPrefsPage::Kind::global) == "Contest";
    })) << logText();
    controller->rooms().session->setPanUnderHud(controller->rooms().session->pans().front());
    mainControls().tuneModePopup->selectItemWithTitle("Manual Tune");

    const auto chosen = chooseEveryEnabledItem();
    // A sample of paths from across the table, up to the disconnect near its end; CW is the last
    // mode named in mode_list.
    for (const char* expected :
         {"Radio > Disconnect", "Transmit > Tune", "Slices > Remove Slice > B",
          "Panadapter > Slice B Mode > CW", "Panadapter > Add TNF"}) {
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), expected), chosen.end()) << expected;
    }
}

}  // namespace
}  // namespace vm
