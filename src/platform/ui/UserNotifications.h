#pragma once
// Notices for the user outside the windows, through the desktop's notification server
// (org.freedesktop.Notifications): a title, a text, an optional image and the server's sound for
// a new message. The title is looked up in the program's translations, where it is the key.
// Where the server reports that the user answered one of these notices with a text
// ("NotificationReplied"), the answer goes to the reply handler; the server's other reports
// (a notice clicked, closed) are not acted on.
#include "platform/ui/UserNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

namespace vm {

class UserNotifications : public QObject, public UserNotice {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    // The notices whose answers are still awaited, newest last; the oldest is forgotten beyond.
    static constexpr std::size_t kNoticesKept = 256;

    using ReplyHandler = std::function<void(const std::string& reply)>;

    // Made on the main thread.
    explicit UserNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                               ReplyHandler replied = {});

    // From any thread: the notice goes out from the main queue, without waiting for the server.
    void show(const std::string& title, const std::string& text, const QImage& image);
    void show(const std::string& title, const std::string& text) override;
    // On the main thread, waiting for the server at most `limit`, for the last words of a program
    // that is ending: true once the server has taken the notice.
    bool showNow(const std::string& title, const std::string& text,
                 std::chrono::milliseconds limit);

private slots:
    void notificationReplied(uint id, const QString& text);
    void notificationClosed(uint id, uint reason);

private:
    void send(const std::string& title, const std::string& text, const QImage& image);
    static QDBusMessage notice(const std::string& title, const std::string& text,
                               const QImage& image);

    QDBusConnection bus_;
    ReplyHandler replied_;
    // The server's numbers of the notices sent (main thread).
    std::deque<uint> sent_;
};

}  // namespace vm
