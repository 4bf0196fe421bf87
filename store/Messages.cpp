// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Messages.h"

#include <cstdio>
#include <utility>

// Holds the message texts and error codes and decides where a message goes. ShowErrorMessage first
// looks for a quiet scope on its own thread, then for the installed presenter, and last writes to
// standard error. Quiet scopes and error codes are kept per thread, while one presenter serves the
// whole process. The rows are found by position, so their order must follow the numbers of
// TMessage.
const std::array<std::string_view, MessageCount + 1> ErrorMessages = {
    "",
    "error 1",
    "error 2",
    "error 3",
    "Sorry. But you forgot to fill one field",
    "Oops!! That value is not accepted",
    "Sorry. The value is too big",
    "Sorry. The value is too small",
    "BIG problem. There is a low memory problem",
    "BIG problem. The current drive do not have free space to end the operation",
    "Strange. The data file is corrupted. I will try to load the good records",
    "Weird. A internal error occured.\rContact the programmer for assistance",
    "Weird. A unkown error occured (what a bad programmer).\rContact the programmer for assistance",
    "Amazing. This database was programmed to allow up to 10000 records, but seems that this "
    "is not enought for you",
    "Sorry, but i do not find the specified file",
    "The file specified seems not to be associated with any program",
};

std::string_view ErrorMessageText(TMessage code)
{
    const auto number = static_cast<size_t>(code);
    // A number cast into the enum from beyond the table yields an empty text instead of an
    // out-of-range read.
    return number <= MessageCount ? ErrorMessages[number] : std::string_view();
}

thread_local constinit TMessage StoreError = TMessage::None;
thread_local constinit TMessage ValueError = TMessage::None;

namespace {
// The innermost living scope of this thread, or null; m_outer links each scope to the one around
// it.
thread_local TQuietMessages* t_quiet = nullptr;

MessagePresenter& CurrentPresenter()
{
    // Built on first use, so a presenter can be installed even while other static objects are
    // still being constructed.
    static MessagePresenter presenter;
    return presenter;
}
} // namespace

MessagePresenter InstallMessagePresenter(MessagePresenter presenter)
{
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

TQuietMessages::TQuietMessages() : m_outer(std::exchange(t_quiet, this))
{
}

TQuietMessages::~TQuietMessages()
{
    // Scopes must end in the reverse order of their start and on the same thread, or this would
    // restore the wrong one.
    t_quiet = m_outer;
}

void ShowErrorMessage(TMessage code)
{
    if (t_quiet) {
        t_quiet->m_codes.push_back(code);
        return;
    }
    if (const MessagePresenter& presenter = CurrentPresenter()) {
        presenter(code);
        return;
    }
    const std::string_view text =
        code != TMessage::None ? ErrorMessageText(code) : "unknown message";
    // The precision passes the length, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "Vexal: %.*s\n", static_cast<int>(text.size()), text.data());
}
