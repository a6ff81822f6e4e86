/*
 * Sends termination signals and the desktop session's end to one quit callback.
 */
#include "app/shell/QuitRequests.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace vm {

QuitRequests::QuitRequests(std::function<void()> quit) : signal_(quit) {
    // signal_ was handed quit before this lambda moves it away.
    sessionEnd_ = QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                                   [quit = std::move(quit)](QSessionManager&) { quit(); });
}

QuitRequests::~QuitRequests() { QObject::disconnect(sessionEnd_); }

}  // namespace vm
