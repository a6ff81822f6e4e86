/*
 * Builds the Audio tab's four groups (computer audio, radio audio, voice recordings, DAX devices)
 * in one grid, ties the device pop-ups and the DAX box to stored preferences, and turns widget
 * actions into the page's signals. The methods after the constructor are how the controller fills
 * and reads the page: device lists and choices by side, mic levels in dBfs turned into text, the
 * recorder's state and the DAX status. Operator signals hang on the widgets' action and clicked
 * signals. volumesShown hangs on valueChanged and toggled, which Qt also emits for changes made
 * from code. Showing the tab emits shown after the base handling.
 */
#include "app/windows/AudioPrefsPage.h"

#include "app/windows/WidgetKit.h"

namespace vm {

using namespace kit;

AudioPrefsPage::AudioPrefsPage(QWidget* parent) : PreferencesPage(parent) {
    auto* grid = new QGridLayout(this);

    auto* computer = group(grid, 0, 0, QStringLiteral("Computer audio (remote audio)"));
    remoteAudioCheckBox =
        checkBox(this, QStringLiteral("remoteAudioCheckBox"),
                 QStringLiteral("Play the radio's audio here and send this microphone"));
    row(computer, {}, {remoteAudioCheckBox});
    audioInputDevicesPopup = popUp(this, QStringLiteral("audioInputDevicesPopup"));
    audioOutputDevicesPopup = popUp(this, QStringLiteral("audioOutputDevicesPopup"));
    audioInputDevicesPopup->setMinimumWidth(220);
    audioOutputDevicesPopup->setMinimumWidth(220);
    row(computer, QStringLiteral("Input"), {audioInputDevicesPopup});
    row(computer, QStringLiteral("Output"), {audioOutputDevicesPopup});
    audioSystemStatus = label(this, QStringLiteral("audioSystemStatus"));
    audioSystemStatus->setWordWrap(true);
    audioSystemStatus->hide();
    row(computer, {}, {audioSystemStatus});
    micLevelIndicator = levelIndicator(this, QStringLiteral("micLevelIndicator"));
    micLevelText = textField(this, QStringLiteral("micLevelText"), true);
    micPeakLevelIndicator = levelIndicator(this, QStringLiteral("micPeakLevelIndicator"));
    micPeakLevelText = textField(this, QStringLiteral("micPeakLevelText"), true);
    // Both mic meters share one scale: -60 to 0 dBfs, warning from -10 and critical from -3. So a
    // -12 dBfs level sits in the normal part and -5 in the warning part.
    for (LevelIndicator* meter : {micLevelIndicator, micPeakLevelIndicator}) {
        meter->setMinValue(-60);
        meter->setMaxValue(0);
        meter->setWarningValue(-10);
        meter->setCriticalValue(-3);
        meter->setMinimumWidth(180);
        meter->setDoubleValue(-60);  // empty until a level is measured, not full
    }
    row(computer, QStringLiteral("Mic level"), {micLevelIndicator, micLevelText});
    row(computer, QStringLiteral("Mic peak"), {micPeakLevelIndicator, micPeakLevelText});

    auto* radio = group(grid, 0, 1, QStringLiteral("Radio audio"));
    radioSpeakerMuteCheckBox =
        checkBox(this, QStringLiteral("radioSpeakerMuteCheckBox"), QStringLiteral("On"));
    levelRow(radio, this, QStringLiteral("Speaker"), radioSpeakerVolumeSlider,
             QStringLiteral("radioSpeakerVolumeSlider"), radioSpeakerVolumeText,
             QStringLiteral("radioSpeakerVolumeText"), radioSpeakerMuteCheckBox);
    // The speaker level also shows the computer's playback volume (showRadioSpeakerVolume), in
    // percent, so its range is the page's own.
    radioSpeakerVolumeSlider->setMinValue(0);
    radioSpeakerVolumeSlider->setMaxValue(100);
    radioHeadsetMuteCheckBox =
        checkBox(this, QStringLiteral("radioHeadsetMuteCheckBox"), QStringLiteral("On"));
    levelRow(radio, this, QStringLiteral("Headphones"), radioHeadsetVolumeSlider,
             QStringLiteral("radioHeadsetVolumeSlider"), radioHeadsetVolumeText,
             QStringLiteral("radioHeadsetVolumeText"), radioHeadsetMuteCheckBox);
    micListPopup = popUp(this, QStringLiteral("micListPopup"));
    row(radio, QStringLiteral("Microphone"), {micListPopup});
    levelRow(radio, this, QStringLiteral("Mic level"), radioMicLevelSlider,
             QStringLiteral("radioMicLevelSlider"), radioMicLevelText,
             QStringLiteral("radioMicLevelText"));
    radioMicBiasEnabledCheckBox =
        checkBox(this, QStringLiteral("radioMicBiasEnabledCheckBox"), QStringLiteral("Bias"));
    radioMicBoostEnabledCheckBox = checkBox(this, QStringLiteral("radioMicBoostEnabledCheckBox"),
                                            QStringLiteral("+20 dB boost"));
    row(radio, {}, {radioMicBiasEnabledCheckBox, radioMicBoostEnabledCheckBox});
    radioPhoneMonitorCheckBox =
        checkBox(this, QStringLiteral("radioPhoneMonitorCheckBox"), QStringLiteral("On"));
    levelRow(radio, this, QStringLiteral("Monitor"), radioPhoneMonitorGainSlider,
             QStringLiteral("radioPhoneMonitorGainSlider"), radioPhoneMonitorGainText,
             QStringLiteral("radioPhoneMonitorGainText"), radioPhoneMonitorCheckBox);

    // The recording controls start hidden.
    auto* recording = group(grid, 1, 0, QStringLiteral("Voice recordings"), 1, 2);
    recorded_filesPopUp = popUp(this, QStringLiteral("recorded_filesPopUp"));
    recorded_filesPopUp->setMinimumWidth(240);
    recordStopButton = button(this, QStringLiteral("recordStopButton"), QStringLiteral("Stop"));
    recordStopButton->setCheckable(true);  // on while recording
    fileTransmitButton =
        button(this, QStringLiteral("fileTransmitButton"), QStringLiteral("Transmit File"));
    elapsedSecondsLabel = label(this, QStringLiteral("elapsedSecondsLabel"));
    leftPowerIndicator = levelIndicator(this, QStringLiteral("leftPowerIndicator"));
    rightPowerIndicator = levelIndicator(this, QStringLiteral("rightPowerIndicator"));
    row(recording, QStringLiteral("File"),
        {recorded_filesPopUp, recordStopButton, fileTransmitButton, elapsedSecondsLabel});
    row(recording, QStringLiteral("Left"), {leftPowerIndicator});
    row(recording, QStringLiteral("Right"), {rightPowerIndicator});
    // One list serves both the initial hiding and the box's visibility rule, so a new recording
    // control must be added here to follow both.
    const std::vector<QWidget*> recordingControls{recorded_filesPopUp, recordStopButton,
                                                  fileTransmitButton,  leftPowerIndicator,
                                                  rightPowerIndicator, elapsedSecondsLabel};
    for (QWidget* hidden : recordingControls) {
        hidden->hide();
    }
    // The box and its captions show only with a control to caption.
    showWhileAnyShown(recording->parentWidget(), recordingControls);
    auto* dax = group(grid, 2, 0, QStringLiteral("DAX audio devices"), 1, 2);
    daxDevicesCheckBox = checkBox(
        this, QStringLiteral("daxDevicesCheckBox"),
        QStringLiteral("Offer the DAX channels to digital-mode programs as sound devices"));
    daxDevicesCheckBox->setToolTip(
        QStringLiteral("Each DAX channel a slice is set to becomes a microphone named "
                       "\"velmoraSDR DAX 1\" to \"velmoraSDR DAX 8\"; what is played into "
                       "\"velmoraSDR DAX TX\" is transmitted while the transmit audio source is "
                       "DAX."));
    daxDevicesStatus = label(this, QStringLiteral("daxDevicesStatus"), QStringLiteral("Off"));
    daxDevicesStatus->setWordWrap(true);
    // The operator can select the status text with the mouse and copy it.
    daxDevicesStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row(dax, {}, {daxDevicesCheckBox});
    // rowCount() is the first free row after the check box's row, so the status gets its own line
    // across three columns.
    dax->addWidget(daxDevicesStatus, dax->rowCount(), 0, 1, 3);
    // Column 2 takes the spare width, so the status line wraps at the group's full width.
    dax->setColumnStretch(2, 1);
    // Row 3, below the DAX group, takes the spare height, which keeps the groups packed at the
    // top.
    grid->setRowStretch(3, 1);

    // The input and output pop-ups use the same preference keys that setAudioDevices reads back
    // through selectChoice after refilling them.
    stored_.popUp(audioInputDevicesPopup, prefs::audioInputDevice);
    stored_.checkBox(daxDevicesCheckBox, prefs::daxDevices);
    stored_.popUp(audioOutputDevicesPopup, prefs::audioOutputDevice);

    connect(audioInputDevicesPopup, &PopUpButton::action, this,
            [this] { emit audioInputDevicesPopupChanged(audioInputDevicesPopup->title()); });
    connect(audioOutputDevicesPopup, &PopUpButton::action, this,
            [this] { emit audioOutputDevicesPopupChanged(audioOutputDevicesPopup->title()); });
    connect(remoteAudioCheckBox, &CheckBox::action, this,
            [this] { emit remoteAudioCheckBoxChanged(remoteAudioCheckBox->state()); });
    // valueChanged and toggled fire for changes made from code too. So setRemoteAudio, or a slider
    // moved by code, also emits volumesShown.
    for (Slider* level : {radioSpeakerVolumeSlider, radioHeadsetVolumeSlider}) {
        connect(level, &QSlider::valueChanged, this, &AudioPrefsPage::volumesShown);
    }
    for (CheckBox* box :
         {radioSpeakerMuteCheckBox, radioHeadsetMuteCheckBox, remoteAudioCheckBox}) {
        connect(box, &QCheckBox::toggled, this, &AudioPrefsPage::volumesShown);
    }
    connect(daxDevicesCheckBox, &CheckBox::action, this,
            [this] { emit daxDevicesCheckBoxChanged(daxDevicesCheckBox->state()); });
    // Because the button is checkable, clicked carries its new checked state: pressing it up gives
    // true (start) and pressing it down again gives false (stop).
    connect(recordStopButton, &QPushButton::clicked, this, &AudioPrefsPage::recordSoundFile);
    // Sends the title of the file shown in the list; with the list empty that title is whatever
    // the pop-up gives for no selection.
    connect(fileTransmitButton, &QPushButton::clicked, this,
            [this] { emit transmitSoundFile(recorded_filesPopUp->title()); });
}

PopUpButton* AudioPrefsPage::devicePopup(Side side) const {
    return side == Side::input ? audioInputDevicesPopup : audioOutputDevicesPopup;
}

// Entries are cleared and rebuilt, so the old selection is lost until selectChoice restores the
// stored one. For example, {"System", ""} and {"Headset", "X"} give two entries, and only the
// second carries data.
void AudioPrefsPage::setAudioDevices(Side side, const std::vector<Device>& devices) {
    PopUpButton* popup = devicePopup(side);
    popup->clear();
    for (const Device& device : devices) {
        // Each device is its own entry, with the device kept on it, even when two share a name.
        if (device.uid.empty()) {
            popup->addItem(QString::fromStdString(device.title));
        } else {
            popup->addItem(QString::fromStdString(device.title),
                           QString::fromStdString(device.uid));
        }
    }
    selectChoice(popup, side == Side::input ? prefs::audioInputDevice : prefs::audioOutputDevice);
}

// The title alone can't tell apart two devices of one name; audioDeviceUid can.
std::string AudioPrefsPage::audioDevice(Side side) const { return devicePopup(side)->title(); }

std::string AudioPrefsPage::audioDeviceUid(Side side) const {
    // An entry added without data holds an invalid QVariant, whose toString is empty. So "System"
    // yields "".
    return devicePopup(side)->currentData().toString().toStdString();
}

void AudioPrefsPage::showAudioDevice(Side side, const std::string& title) {
    PopUpButton* popup = devicePopup(side);
    // An unknown title gives -1 and leaves the current selection as it was.
    if (const int index = popup->indexOfItemWithTitle(title); index >= 0) {
        popup->selectItemAtIndex(index);
    }
}

bool AudioPrefsPage::remoteAudio() const { return remoteAudioCheckBox->state(); }

void AudioPrefsPage::setRemoteAudio(bool on) { remoteAudioCheckBox->setState(on); }

void AudioPrefsPage::setRecordStopButtonTitle(const std::string& title) {
    recordStopButton->setText(QString::fromStdString(title));
    // Only the exact title "Stop" holds the button down; any other title, such as "Record",
    // releases it. setChecked doesn't emit clicked, so recordSoundFile is not sent.
    recordStopButton->setChecked(title == "Stop");
}

void AudioPrefsPage::setElapsedSecondsLabelHidden(bool hidden) {
    elapsedSecondsLabel->setHidden(hidden);
}

void AudioPrefsPage::setElapsedSecondsLabel(const std::string& text) {
    elapsedSecondsLabel->setText(QString::fromStdString(text));
}

void AudioPrefsPage::setLeftPowerIndicator(double level) {
    leftPowerIndicator->setDoubleValue(level);
}

void AudioPrefsPage::setRightPowerIndicator(double level) {
    rightPowerIndicator->setDoubleValue(level);
}

// The list is rebuilt by clearing it, adding each file and then selecting one.
void AudioPrefsPage::removeAllRecordedFiles() { recorded_filesPopUp->clear(); }

void AudioPrefsPage::addRecordedFile(const std::string& title) {
    recorded_filesPopUp->addItem(QString::fromStdString(title));
}

void AudioPrefsPage::selectRecordedFile(const std::string& title) {
    recorded_filesPopUp->selectItemWithTitle(title);
}

bool AudioPrefsPage::daxDevices() const { return daxDevicesCheckBox->state(); }

void AudioPrefsPage::showDaxDevicesStatus(const std::string& text) {
    daxDevicesStatus->setText(QString::fromStdString(text));
}

// A checked box means the speaker is on, as its "On" caption says; the same holds for the
// headphone box.
bool AudioPrefsPage::radioSpeakerOn() const { return radioSpeakerMuteCheckBox->state(); }

double AudioPrefsPage::radioSpeakerVolume() const {
    return radioSpeakerVolumeSlider->doubleValue();
}

bool AudioPrefsPage::radioHeadsetOn() const { return radioHeadsetMuteCheckBox->state(); }

double AudioPrefsPage::radioHeadsetVolume() const {
    return radioHeadsetVolumeSlider->doubleValue();
}

// The number is truncated toward zero, not rounded: 42.9 shows as 42, while the slider gets 42.9.
void AudioPrefsPage::showRadioSpeakerVolume(double volume) {
    radioSpeakerVolumeSlider->setDoubleValue(volume);
    radioSpeakerVolumeText->setIntValue(int(volume));
}

namespace {

// Below what any converter delivers (24 bits reach about -144 dBfs) a level means no samples or
// only zeros: no microphone, or one that is silent. The remote-audio engine reports -300 then.
constexpr double kNoSignalDbfs = -150;

std::string levelText(double dbfs) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also reads
    // "No signal", as do -150 and the engine's -300.
    if (!(dbfs > kNoSignalDbfs)) {
        return "No signal";
    }
    // Zero decimals with 'f' rounds: -12.4 gives "-12 dBfs" and -12.6 gives "-13 dBfs".
    return QStringLiteral("%1 dBfs").arg(dbfs, 0, 'f', 0).toStdString();
}

}  // namespace

void AudioPrefsPage::showMicLevel(double dbfs) {
    // The indicator gets the raw level even at -300; only the text turns it into "No signal".
    micLevelIndicator->setDoubleValue(dbfs);
    micLevelText->setStringValue(levelText(dbfs));
}

void AudioPrefsPage::showMicPeakLevel(double dbfs) {
    micPeakLevelIndicator->setDoubleValue(dbfs);
    micPeakLevelText->setStringValue(levelText(dbfs));
}

void AudioPrefsPage::showAudioSystemStatus(const std::string& text) {
    audioSystemStatus->setText(QString::fromStdString(text));
    // The label's visibility follows the text, so passing an empty string both clears and hides
    // it.
    audioSystemStatus->setVisible(!text.empty());
}

void AudioPrefsPage::showEvent(QShowEvent* event) {
    // The base handling runs first, so listeners that refill the device pop-ups on shown find the
    // page already shown.
    PreferencesPage::showEvent(event);
    emit shown();
}

}  // namespace vm

#include "moc_AudioPrefsPage.cpp"
