/*
 * Writes the debug log the way a problem report sends it, and the mail's body.
 * writeDebugLogForReport reads the log line by line through forEachLine. It passes each line
 * through withoutSecrets into a ".scrubbed" file beside `out`, counting characters as it goes.
 * Then it either renames that file to `out`, or reads it again to write a size note, the head, a
 * separator and the tail. put and the File handle carry the stdio writes and closes.
 */
#include "app/shell/ProblemReportText.h"

#include "platform/core/AtomicFile.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

namespace vm {

namespace {

// Counted as QString counts, in UTF-16 units, after the secrets are removed.
constexpr qsizetype kMostLogCharacters = 10'000'000;
constexpr qsizetype kHeadAndTailCharacters = 5'000'000;
// The most of a log line taken at once; a longer line is cut there (at a character's start).
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
const QString kRemoved = QStringLiteral("<removed>");

// The lines of the first `bytes` bytes of a file, each with its line feed, in pieces of at most
// kPieceBytes; false when reading fails.
bool forEachLine(int fd, std::uintmax_t bytes, const std::function<bool(const QByteArray&)>& line) {
    // Bytes read but not yet handed out as a line.
    QByteArray pending;
    std::vector<char> buffer(std::size_t{64} << 10);
    // The loop runs on after the last read until `pending` is empty, so a final line without a
    // line feed is still handed out.
    while (bytes > 0 || !pending.isEmpty()) {
        if (bytes > 0) {
            const ssize_t n =
                ::read(fd, buffer.data(), std::min<std::uintmax_t>(buffer.size(), bytes));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return false;
            }
            // A read of 0 bytes (the file shrank) ends the reading. Only the size taken at opening
            // is ever read, so lines appended meanwhile are left out.
            bytes = n == 0 ? 0 : bytes - std::uintmax_t(n);
            pending.append(buffer.data(), n);
        }
        for (;;) {
            qsizetype end = pending.indexOf('\n');
            // With no line feed in the first kPieceBytes bytes, `end` is moved back while the byte
            // after it is a UTF-8 continuation byte. Example: a 3-byte character starting at index
            // 1048575 makes `end` 1048574, so the piece is 1048575 bytes and the character starts
            // the next piece.
            if (end < 0 && qsizetype(kPieceBytes) <= pending.size()) {
                end = qsizetype(kPieceBytes) - 1;
                while (end > 0 && (static_cast<unsigned char>(pending[end + 1]) & 0xC0) == 0x80) {
                    --end;  // not inside a character's bytes
                }
            }
            if (end < 0 && bytes == 0) {
                end = pending.size() - 1;  // the last line, without a line feed
            }
            if (end < 0) {
                break;
            }
            // A false from the caller stops the reading and counts as a failure.
            if (!line(pending.left(end + 1))) {
                return false;
            }
            pending.remove(0, end + 1);
            if (pending.isEmpty()) {
                break;
            }
        }
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// True only when every UTF-8 byte of the text was written.
bool put(std::FILE* file, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) ==
           std::size_t(bytes.size());
}

}  // namespace

bool writeDebugLogForReport(const std::filesystem::path& log, const std::filesystem::path& out,
                            Error* error) {
    struct stat info {};
    // `info.st_size`, taken when the file is opened, bounds what is read.
    const int fd = openRegularFile(log, info, error);
    if (fd < 0) {
        return false;
    }
    // The log without its secrets, counted in characters as it goes.
    const std::filesystem::path scrubbed = out.string() + ".scrubbed";
    qsizetype characters = 0;
    bool written = false;
    {
        // The "e" in the mode asks glibc to open the file close-on-exec.
        File file(std::fopen(scrubbed.c_str(), "wbe"));
        written =
            file && forEachLine(fd, std::uintmax_t(info.st_size), [&](const QByteArray& line) {
                const QString clean = withoutSecrets(QString::fromUtf8(line));
                characters += clean.size();
                return put(file.get(), clean);
            });
        // The block's end closes the file before it is renamed or removed.
        written = written && std::fflush(file.get()) == 0;
    }
    ::close(fd);
    std::error_code ignored;
    if (!written) {
        setError(error, posixError("cannot write " + scrubbed.string()));
        std::filesystem::remove(scrubbed, ignored);
        return false;
    }
    if (characters <= kMostLogCharacters) {
        std::filesystem::rename(scrubbed, out, ignored);
        if (ignored) {
            setError(error, Error{"NSPOSIXErrorDomain", ignored.value(), ignored.message()});
            std::filesystem::remove(scrubbed, ignored);
            return false;
        }
        return true;
    }
    // Too large to mail: a note of its size, its head and its tail, read again in pieces.
    const qsizetype tailStart = characters - kHeadAndTailCharacters;
    File file(std::fopen(out.c_str(), "wbe"));
    const int again = ::open(scrubbed.c_str(), O_RDONLY | O_CLOEXEC);
    written = file && again >= 0 &&
              put(file.get(), QStringLiteral("The Debug Log is %1 MB - too large to email.\n\n"
                                             "Sending head and tail...\n\n")
                                  .arg(double(characters) / 1e6, 0, 'f', 2));
    // Characters already passed before the current line.
    qsizetype at = 0;
    written =
        written &&
        forEachLine(
            again, std::filesystem::file_size(scrubbed, ignored), [&](const QByteArray& bytes) {
                const QString line = QString::fromUtf8(bytes);
                const qsizetype start = at;
                at += line.size();
                bool ok = true;
                // The line that crosses 5,000,000 is cut there, and the separator follows it once.
                // Example: 30 characters starting at 4,999,990 put 10 characters, then the
                // separator.
                if (start < kHeadAndTailCharacters) {
                    ok = put(file.get(), line.left(kHeadAndTailCharacters - start));
                    if (ok && at >= kHeadAndTailCharacters) {
                        ok = put(file.get(), QStringLiteral("\n\n* * * * * * *\n\n"));
                    }
                }
                // A line that straddles tailStart is put from that point on; later lines are put
                // whole.
                if (ok && at > tailStart) {
                    ok = put(file.get(), line.mid(std::max<qsizetype>(tailStart - start, 0)));
                }
                return ok;
            });
    written = written && std::fflush(file.get()) == 0;
    if (again >= 0) {
        ::close(again);
    }
    // The file is closed before the scrubbed copy is removed. On failure `out` is removed too, so
    // no partial log remains.
    file.reset();
    std::filesystem::remove(scrubbed, ignored);
    if (!written) {
        setError(error, posixError("cannot write " + out.string()));
        std::filesystem::remove(out, ignored);
    }
    return written;
}

QString withoutSecrets(QString text) {
    // A named value: the name, then "=" or ":" (JSON quotes and spaces allowed around them), then
    // the value up to a quote, a space, a separator or a closing bracket.
    static const QRegularExpression named(
        QStringLiteral(R"(\b((?:access_|id_|refresh_|auth_|session_)?token|password|passwd|)"
                       R"(secret|client_secret|api_?key|authorization|handle)("?\s*[=:]\s*"?))"
                       R"([^\s"'&,;\]\}\)]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"((Bearer\s+)[A-Za-z0-9._~+/=-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Header.payload.signature, each Base64url; the first two are JSON objects ("eyJ").
    static const QRegularExpression webToken(
        QStringLiteral(R"(eyJ[A-Za-z0-9_-]+\.eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"));
    // Web tokens go first, then bearer values, then named values. Example: "refresh_token": "abc"
    // keeps its name, quotes and colon and becomes "refresh_token": "<removed>".
    text.replace(webToken, kRemoved);
    // "\\1" keeps the "Bearer " prefix; only the credential is replaced.
    text.replace(bearer, QStringLiteral("\\1") + kRemoved);
    text.replace(named, QStringLiteral("\\1\\2") + kRemoved);
    return text;
}

QString problemReportBody(const QString& logFileName) {
    // %1 is a line of 70 dashes that separates the user's description from the note about the
    // attachment.
    return QStringLiteral(
               "Please enter problem description and the steps required to reproduce "
               "it here:\n\n\n\n%1\n\nvelmoraSDR Debug Log.\n\nThe debug log is "
               "attached as %2.\n")
        .arg(QString(70, QLatin1Char('-')), logFileName);
}

}  // namespace vm
