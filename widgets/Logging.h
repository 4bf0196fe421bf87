// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a developer may need to see of the program's dealings with the desktop:
// where the help was looked for, how a document was opened, which backups a save
// kept. Silent by default; QT_LOGGING_RULES="vexal.*.debug=true" shows it all.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHelp)
Q_DECLARE_LOGGING_CATEGORY(lcOpener)
Q_DECLARE_LOGGING_CATEGORY(lcBackup)
