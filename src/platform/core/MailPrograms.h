#pragma once
// Whether the desktop's mail command (xdg-email) has anything to hand a mail to. It asks, in turn,
// the user's own mail command (MAILER), the programs the desktop's applications declare for
// "mailto:" links (the mimeapps.list and mimeinfo.cache files and the applications' desktop
// entries under the XDG data and configuration folders), and the web browsers it falls back on
// (BROWSER, else those it tries by name in PATH). With none of these it tries each in turn and
// gives up only after seconds; this answers from the files and PATH alone, at once. Only "none"
// is certain: a program found may still fail to take the mail.
namespace vm {

bool mailProgramAvailable();

}  // namespace vm
