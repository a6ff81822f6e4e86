#pragma once
// The Audio page's "DAX audio devices" group: the check box stored under "dax_devices" (boolean,
// off by default), which publishes the open radio's DAX channels as sound devices (DaxDevices), and
// its status line. The launch applies the stored choice.
//
// Threads: main thread.
#include "app/audio/DaxDevices.h"

#include <QPointer>

#include <memory>

namespace vm {

class AudioPrefsPage;

class DaxDevicesController : public std::enable_shared_from_this<DaxDevicesController> {
public:
    static std::shared_ptr<DaxDevicesController> create(
        AudioPrefsPage& page, std::shared_ptr<const ClientSession> session,
        DaxDevices::ServerMaker makeServer);
    ~DaxDevicesController();
    DaxDevicesController(const DaxDevicesController&) = delete;
    DaxDevicesController& operator=(const DaxDevicesController&) = delete;

    // The stored choice, as the page restored it.
    void restore();
    void daxDevicesCheckBoxChanged(bool on);

    DaxDevices& devices() { return *devices_; }

private:
    DaxDevicesController(AudioPrefsPage& page, std::shared_ptr<const ClientSession> session,
                         DaxDevices::ServerMaker makeServer);
    void showStatus();

    QPointer<AudioPrefsPage> page_;
    const std::shared_ptr<DaxDevices> devices_;
};

}  // namespace vm
