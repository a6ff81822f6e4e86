#include "support/WindowManager.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vm::test {

namespace {

// A loaded machine gives the manager tens of seconds to take the screen.
constexpr auto kTakeOverTimeout = std::chrono::seconds(30);
// A loaded machine gives the manager tens of seconds to answer a request.
constexpr auto kAnswerTimeout = std::chrono::seconds(30);
// How long a map of the probe window is given before it is asked for again.
constexpr int kMapAnswerMs = 200;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return atom;
}

// A window of the test's own on the server, to learn when the manager manages new windows: the
// manager names its check window on the root before it answers maps, and a map asked for while
// it is still starting may never be answered, so the probe is mapped again until the manager has
// taken it (given it WM_STATE).
class Probe {
public:
    Probe() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        wmState_ = atomNamed(connection_, "WM_STATE");
    }
    ~Probe() {
        if (window_) {
            xcb_destroy_window(connection_, window_);
            xcb_flush(connection_);
        }
        xcb_disconnect(connection_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool usable() const { return window_ && wmState_; }

    // Maps the probe (again) and waits a while for the manager's answer; true once it is managed.
    bool managed() {
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&wait, 1, kMapAnswerMs);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
        xcb_get_property_reply_t* state = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window_, wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
            nullptr);
        const bool has = state && state->type != XCB_NONE;
        std::free(state);
        return has;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    xcb_atom_t wmState_ = 0;
};

}  // namespace

bool WindowManager::caughtUp() const {
    if (!started()) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (!answered && std::chrono::steady_clock::now() < deadline &&
           !xcb_connection_has_error(connection)) {
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&wait, 1, kMapAnswerMs);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                answered = answered || (change->window == window && change->atom == extents);
            }
            std::free(event);
        }
    }
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
    return answered;
}

WindowManager::WindowManager() {
    Probe probe;
    if (!probe.usable()) {
        failure_ = "no X server to manage at DISPLAY";
        return;
    }
    char program[] = "openbox";
    char* argv[] = {program, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        failure_ = "openbox cannot be started (scripts/deps.sh installs it)";
        return;
    }
    pid_ = pid;
    const auto deadline = std::chrono::steady_clock::now() + kTakeOverTimeout;
    while (!probe.managed()) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            failure_ = "openbox ended at start";
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            failure_ = "openbox did not manage a new window within 30 s";
            return;
        }
    }
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace vm::test
