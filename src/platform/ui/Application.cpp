#include "platform/ui/Application.h"

#include "platform/ui/DesktopEntry.h"

#include <QIcon>

namespace vm {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("velmoraSDR"));
    // Lets the desktop match the windows to the installed entry and its icon.
    setDesktopFileName(QString::fromLatin1(kDesktopEntryId));
    setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopEntryId)));
}

}  // namespace vm
