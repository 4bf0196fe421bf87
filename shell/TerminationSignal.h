// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A termination request from outside (SIGTERM, as sent by a session logout or
// `kill`) closes the frame the way "E&xit" does: every window saves its data
// file and the settings file is written. A window that refuses to close keeps
// the program running, as it would for the user.

#include <QObject>

class QSocketNotifier;

class TTerminationSignal : public QObject
{
    Q_OBJECT
public:
    // Installs the signal handler; one instance per process.
    explicit TTerminationSignal(QObject* parent = nullptr);
    ~TTerminationSignal() override;

    // Closes the frame if a request is pending and the frame is up.
    void CloseIfRequested();

private:
    void Received();

    QSocketNotifier* notifier = nullptr;
    bool pending = false;
};
