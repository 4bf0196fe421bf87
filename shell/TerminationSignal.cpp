// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/TerminationSignal.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "shell/MainForm.h"

namespace {
// The handler may only write to a descriptor; the event loop reads the other end.
int Pipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    // A full pipe makes this fail at once instead of blocking; nothing is lost, because unread
    // bytes already wake the event loop.
    [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &byte, 1);
}
} // namespace

TTerminationSignal::TTerminationSignal(QObject* parent) : QObject(parent)
{
    // On failure no handler is installed and SIGTERM keeps its previous action. Non-blocking ends
    // also let the read loop in Received stop once the pipe is empty.
    if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TTerminationSignal::Received);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TTerminationSignal::~TTerminationSignal()
{
    if (Pipe[0] < 0)
        return;
    ::signal(SIGTERM, SIG_DFL);
    delete notifier;
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
}

void TTerminationSignal::Received()
{
    char bytes[16];
    // Drains the pipe, so several signals in quick succession become one request.
    while (::read(Pipe[0], bytes, sizeof bytes) > 0) {
    }
    pending = true;
    CloseIfRequested();
}

void TTerminationSignal::CloseIfRequested()
{
    TMainForm* frame = MainForm();
    if (!pending || !frame || !frame->isVisible())
        return;
    // Cleared before close(), so a refused close is not repeated until another signal arrives.
    // While the frame is missing or hidden, the request stays pending.
    pending = false;
    frame->close();
}
