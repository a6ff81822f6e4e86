#pragma once
// The texts of a problem report: the debug log as it is sent (its secrets removed, and only its
// head and tail when it is too large to e-mail) and the mail's body.
#include "platform/core/Error.h"

#include <QString>

#include <filesystem>

namespace vm {

// Writes the debug log at `log` into the file `out` as the report sends it: each line without
// its secrets (withoutSecrets), and a log of more than 10,000,000 characters (after that) as a
// note of its size with its first and last 5,000,000 characters. Only the part of the log that
// was there when it started is read, in pieces, so the memory it takes stays the same whatever
// the log's size: it runs off the main thread. False, with `error`, when the log cannot be read
// or `out` not written (`out` is then not there).
bool writeDebugLogForReport(const std::filesystem::path& log, const std::filesystem::path& out,
                            Error* error = nullptr);

// The text with what must not leave the machine replaced by "<removed>": the values of tokens,
// passwords, secrets and session handles ("token=...", "\"refresh_token\":\"...\"",
// "password: ..."), bearer credentials and anything shaped as a web token.
QString withoutSecrets(QString text);

// The body of the mail: the request for a description, and where the debug log is.
QString problemReportBody(const QString& logFileName);

}  // namespace vm
