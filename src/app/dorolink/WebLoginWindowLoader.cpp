#include "app/dorolink/WebLoginWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QtGlobal>

namespace vm {

namespace {

constexpr char kModuleName[] = "velmorasdr-web-login.so";

// Beside the program (the build tree), then where the installation puts it.
QStringList modulePlaces() {
    const QString programDir = QCoreApplication::applicationDirPath();
    return {
        programDir + QLatin1Char('/') + QLatin1String(kModuleName),
        programDir + QStringLiteral("/" VM_WEB_LOGIN_MODULE_DIR "/") + QLatin1String(kModuleName)};
}

// The web engine warns that it joins an application already running, which is how the program
// means it: those notices are kept out of the log while the module is loaded.
QtMessageHandler gPreviousHandler = nullptr;

void withoutLateStartNotices(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")) ||
        message.startsWith(QLatin1String("QtWebEngineQuick::initialize() called with")) ||
        message.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts must be set"))) {
        return;
    }
    if (gPreviousHandler) {
        gPreviousHandler(type, context, message);
    }
}

}  // namespace

std::unique_ptr<WebLoginWindow> loadWebLoginWindow(const WebLoginWindow::Finished& finished,
                                                   std::string* error,
                                                   const QStringList& modulePaths) {
    const QStringList places = modulePaths.isEmpty() ? modulePlaces() : modulePaths;
    QStringList problems;
    for (const QString& place : places) {
        if (!QFileInfo::exists(place)) {
            problems << place + QStringLiteral(": no such file");
            continue;
        }
        // Loaded once and kept for the rest of the run: the web engine cannot be unloaded.
        QLibrary module(place);
        gPreviousHandler = qInstallMessageHandler(withoutLateStartNotices);
        const auto create =
            reinterpret_cast<CreateWebLoginWindow>(module.resolve(kCreateWebLoginWindow));
        std::unique_ptr<WebLoginWindow> window(create ? create(finished) : nullptr);
        qInstallMessageHandler(gPreviousHandler);
        if (window) {
            return window;
        }
        problems << (create ? place + QStringLiteral(": entry point returned no window")
                            : module.errorString());
    }
    if (error) {
        *error = problems.join(QStringLiteral("; ")).toStdString();
    }
    return nullptr;
}

}  // namespace vm
