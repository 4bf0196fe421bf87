// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The help system: every help request of the program goes through here to the
// one in-app help window. Context numbers and topic IDs are those of the help
// collection under resources/help.

#include <QString>

// Shows the topic of help context `context` (4, 5, 28.., 1001..1015).
void ShowHelpContext(int context);

// Shows the topic with ID `topicId` ("Vexal___Contents", "idResWiz").
void ShowHelpTopic(const QString& topicId);

// The help commands of the frame's Help menu.
void ShowHelpContents();
void SearchHelp();
void ShowHelpOnHelp();
