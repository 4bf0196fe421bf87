// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/HelpRequest.h"

#include <QVariant>
#include <QWidget>

namespace {
// Keeps one handler for the whole program, through which requests for a help context pass, and
// stores topic IDs as a dynamic property on the windows themselves.
THelpContextHandler Handler = nullptr;
const char* const HelpTopicProperty = "helpTopic";
} // namespace

void SetHelpTopic(QWidget* dialog, const QString& topicId)
{
    dialog->setProperty(HelpTopicProperty, topicId);
}

QString HelpTopicOf(const QWidget* window)
{
    // A null window, or one without a topic, gives an empty string.
    return window ? window->property(HelpTopicProperty).toString() : QString();
}

void InstallHelpContextHandler(THelpContextHandler handler)
{
    Handler = handler;
}

void RequestHelpContext(int context)
{
    if (Handler)
        Handler(context);
}
