// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/Logging.h"

// Defines the logging categories, which let warnings and worse through by default.
Q_LOGGING_CATEGORY(lcHelp, "vexal.help", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOpener, "vexal.opener", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBackup, "vexal.backup", QtWarningMsg)
