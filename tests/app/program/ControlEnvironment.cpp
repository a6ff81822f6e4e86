/*
 * Sets up, once per test run, the process-wide world every control test shares: a private session
 * bus, an X server of its own when built with VM_TEST_ON_XVFB, the application with a test audio
 * backend, and a notification service registered on the bus. SetUp's order matters: the bus and
 * display come first, then the environment variables, then the application, then the notification
 * server on its own connection. TearDown undoes this in reverse. notificationServer() hands out
 * the server through a file-level pointer, and runEventsUntil alternates Qt's events with the main
 * queue until a condition holds.
 */
#include "ControlEnvironment.h"

#include "platform/audio/TestAudioBackend.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "support/PrivateBus.h"
#ifdef VM_TEST_ON_XVFB
#include "support/XvfbServer.h"
#endif

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace vm::test {

namespace {

// Non-null only between SetUp and TearDown; notificationServer() dereferences it without a check.
NotificationServer* gServer = nullptr;

class ControlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Made here, not with the environment: the program's private home is set by then.
        bus_ = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus_->started()) << bus_->failure();
#ifdef VM_TEST_ON_XVFB
        // A real X server of this run's own: windows and menus get the window system's events.
        // A scaled run asks for a screen large enough for the windows' smallest sizes.
        const char* screen = std::getenv("VM_TEST_XVFB_SCREEN");
        xvfb_ = screen ? std::make_unique<XvfbServer>(screen) : std::make_unique<XvfbServer>();
        ASSERT_TRUE(xvfb_->started()) << xvfb_->failure();
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DISPLAY", xvfb_->display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
#else
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
        const std::filesystem::path runtime = std::filesystem::path(std::getenv("HOME")) / "run";
        std::filesystem::create_directories(runtime);
        // Replaces the directory's permissions with owner read, write and execute only.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
        AudioBackend::setShared(std::make_shared<TestAudioBackend>());
        // Static so the argument array stays valid for as long as app_ lives, past the end of
        // SetUp.
        static int argc = 1;
        static char name[] = "test_app_control";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<Application>(argc, argv);

        // A named connection of its own; TearDown disconnects it by the name "notices".
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(bus_->address()), "notices");
        ASSERT_TRUE(connection.isConnected());
        server_ = std::make_unique<NotificationServer>();
        // ExportAllSlots makes Notify callable over the bus at the standard notifications path.
        ASSERT_TRUE(connection.registerObject("/org/freedesktop/Notifications", server_.get(),
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService("org.freedesktop.Notifications"));
        gServer = server_.get();
    }
    // Clears the pointer first and drops the connection before destroying the object it exports.
    void TearDown() override {
        gServer = nullptr;
        QDBusConnection::disconnectFromBus("notices");
        server_.reset();
        app_.reset();
        bus_.reset();
    }

private:
    std::unique_ptr<PrivateBus> bus_;
#ifdef VM_TEST_ON_XVFB
    std::unique_ptr<XvfbServer> xvfb_;
#endif
    std::unique_ptr<Application> app_;
    std::unique_ptr<NotificationServer> server_;
};

// gtest owns the environment from here; registering at static initialisation puts it in place
// before the tests run.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ControlEnvironment);

}  // namespace

bool NotificationServer::received(const std::string& title, const std::string& text) const {
    for (const Notice& notice : notices) {
        if (notice.title == title && notice.text == text) {
            return true;
        }
    }
    return false;
}

uint NotificationServer::Notify(const QString&, uint, const QString&, const QString& summary,
                                const QString& body, const QStringList&, const QVariantMap&, int) {
    notices.push_back({summary.toStdString(), body.toStdString()});
    // The id is the new count: the first notice gets 1, the second 2. `replaces` is ignored, so
    // every call adds an entry.
    return static_cast<uint>(notices.size());
}

NotificationServer& notificationServer() { return *gServer; }

bool runEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (runMainUntil(done, std::chrono::milliseconds(10))) {
            return true;
        }
    }
    // One last check after the deadline, so a condition met during the final lap still counts.
    return done();
}

}  // namespace vm::test

#include "moc_ControlEnvironment.cpp"
