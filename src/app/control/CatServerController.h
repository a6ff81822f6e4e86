#pragma once
// The CAT server's room: the Radio page's "CAT server (rigctld protocol)" group and the server it
// starts. Switching it on, or changing the address or port while it is on, takes effect at once
// (programs connected to the old address are disconnected); the choices are stored under
// "cat_server" (boolean), "cat_server_address" (text) and "cat_server_port" (integer), and the
// launch listens again when the stored choice is on. The status line says where the server
// listens and how many programs are connected, or why it does not listen; an address that other
// hosts can reach is warned of there and beside the address field. A program that went while it
// held the transmitter is named there too, with what became of the transmission (released, or
// left keyed after its goodbye), until the server listens anew.
//
// Threads: main thread; the server itself works on queues of its own.
#include "platform/core/Error.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vm {

class CatServer;
class CatStation;
class RadioPrefsPage;

class CatServerController : public std::enable_shared_from_this<CatServerController> {
public:
    static std::shared_ptr<CatServerController> create(RadioPrefsPage& page,
                                                       std::shared_ptr<CatStation> station);
    ~CatServerController();
    CatServerController(const CatServerController&) = delete;
    CatServerController& operator=(const CatServerController&) = delete;

    // Listens as the page's restored choices say, or shows it off.
    void restoreListening();
    // The debug log's detail: programs' connects and disconnects are logged while it is on. It
    // follows the page's debug check box from the start.
    void setDebug(bool on);

    // --- The page's actions. A port that is not a whole number from 1 to 65535 is not taken:
    // the field shows the stored port again.
    void catServerCheckBoxChanged(bool on);
    void catServerAddressChanged(const std::string& address);
    void catServerPortChanged(const std::string& port);

    // The server while it listens or tries to (tests read its port).
    std::shared_ptr<CatServer> server() const { return server_; }

private:
    CatServerController(RadioPrefsPage& page, std::shared_ptr<CatStation> station);
    void connectPage();
    // Listens on the chosen address and port when switched on, else stops; nothing when it
    // already listens there.
    void follow();
    void showStatus();

    QPointer<RadioPrefsPage> page_;
    const std::shared_ptr<CatStation> station_;
    std::shared_ptr<CatServer> server_;
    bool debug_ = false;
    // Where the server listens, or why it could not, for the status line.
    std::optional<std::pair<std::string, std::uint16_t>> listening_;
    std::optional<std::pair<std::string, std::uint16_t>> failedAt_;
    Error failure_;
    // What the last program that went while transmitting did to the transmission.
    std::optional<std::string> transmitterNote_;
};

}  // namespace vm
