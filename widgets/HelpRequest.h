// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How a widget below the help system asks for a help topic: the help system
// installs its answer once (the application object does at start-up), so that
// these widgets need not link the help window.

#include <QString>

class QWidget;

using THelpContextHandler = void (*)(int context);

// Installs the function that shows help context `context`; nullptr removes it.
void InstallHelpContextHandler(THelpContextHandler handler);

// The topic that F1 shows anywhere in a dialog where no control has a help
// context of its own: the topic ID is kept on the dialog.
void SetHelpTopic(QWidget* dialog, const QString& topicId);
QString HelpTopicOf(const QWidget* window);

// Shows the topic of help context `context` through the installed handler;
// does nothing when none is installed.
void RequestHelpContext(int context);
