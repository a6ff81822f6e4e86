#pragma once
// The discovery room: the radios the program knows, as discovery sees them. The open radio (or
// the one whose session ended by itself and that the program waits for) and the radio opened last,
// saved with the command port it was opened at, are kept apart in discovery: their announcements
// have budgets of their own, their records cannot be replaced by other hosts and are never
// dropped from a full table.
//
// A connection that fails is first tried again at the other ports that announcements of the
// radio named (a host of the network can copy its announcement with another port), each once,
// before the operator is told; the port it was opened at last comes first of them, so that a port
// only copies named is never tried twice before it.
//
// A radio that comes back: when the session with a local radio ends without the operator closing
// it (the radio rebooted, the link dropped, a router restarted), discovery is watched for that
// radio for 120 s. A radio is known by its serial number and what it said of itself when it was
// chosen (address, model, name): once it announces itself again so, the operator is told ("Radio
// <name> is back: reconnecting") and it is opened as after a wake, selected in the chooser and
// opened by the chooser's own steps. Anything else that announces its serial number (the radio at
// a new address, as after a DHCP change, or another host under another name or model) is opened by
// the operator only: the status line says what changed ("SimRadio now announces from
// 10.0.0.7"). The operator's Disconnect, Quit, another choice in the chooser and the end of the
// watch cancel it. The start's automatic open of the saved radio and the reopen after a wake hold
// the same rule (`listedAsItself`). Main thread.
#include "platform/core/DispatchClock.h"
#include "radio/RadioIdentity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vm {

class ClientSession;
class Radio;
class RadioFactory;
class SessionController;
class UserNotice;
struct RadioInstance;
struct ShellState;

// What the room asks of the app controller: the chooser's ways to open a radio, what the windows
// say of an ended session, and the DoroLink radios.
class KnownRadiosHost {
public:
    virtual ~KnownRadiosHost() = default;
    // Opens `radio` as the chooser does (its entry selected, the open session closed first);
    // false while the chooser does not list it.
    virtual bool chooseRadio(const std::shared_ptr<RadioInstance>& radio) = 0;
    // Opens `radio` at `ip`:`port` at once.
    virtual bool connectToDoroRadio(const std::shared_ptr<RadioInstance>& radio,
                                    const std::string& ip, std::uint16_t port, bool wan) = 0;
    // The status lines and every view say `text` over the last spectrum.
    virtual void showEndOfSession(const std::string& text) = 0;
    // The radios the DoroLink server lists, and the radio listed under a name.
    virtual std::vector<std::shared_ptr<RadioInstance>> doroLinkRadios() const = 0;
    virtual std::shared_ptr<RadioInstance> getRadioInstanceFromName(
        const std::string& name) const = 0;
};

class KnownRadios : public std::enable_shared_from_this<KnownRadios> {
public:
    // `state` (whether the program sleeps or quits, when no radio opens by itself) outlives the
    // room.
    static std::shared_ptr<KnownRadios> create(std::shared_ptr<const ClientSession> session,
                                               std::weak_ptr<SessionController> life,
                                               std::weak_ptr<UserNotice> notice,
                                               const ShellState& state,
                                               std::weak_ptr<KnownRadiosHost> host);
    KnownRadios(const KnownRadios&) = delete;
    KnownRadios& operator=(const KnownRadios&) = delete;

    // The radio opened last, as saved (perhaps by name only, by an older start).
    static RadioIdentity savedRadio();

    // Discovery, made at launch, told at once which radios it keeps.
    void useDiscovery(std::weak_ptr<RadioFactory> discovery);
    // Tells discovery the radios it keeps for the program: the open radio (or the lost one waited
    // for) and the saved one.
    void keepInDiscovery();

    // --- The session's steps. A session of `radio` was opened at `port`: it is saved as the
    // radio opened last (its serial number, address and model, so that its announcements pass
    // discovery's budget from the next start) and the port counted as tried.
    void radioOpened(const RadioInstance& radio, std::uint16_t port);
    // A connection state of the open session: connected (the port that answered is the radio's,
    // saved whatever copies of its announcement name; the ports tried forgotten), bound as GUI
    // client (a lost radio is back).
    void sessionStateReported(const std::shared_ptr<Radio>& radio, std::uint32_t state);
    // The session of `radio` failed to connect: true when it is opened again at a port that
    // announcements of the radio named and that was not tried yet.
    bool tryAnotherAnnouncedPort(const std::shared_ptr<Radio>& radio);
    // The session of `radio` ended by itself: a local radio is waited for.
    void radioLost(const std::shared_ptr<Radio>& radio);
    // The watch for a lost radio ends (the operator's Disconnect, Quit or another choice); `why`
    // is logged when there was one.
    void cancelRadioReturn(const char* why);
    // A lost radio is waited for.
    bool waitingForLostRadio() const { return lostRadio_.has_value(); }

    // --- A radio opened by itself. The record of `radio` as it was chosen (serial number,
    // address, model and name) among the radios listed; none when it is not listed so, with what
    // a record of its serial number says otherwise in `change`. A radio of DoroLink's list (its
    // server's, over TLS) is known by its serial number and name; one saved before its serial
    // number was kept, by its name.
    std::shared_ptr<RadioInstance> listedAsItself(const RadioIdentity& radio,
                                                  std::string* change) const;
    // The radio opened by itself (`who` in the log) is announced otherwise than when it was
    // chosen: the operator is told what changed, once per change (`shown` keeps the last), and
    // chooses.
    void showRadioChanged(const std::string& who, const std::string& change, std::string& shown);

private:
    KnownRadios(std::shared_ptr<const ClientSession> session, std::weak_ptr<SessionController> life,
                std::weak_ptr<UserNotice> notice, const ShellState& state,
                std::weak_ptr<KnownRadiosHost> host);
    void checkForLostRadio(unsigned watch);
    void tell(const std::string& title, const std::string& text) const;

    const std::shared_ptr<const ClientSession> session_;
    const std::weak_ptr<SessionController> life_;
    const std::weak_ptr<UserNotice> notice_;
    const ShellState& state_;
    const std::weak_ptr<KnownRadiosHost> host_;
    std::weak_ptr<RadioFactory> discovery_;

    // A local radio the program lost (its session ended without the operator closing it),
    // reopened when it announces itself again as it was chosen before `deadline`; what else
    // announces its serial number is shown to the operator.
    struct LostRadio {
        RadioIdentity radio;
        DispatchClock::time_point lostAt;
        DispatchClock::time_point deadline;
        std::string changeShown;  // what the operator was told last of another announcement
    };
    std::optional<LostRadio> lostRadio_;
    // Moves on when the watch for a lost radio ends, so that its pending check does nothing.
    unsigned radioReturnWatch_ = 0;

    // The ports tried for the radio being opened (its serial number and address), forgotten once
    // a connection is made.
    struct PortsTried {
        std::string serial;
        std::string address;
        std::vector<int> ports;
    };
    PortsTried portsTried_;
};

}  // namespace vm
