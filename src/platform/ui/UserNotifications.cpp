/*
 * Sends notices to the desktop's notification server over D-Bus as Notify calls. An optional image
 * is attached as an "image-data" hint in the server's struct form. show queues the sending on the
 * main queue. send records the number the server answers with in a bounded list, so
 * NotificationReplied is passed on only for notices sent here, and NotificationClosed drops the
 * number. showNow blocks for a reply and records no number, so answers to those notices are
 * ignored.
 */
#include "platform/ui/UserNotifications.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/DesktopEntry.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <algorithm>

namespace vm {

namespace {

// The "image-data" hint: width, height, bytes per row, alpha, bits per sample, channels, pixels.
struct ImageData {
    // Converted to RGBA8888 before it gets here, matching the fixed 8 bits, 4 channels and alpha
    // written below.
    QImage image;  // RGBA8888
};

QDBusArgument& operator<<(QDBusArgument& argument, const ImageData& data) {
    const QImage& image = data.image;
    argument.beginStructure();
    // Each row's byte count is sent as the row stride, so padded rows are described as they lie in
    // the pixel bytes.
    argument << image.width() << image.height() << static_cast<int>(image.bytesPerLine()) << true
             << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(image.constBits()),
                           static_cast<qsizetype>(image.sizeInBytes()));
    argument.endStructure();
    return argument;
}

// Reading the struct back is not supported; the target is left unchanged. Registration needs both
// operators.
const QDBusArgument& operator>>(const QDBusArgument& argument, ImageData&) { return argument; }

}  // namespace

}  // namespace vm

Q_DECLARE_METATYPE(vm::ImageData)

namespace vm {

UserNotifications::UserNotifications(QDBusConnection bus, ReplyHandler replied)
    : bus_(std::move(bus)), replied_(std::move(replied)) {
    // The static makes the registration happen once per process, whatever the number of objects.
    static const QMetaType registered = qDBusRegisterMetaType<ImageData>();
    (void)registered;
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationReplied"), this,
                 SLOT(notificationReplied(uint, QString)));
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void UserNotifications::show(const std::string& title, const std::string& text,
                             const QImage& image) {
    // Title, text and image are copied into the task; the QPointer makes a task that runs after
    // the object is gone send nothing.
    DispatchQueue::main()->async([self = QPointer<UserNotifications>(this), title, text, image] {
        if (self) {
            self->send(title, text, image);
        }
    });
}

void UserNotifications::show(const std::string& title, const std::string& text) {
    show(title, text, QImage());
}

void UserNotifications::notificationReplied(uint id, const QString& text) {
    // Replies to numbers not in `sent_`, and every reply when there is no handler, are dropped.
    if (std::find(sent_.begin(), sent_.end(), id) != sent_.end() && replied_) {
        replied_(text.toStdString());
    }
}

void UserNotifications::notificationClosed(uint id, uint) {
    sent_.erase(std::remove(sent_.begin(), sent_.end(), id), sent_.end());
}

bool UserNotifications::showNow(const std::string& title, const std::string& text,
                                std::chrono::milliseconds limit) {
    if (!bus_.isConnected()) {
        return false;
    }
    const QDBusMessage reply =
        bus_.call(notice(title, text, QImage()), QDBus::Block, static_cast<int>(limit.count()));
    // An error reply or a timeout gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

QDBusMessage UserNotifications::notice(const std::string& title, const std::string& text,
                                       const QImage& image) {
    QVariantMap hints;
    hints.insert("sound-name", QString("message-new-instant"));
    hints.insert("desktop-entry", QString::fromLatin1(kDesktopEntryId));
    if (!image.isNull()) {
        hints.insert("image-data", QVariant::fromValue(
                                       ImageData{image.convertToFormat(QImage::Format_RGBA8888)}));
    }
    auto call =
        QDBusMessage::createMethodCall(UserNotifications::kService, UserNotifications::kPath,
                                       UserNotifications::kService, "Notify");
    // Notify's arguments: application name, 0 to replace no earlier notice, the desktop entry id
    // as icon, the translated summary, the body, no actions, the hints, and -1 for the server's
    // default timeout.
    call << QCoreApplication::applicationName() << 0u << QString::fromLatin1(kDesktopEntryId)
         << QCoreApplication::translate("Notifications", title.c_str())
         << QString::fromStdString(text) << QStringList() << hints << -1;
    return call;
}

void UserNotifications::send(const std::string& title, const std::string& text,
                             const QImage& image) {
    // The server answers with the notice's number, by which it reports the user's answer.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notice(title, text, image)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid()) {
            sent_.push_back(reply.value());
            // With 256 numbers kept, the 257th pushes out the oldest, whose reply is then ignored.
            if (sent_.size() > kNoticesKept) {
                sent_.pop_front();
            }
        }
        // deleteLater, since the watcher is still emitting finished here.
        watcher->deleteLater();
    });
}

}  // namespace vm

#include "moc_UserNotifications.cpp"
