#pragma once
// The client end of the radio's UDP stream port, one per radio session. It binds the stream
// socket (4991 upward for a radio on the local network, the public port of a DoroLink radio),
// registers with a DoroLink radio and keeps that path open with pings, receives every VITA-49
// datagram and routes it by packet class code and stream id to the object that owns the stream,
// and sends the audio streams' packets to the radio.
//
// Threads: a receiving thread of its own, at real-time priority where it is granted
// (platform/core/RealTime.h), waits for the stream socket; reading, routing, meter
// parsing, socket reports and the ping timer run on `vitaRunQueue` (the receiving thread claims
// it when it is free); the registration loop on a low-priority global queue; txStreamPacket() on
// the caller's (audio) thread. Meter values reach their meters on the main queue.
//
// Split by concern: binding and receiving (VitaManager.cpp), routing (VitaManagerRouting.cpp),
// the DoroLink registration, pings and sending (VitaManagerRemote.cpp).
#include "net/UdpSocket.h"
#include "net/UdpSocketDelegate.h"
#include "platform/core/BatchHandOff.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/Mutex.h"
#include "platform/core/ReadableWatcher.h"
#include "radio/MeterValueBatch.h"
#include "radio/VITA.h"
#include "radio/VitaRouteSnapshots.h"
#include "radio/VitaStreamTables.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace vm {

class RadioState;

// Packet class codes of the radio's streams.
enum VitaClassCode : std::uint16_t {
    kVitaMeter = 0x8002,
    kVitaPanFft = 0x8003,
    kVitaWaterfall = 0x8004,
    kVitaOpus = 0x8005,
    kVitaDaxAudio = 0x03E3,
    kVitaDaxIq24 = 0x00E3,
    kVitaDaxIq48 = 0x00E4,
    kVitaDaxIq96 = 0x00E5,
    kVitaDaxIq192 = 0x00E6,
    kVitaDiscovery = 0xFFFF,
};

class VitaManager : public UdpSocketDelegate, public std::enable_shared_from_this<VitaManager> {
public:
    static constexpr std::uint16_t kLanStreamPort = 4991;
    static constexpr int kPortAttempts = 80;
    static constexpr int kRegisterAttempts = 100;
    static constexpr std::chrono::milliseconds kRegisterInterval{50};
    static constexpr std::chrono::seconds kPingInterval{5};
    static constexpr std::size_t kMinimumDatagram = 16;
    // Receive buffer of the stream socket: room for the bursts of several panadapters,
    // waterfalls and audio streams (the kernel caps it at net.core.rmem_max).
    static constexpr int kReceiveBufferSize = 4 * 1024 * 1024;

    // A manager with its stream socket, not bound yet. `bindInterface` is the address the socket
    // binds (none: every interface, as the product does; tests bind loopback).
    static std::shared_ptr<VitaManager> create(
        std::optional<std::string> bindInterface = std::nullopt);
    ~VitaManager() override;
    VitaManager(const VitaManager&) = delete;
    VitaManager& operator=(const VitaManager&) = delete;

    // Binds the stream socket for the radio of the session's record (`radio`: the session's
    // state) and starts receiving. False (the
    // session then runs without streams) when no port among the 80 tried is free or the sending
    // socket cannot be made.
    bool handleRadio(const std::shared_ptr<RadioState>& radio);
    // Where the router finds the owners of streams (the session's tables); until set, packets are
    // accepted and dropped.
    void setStreamTables(std::shared_ptr<const VitaStreamTables> tables);

    // DoroLink radios: the registration datagrams once the handle is known, and the pings.
    void registerRemoteUdp(const std::string& handle);
    void startVitaPingTimer();
    void stopVitaPingTimer();
    // One text datagram through the stream socket to host:port.
    void sendUdp(const std::string& text);
    // An encoded packet of an audio stream, sent to the radio once its streams have reached us.
    // True when the socket took the packet.
    bool txStreamPacket(const Bytes& packet);

    // The receive path of one datagram, on `vitaRunQueue` (the receiving thread calls it).
    void receiveDatagram(const Bytes& data);
    static std::string vitaClassCodeToString(std::uint16_t code);

    bool wanRadio() const { return wanRadio_; }
    double fversion() const { return fversion_; }
    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    int vitaPort() const { return vitaPort_; }
    int debugLogLevel() const { return debugLogLevel_; }
    const DispatchQueuePtr& vitaRunQueue() const { return vitaRunQueue_; }
    const std::shared_ptr<UdpSocket>& vitaSocket() const { return vitaSocket_; }
    std::string clientHandle() const;
    // Set by the first accepted packet: from then on transmit and pings are allowed.
    bool vitaPacketReceived() const { return vitaPacketReceived_.load(); }

    // Socket reports, on `vitaRunQueue` (the datagrams are read by the manager's own thread).
    void udpSocketDidConnectToAddress(UdpSocket& sock, const SocketAddress& address) override;
    void udpSocketDidNotConnect(UdpSocket& sock, const Error& error) override;
    void udpSocketDidNotSendDataWithTag(UdpSocket& sock, long tag, const Error& error) override;
    void udpSocketDidClose(UdpSocket& sock, const std::optional<Error>& error) override;

private:
    struct Private {};

public:
    VitaManager(Private, std::optional<std::string> bindInterface);

private:
    // A read of the receiving thread, waited for until it ran or receiving stops.
    struct PendingRead {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        bool more = false;  // the socket may be watched again
        bool stopped = false;
        const std::thread::id waiter = std::this_thread::get_id();  // the receiving thread
    };
    static constexpr std::size_t kMaxDatagram = 65535;
    static constexpr std::size_t kReceiveBatch = 16;  // datagrams read by one system call
    static constexpr int kReceiveRounds = 16;  // full batches read before other work has a turn

    bool bindStreamSocket();
    bool createTxSocket();
    bool startReceiving(int fd);
    bool datagramsWaiting();
    void askForRealTime();
    bool readDatagrams();
    void stopReceiving();
    void routeStreamPacket(const VITA& packet);
    // After routeStreamPacket has brought routes_ up to date.
    void meterStreamHandler(const VITA& packet);
    static void callHandler(const VitaRouteSnapshots::Routes& routes, const VITA& packet);
    void registrationStep(std::string command, int sent);
    void pingTimerFired();

    const std::optional<std::string> bindInterface_;
    const DispatchQueuePtr vitaRunQueue_;
    std::shared_ptr<UdpSocket> vitaSocket_;
    std::weak_ptr<RadioState> radio_;
    // Written by handleRadio() before receiving, pinging or registering starts.
    bool wanRadio_ = false;
    bool supportsV3_ = false;
    double fversion_ = 0;
    int debugLogLevel_ = 0;
    std::string host_;
    std::uint16_t port_ = 0;
    int vitaPort_ = 0;
    int txSocket_ = -1;  // unbound IPv4 datagram socket for transmit
    SocketAddress destAddress_;
    std::shared_ptr<const VitaStreamTables> tables_;  // used on vitaRunQueue only
    VitaRouteSnapshots routes_;                       // of tables_, on vitaRunQueue only
    // Meter values on their way to the main queue (shared with the task that carries them there).
    const std::shared_ptr<BatchHandOff<MeterValueBatch>> meterValues_ =
        std::make_shared<BatchHandOff<MeterValueBatch>>();
    std::atomic<bool> vitaPacketReceived_{false};
    // Receiving: the thread; a descriptor of its own for vitaSocket_'s socket, closed once the
    // thread has ended, so that a number the socket let go of and something else took is never
    // read; on vitaRunQueue, that descriptor while vitaSocket_ is open (-1 after), the buffer and
    // the datagram handed to routing.
    ReadableWatcher receiver_;
    int receiveCopy_ = -1;
    int receiveFd_ = -1;
    std::unique_ptr<char[]> receiveBuffers_;  // kReceiveBatch datagrams' room
    Bytes datagram_;
    Mutex receiveMutex_;  // guards the two below
    bool receiveStopping_ = false;
    std::shared_ptr<PendingRead> pendingRead_;
    // The receiving thread's: whether it runs at real-time priority, and when it last asked.
    static constexpr std::uint64_t kNeverAsked = ~std::uint64_t(0);
    bool receiveRealTime_ = false;
    std::uint64_t receiveAskedAt_ = kNeverAsked;
    mutable Mutex mutex_;  // guards the handle and the timer
    std::string clientHandle_;
    DispatchSourcePtr vitaPingTimer_;
};

}  // namespace vm
