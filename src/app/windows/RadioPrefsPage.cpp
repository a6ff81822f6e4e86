/*
 * Builds the Radio preferences page: two radio tables sharing one column set, a group of start-up
 * check boxes in two columns, a hidden remote-access box, and a CAT server group with address and
 * port fields. The constructor registers the boxes and fields with stored_. It then maps each
 * box's action to a bool signal, each field edit to a string signal, and each table double-click
 * to a row signal. Callers drive the page through setters for status text, table data sources, the
 * remote-access identity and the busy indicator. restore, defaults and uncheckDoroLinkButton each
 * re-run showLoginAllowed, so the login button follows the use box even when its state changes
 * without its action.
 */
#include "app/windows/RadioPrefsPage.h"

#include "app/windows/WidgetKit.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TableView.h"

#include <QFontMetrics>

namespace vm {

using namespace kit;

namespace {

std::vector<TableColumn> radioColumns() {
    // Only the name and callsign columns are editable; every other column only displays.
    std::vector<TableColumn> columns{
        TableColumn("name", "Name", 130).editable(),
        TableColumn("callsign", "Callsign", 90).editable(),
        TableColumn("model", "Model", 80),
        TableColumn("ipAddress", "Address", 120),
        TableColumn("port", "Port", 60),
        TableColumn("serialNum", "Serial", 150),
        TableColumn("version", "Version", 100),
        TableColumn("status", "Status", 90),
        TableColumn("dpVersion", "Protocol", 70),
        TableColumn("max_licensed_version", "Licensed", 80),
        TableColumn("requires_additional_license", "Needs Licence", 90),
        TableColumn("radio_license_id", "Licence ID", 120)};
    return columns;
}

// A table of radios whose column layout is kept under its autosave name.
TableView* radioTable(QWidget* parent, const QString& name, const std::string& autosaveName,
                      int minimumHeight) {
    // Both tables are built here, so they share the same columns and differ only in object name,
    // autosave key and minimum height.
    auto* table = new TableView(parent);
    table->setObjectName(name);
    table->setColumns(radioColumns());
    table->setAutosaveName(autosaveName);
    table->setMinimumHeight(minimumHeight);
    return table;
}

}  // namespace

RadioPrefsPage::RadioPrefsPage(QWidget* parent) : PreferencesPage(parent) {
    setObjectName(QStringLiteral("radioPrefsView"));
    auto* grid = new QGridLayout(this);

    // The page fits the window at both scales without scrolling (its last rows were cut at the
    // window's edge): the tables take what height is left, down to a row each, the start-up
    // options stand in two columns over the CAT server's box, the DoroLink box beside them.
    auto* radios = group(grid, 0, 0, QStringLiteral("Radios on the network"), 1, 2);
    // Clearing the alignment lets the group fill its cell, so the tables can grow with the stretch
    // that row 0 gets further down.
    grid->itemAtPosition(0, 0)->setAlignment({});
    radioTableView =
        radioTable(this, QStringLiteral("radioTableView"), "vmsdr_local_table_settings", 64);
    radios->addWidget(radioTableView, 0, 0, 1, 2);
    frameStatus1 = label(this, QStringLiteral("frameStatus1"));
    radios->addWidget(frameStatus1, 1, 0, 1, 2);
    remoteRadioLabel =
        label(this, QStringLiteral("remoteRadioLabel"), QStringLiteral("DoroLink radios"));
    // Only the label is hidden here; showDoroLink shows it together with auth_box.
    remoteRadioLabel->hide();
    radios->addWidget(remoteRadioLabel, 2, 0, 1, 2);
    remoteRadioTableView =
        radioTable(this, QStringLiteral("remoteRadioTableView"), "vmsdr_remote_table_settings", 44);
    radios->addWidget(remoteRadioTableView, 3, 0, 1, 2);

    auto* options = group(grid, 1, 0, QStringLiteral("Start-up and windows"));
    auto_connect = checkBox(this, QStringLiteral("auto_connect"),
                            QStringLiteral("Connect to the last radio at start"));
    check_for_updates = checkBox(this, QStringLiteral("check_for_updates"),
                                 QStringLiteral("Check for updates at start"));
    darkWindowsCheckBox =
        checkBox(this, QStringLiteral("darkWindowsCheckBox"), QStringLiteral("Dark windows"));
    hideHudInBackgroundCheckBox = checkBox(this, QStringLiteral("hideHudInBackgroundCheckBox"),
                                           QStringLiteral("Hide the HUD while in the background"));
    muteAlternateVFOCheckBox = checkBox(this, QStringLiteral("muteAlternateVFOCheckBox"),
                                        QStringLiteral("Mute all slices but the active one"));
    tuneTrvlCheckBox = checkBox(this, QStringLiteral("tuneTrvlCheckBox"),
                                QStringLiteral("Tell Tarvelo the frequency"));
    debug_enabled =
        checkBox(this, QStringLiteral("debug_enabled"), QStringLiteral("Detailed debug log"));
    // In two columns, down then across.
    int at = 0;
    for (CheckBox* box :
         {auto_connect, check_for_updates, darkWindowsCheckBox, hideHudInBackgroundCheckBox,
          muteAlternateVFOCheckBox, tuneTrvlCheckBox, debug_enabled}) {
        // Row at % 4 and column at / 4 fill column 0 down to row 3 before starting column 1. For
        // the seven boxes, tuneTrvlCheckBox has at = 5 and lands at row 1, column 1, and
        // debug_enabled has at = 6 and lands at row 2, column 1.
        options->addWidget(box, at % 4, at / 4);
        ++at;
    }

    auth_box = new QGroupBox(QStringLiteral("DoroLink remote access"), this);
    auth_box->setObjectName(QStringLiteral("auth_box"));
    // The remote-access box stays out of sight until showDoroLink is called.
    auth_box->hide();
    auto* auth = new QGridLayout(auth_box);
    authUseDoroLinkButton =
        checkBox(auth_box, QStringLiteral("authUseDoroLinkButton"), QStringLiteral("Use DoroLink"));
    authProgressIndicator = new ProgressIndicator(auth_box);
    authProgressIndicator->setObjectName(QStringLiteral("authProgressIndicator"));
    authDoroLinkServerStatus = imageButton(auth_box, QStringLiteral("authDoroLinkServerStatus"));
    authDoroLinkServerStatus->setFixedSize(18, 18);
    authDoroLinkServerStatus->setToolTip(QStringLiteral("DoroLink server"));
    auth_login_button =
        button(auth_box, QStringLiteral("auth_login_button"), QStringLiteral("Log In…"));
    auth_net_button =
        button(auth_box, QStringLiteral("auth_net_button"), QStringLiteral("Network Test…"));
    auth_status = label(auth_box, QStringLiteral("auth_status"), QStringLiteral("DoroLink"));
    auth_email = label(auth_box, QStringLiteral("auth_email"));
    auth_picture = label(auth_box, QStringLiteral("auth_picture"));
    auth_picture->setFixedSize(48, 48);
    auth_picture->setScaledContents(true);
    auth->addWidget(authUseDoroLinkButton, 0, 0);
    auth->addWidget(authDoroLinkServerStatus, 0, 1);
    auth->addWidget(authProgressIndicator, 0, 2);
    // The picture spans rows 1 and 2 of column 0, with the status and email text beside it, each
    // spanning three columns.
    auth->addWidget(auth_picture, 1, 0, 2, 1);
    auth->addWidget(auth_status, 1, 1, 1, 3);
    auth->addWidget(auth_email, 2, 1, 1, 3);
    auth->addWidget(auth_login_button, 3, 0);
    auth->addWidget(auth_net_button, 3, 1, 1, 2);
    auth->setColumnStretch(3, 1);
    // The box sits in column 1 from row 1 down two rows, beside both the options and the CAT
    // groups. Top alignment keeps it at its own height instead of filling both rows.
    grid->addWidget(auth_box, 1, 1, 2, 1, Qt::AlignTop);
    auto* cat = group(grid, 2, 0, QStringLiteral("CAT server (rigctld protocol)"));
    catServerCheckBox = checkBox(this, QStringLiteral("catServerCheckBox"),
                                 QStringLiteral("Let other programs control the radio"));
    catServerCheckBox->setToolTip(
        QStringLiteral("Loggers, digital-mode programs and satellite trackers connect here as "
                       "to rigctld (hamlib's rig model 2, \"NET rigctl\")."));
    catServerAddressField = textField(this, QStringLiteral("catServerAddressField"));
    catServerAddressField->setToolTip(
        QStringLiteral("An address of this computer, \"localhost\", or empty for every "
                       "interface. Any program that reaches it can key the transmitter."));
    catServerPortField = textField(this, QStringLiteral("catServerPortField"));
    // Five characters cover any port up to 65535. The width is six zeros' advance plus 12 pixels,
    // so the digits never scroll inside the field.
    catServerPortField->setMaxLength(5);
    catServerPortField->setFixedWidth(
        QFontMetrics(catServerPortField->font()).horizontalAdvance(QStringLiteral("000000")) + 12);
    catServerStatus = label(this, QStringLiteral("catServerStatus"), QStringLiteral("Off"));
    catServerStatus->setWordWrap(true);
    // The warning starts empty and hidden; setCatServerAddressWarning shows it only when it has
    // text.
    catServerAddressWarning = label(this, QStringLiteral("catServerAddressWarning"), {});
    catServerAddressWarning->setWordWrap(true);
    catServerAddressWarning->setHidden(true);
    row(cat, {}, {catServerCheckBox});
    row(cat, QStringLiteral("Address"), {catServerAddressField});
    // Right under the field, as wide as the group.
    cat->addWidget(catServerAddressWarning, cat->rowCount(), 1, 1, 2);
    row(cat, QStringLiteral("Port"), {catServerPortField});
    // The status text takes the next free row and spans all three columns.
    cat->addWidget(catServerStatus, cat->rowCount(), 0, 1, 3);
    cat->setColumnStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Only row 0 stretches, so any spare height goes to the radio tables.
    grid->setRowStretch(0, 1);

    stored_.checkBox(hideHudInBackgroundCheckBox, prefs::hideHudInBackground);
    stored_.checkBox(debug_enabled, prefs::debugState);
    stored_.checkBox(muteAlternateVFOCheckBox, prefs::muteAlternateAudio);
    stored_.checkBox(check_for_updates, prefs::checkForUpdates);
    stored_.checkBox(auto_connect, prefs::autoConnect);
    stored_.checkBox(tuneTrvlCheckBox, prefs::tuneTrvl);
    stored_.checkBox(authUseDoroLinkButton, prefs::authUseDoroLink);
    stored_.checkBox(darkWindowsCheckBox, prefs::darkWindows);
    stored_.checkBox(catServerCheckBox, prefs::catServer);
    stored_.textField(catServerAddressField, prefs::catServerAddress);
    // The port is stored as an integer and shown as text: 4532 shows as "4532", and the key's
    // default is used when nothing is stored.
    stored_.integerField(catServerPortField, prefs::catServerPort);

    // Each box is paired with its signal, so one loop wires all nine.
    const std::pair<CheckBox*, void (RadioPrefsPage::*)(bool)> boxes[] = {
        {debug_enabled, &RadioPrefsPage::debugChanged},
        {check_for_updates, &RadioPrefsPage::checkForUpdatesChanged},
        {auto_connect, &RadioPrefsPage::autoConnectChanged},
        {tuneTrvlCheckBox, &RadioPrefsPage::tuneTrvlCheckBoxChanged},
        {darkWindowsCheckBox, &RadioPrefsPage::darkWindowsChanged},
        {muteAlternateVFOCheckBox, &RadioPrefsPage::muteAlternateVFOCheckBoxChanged},
        {hideHudInBackgroundCheckBox, &RadioPrefsPage::hideHudInBackgroundChanged},
        {authUseDoroLinkButton, &RadioPrefsPage::authUseDoroLinkButtonPressed},
        {catServerCheckBox, &RadioPrefsPage::catServerCheckBoxChanged}};
    for (const auto& [box, signal] : boxes) {
        connect(box, &CheckBox::action, this,
                [this, box, signal] { (this->*signal)(box->state()); });
    }
    // The field's text is emitted as typed, without parsing, when editing ends.
    connect(catServerAddressField, &TextField::endEditing, this,
            [this] { emit catServerAddressChanged(catServerAddressField->stringValue()); });
    connect(catServerPortField, &TextField::endEditing, this,
            [this] { emit catServerPortChanged(catServerPortField->stringValue()); });
    // The double-click's own row argument is ignored; the signal carries the table's selected row
    // at that moment.
    connect(radioTableView, &TableView::doubleAction, this,
            [this](int) { emit radioTableDoubleClick(radioTableView->selectedRow()); });
    connect(remoteRadioTableView, &TableView::doubleAction, this,
            [this](int) { emit remoteRadioTableDoubleClick(remoteRadioTableView->selectedRow()); });
    // This is a second connection on the same action. Qt calls connections in the order they were
    // made, so authUseDoroLinkButtonPressed is emitted first, and then the login button is enabled
    // only while the box is checked.
    connect(authUseDoroLinkButton, &CheckBox::action, this, &RadioPrefsPage::showLoginAllowed);
    connect(auth_login_button, &QPushButton::clicked, this,
            &RadioPrefsPage::authLoginButton_Pressed);
    connect(auth_net_button, &QPushButton::clicked, this, &RadioPrefsPage::authNetButton_Pressed);
}

void RadioPrefsPage::restore() {
    // The base restore sets the use box from its key without its action, so the login button is
    // updated here to match.
    PreferencesPage::restore();
    showLoginAllowed();
}

void RadioPrefsPage::defaults() {
    // After resetting to defaults, the login button is updated here to match the use box, as after
    // a restore.
    PreferencesPage::defaults();
    showLoginAllowed();
}

void RadioPrefsPage::showLoginAllowed() {
    auth_login_button->setEnabled(authUseDoroLinkButton->state());
}

bool RadioPrefsPage::debugEnabled() const { return debug_enabled->state(); }
bool RadioPrefsPage::checkForUpdates() const { return check_for_updates->state(); }
bool RadioPrefsPage::autoConnect() const { return auto_connect->state(); }
void RadioPrefsPage::setAutoConnect(bool on) { auto_connect->setState(on); }
bool RadioPrefsPage::darkWindows() const { return darkWindowsCheckBox->state(); }
bool RadioPrefsPage::hideHudInBackground() const { return hideHudInBackgroundCheckBox->state(); }
bool RadioPrefsPage::muteAlternateVFO() const { return muteAlternateVFOCheckBox->state(); }
bool RadioPrefsPage::tuneTrvl() const { return tuneTrvlCheckBox->state(); }

void RadioPrefsPage::setStatusText(const QString& text) { frameStatus1->setText(text); }

bool RadioPrefsPage::catServer() const { return catServerCheckBox->state(); }
std::string RadioPrefsPage::catServerAddress() const {
    return catServerAddressField->stringValue();
}
std::string RadioPrefsPage::catServerPort() const { return catServerPortField->stringValue(); }
void RadioPrefsPage::setCatServerPort(int port) {
    // The port is written as text: 5300 shows as "5300".
    catServerPortField->setStringValue(std::to_string(port));
}
void RadioPrefsPage::setCatServerStatus(const QString& text) { catServerStatus->setText(text); }
void RadioPrefsPage::setCatServerAddressWarning(const QString& text) {
    catServerAddressWarning->setText(text);
    // Empty text hides the warning, so passing an empty string clears it and hides it in one call.
    catServerAddressWarning->setHidden(text.isEmpty());
}
void RadioPrefsPage::reloadLocalRadios() { radioTableView->reloadData(); }
void RadioPrefsPage::reloadRemoteRadios() { remoteRadioTableView->reloadData(); }

void RadioPrefsPage::showDoroLink() {
    auth_box->show();
    remoteRadioLabel->show();
}

void RadioPrefsPage::setNetworkTestEnabled(bool enabled) { auth_net_button->setEnabled(enabled); }

// The indicator animates while busy is true and stops when it is false.
void RadioPrefsPage::setDoroLinkBusy(bool busy) {
    if (busy) {
        authProgressIndicator->startAnimation();
    } else {
        authProgressIndicator->stopAnimation();
    }
}

void RadioPrefsPage::setDoroLinkServerImage(const QImage& image) {
    authDoroLinkServerStatus->setImage(image);
}

void RadioPrefsPage::setDoroLinkServerToolTip(const QString& text) {
    authDoroLinkServerStatus->setToolTip(text);
}

bool RadioPrefsPage::useDoroLink() const { return authUseDoroLinkButton->state(); }

void RadioPrefsPage::uncheckDoroLinkButton() {
    authUseDoroLinkButton->setState(false);
    // The login button is updated here directly, rather than left to the box's action connection.
    showLoginAllowed();
}

int RadioPrefsPage::selectedLocalRow() const { return radioTableView->selectedRow(); }
int RadioPrefsPage::selectedRemoteRow() const { return remoteRadioTableView->selectedRow(); }

// The table receives a weak_ptr, so it holds no ownership of the source.
void RadioPrefsPage::setLocalRadioSource(std::weak_ptr<TableDataSource> source) {
    radioTableView->setDataSource(std::move(source));
}

void RadioPrefsPage::setRemoteRadioSource(std::weak_ptr<TableDataSource> source) {
    remoteRadioTableView->setDataSource(std::move(source));
}

void RadioPrefsPage::setIdentityEmail(const QString& text) { auth_email->setText(text); }
void RadioPrefsPage::setIdentityStatus(const QString& text) { auth_status->setText(text); }

void RadioPrefsPage::setIdentityPicture(const QPixmap& picture) {
    // A null picture clears the label instead of setting an empty pixmap on it.
    if (picture.isNull()) {
        auth_picture->clear();
    } else {
        auth_picture->setPixmap(picture);
    }
}

}  // namespace vm

#include "moc_RadioPrefsPage.cpp"
