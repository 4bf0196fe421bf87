// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The application object: title "Vexal", the numbered-message presenter, and
// the default exception handler. Every exception an event handler lets escape
// stops in notify(), is shown to the user, and processing goes on with the
// next event; none unwinds through the event loop.

#include <QApplication>

class TVexalApplication : public QApplication
{
    Q_OBJECT
public:
    TVexalApplication(int& argc, char** argv);
    ~TVexalApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};
