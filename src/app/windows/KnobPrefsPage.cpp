/*
 * Builds the preferences tab for the DoroControl tuning knob: the enable check box with its light
 * and status line, the serial port, and what the knob and each of its three buttons do. stored_
 * binds each choice to its preference key, and every change is sent on as a signal carrying the
 * new state or pop-up title. The public methods let the controller refill and reselect the port
 * list, read the chosen task indices, and set the check box, light and status from outside.
 */
#include "app/windows/KnobPrefsPage.h"

#include "app/windows/SerialPortChoice.h"
#include "app/windows/WidgetKit.h"

namespace vm {

using namespace kit;

namespace {

// What turning the knob, or one of its buttons, can do.
const QStringList kKnobTasks{"Nothing",
                             "Active Slice VFO",
                             "Alternate Slice VFO",
                             "Volume Active Slice",
                             "Volume Alternate Slice",
                             "Master Volume",
                             "Active Slice RIT Level",
                             "Active Slice XIT Level",
                             "Active Slice Agc-T Level",
                             "Alternate Slice Agc-T Level"};

}  // namespace

KnobPrefsPage::KnobPrefsPage(QWidget* parent) : PreferencesPage(parent) {
    auto* grid = new QGridLayout(this);
    // Only group (0, 0) holds widgets; row 1 and column 1 take the stretch.
    auto* knob = group(grid, 0, 0, QStringLiteral("DoroControl tuning knob"));
    doroControlCheckBox =
        checkBox(this, QStringLiteral("doroControlCheckBox"), QStringLiteral("Use the knob"));
    doroControlLightButton = imageButton(this, QStringLiteral("doroControlLightButton"));
    // The light is a small fixed square next to the check box.
    doroControlLightButton->setFixedSize(18, 18);
    doroControlStatus = label(this, QStringLiteral("doroControlStatus"));
    row(knob, {}, {doroControlCheckBox, doroControlLightButton, doroControlStatus});
    serialPortPopup = popUp(this, QStringLiteral("serialPortPopup"));
    serialPortPopup->setMinimumWidth(260);
    row(knob, QStringLiteral("Serial port"), {serialPortPopup});
    // Index 0 of the task pop-up is "Nothing"; the indices follow kKnobTasks.
    doroControlTaskPopup = popUp(this, QStringLiteral("doroControlTaskPopup"), kKnobTasks);
    row(knob, QStringLiteral("Knob turns"), {doroControlTaskPopup});
    for (int i = 0; i < 3; ++i) {
        doroControlAuxPopups[i] = popUp(this, QStringLiteral("doroControlAux%1Popup").arg(i + 1),
                                        kKnobTasks + QStringList{"MOX"});
        row(knob, QStringLiteral("Button %1").arg(i + 1), {doroControlAuxPopups[i]});
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // Ties each widget to its preference key, one key per aux button in order.
    stored_.popUp(serialPortPopup, prefs::doroControlPort);
    stored_.checkBox(doroControlCheckBox, prefs::doroControl);
    stored_.popUp(doroControlTaskPopup, prefs::doroControlTask);
    for (std::size_t i = 0; i < prefs::doroControlAux.size(); ++i) {
        stored_.popUp(doroControlAuxPopups[i], prefs::doroControlAux[i]);
    }

    // The signal carries the check box's state as it is after the click.
    connect(doroControlCheckBox, &CheckBox::action, this,
            [this] { emit doroControlCheckBoxChanged(doroControlCheckBox->state()); });
    connect(serialPortPopup, &PopUpButton::action, this,
            [this] { emit doroPortPopupChanged(serialPortPopup->title()); });
    connect(doroControlTaskPopup, &PopUpButton::action, this,
            [this] { emit doroControlTaskPopupChanged(doroControlTaskPopup->title()); });
    for (int i = 0; i < 3; ++i) {
        PopUpButton* popup = doroControlAuxPopups[i];
        // i and popup are captured by value, so each lambda reports its own button, numbered 1 to
        // 3.
        connect(popup, &PopUpButton::action, this,
                [this, i, popup] { emit doroControlAuxPopupChanged(i + 1, popup->title()); });
    }
}

void KnobPrefsPage::reloadSerialPorts() {
    // Clearing first keeps ports from being listed twice; it also drops the selection, which
    // restoreSerialPort can set again from the stored preference.
    serialPortPopup->clear();
    findPorts(serialPortPopup);
}

void KnobPrefsPage::restoreSerialPort() { selectChoice(serialPortPopup, prefs::doroControlPort); }

// The pop-up's title is the chosen port's name.
std::string KnobPrefsPage::serialPort() const { return serialPortPopup->title(); }

bool KnobPrefsPage::doroControl() const { return doroControlCheckBox->state(); }

void KnobPrefsPage::setDoroControl(bool on) { doroControlCheckBox->setState(on); }

void KnobPrefsPage::setDoroControlEnabled(bool enabled) {
    doroControlCheckBox->setEnabled(enabled);
}

int KnobPrefsPage::taskIndex() const { return doroControlTaskPopup->indexOfSelectedItem(); }

// Buttons are numbered 1 to 3 and map to popups 0 to 2; any other number gives -1, as a pop-up
// with no selection would.
int KnobPrefsPage::auxTaskIndex(int button) const {
    return button >= 1 && button <= 3
               ? doroControlAuxPopups[std::size_t(button - 1)]->indexOfSelectedItem()
               : -1;
}

void KnobPrefsPage::setStatus(const std::string& status) {
    doroControlStatus->setText(QString::fromStdString(status));
}

void KnobPrefsPage::setLightImage(const QImage& image) { doroControlLightButton->setImage(image); }

}  // namespace vm

#include "moc_KnobPrefsPage.cpp"
