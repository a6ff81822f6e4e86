#pragma once
// xdotool on the X server of the test's DISPLAY (an Xvfb of its own), as a person at it would act.
#include "support/QtEvents.h"

#include <QProcess>
#include <QStringList>

#include <optional>
#include <string>

namespace vm::test {

// Its standard output, or nothing when it failed or did not end in time.
inline std::optional<std::string> xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kQtWaitMs) || tool.exitCode() != 0) {
        return std::nullopt;
    }
    return tool.readAllStandardOutput().toStdString();
}

}  // namespace vm::test
