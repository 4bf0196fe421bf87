// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The messages unit: the one table of numbered messages through which failures
// reach the user, the two process-wide error codes, and the two exceptions of the
// data files. Plain C++: the application installs how a message is presented
// (a Qt dialog), tests install a recorder.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int MessageCount = 15;

// The numbered messages by name; each value is the message's number, which is
// also its row of ErrorMessages and, plus 1000, its help context. None is no
// message: the error codes below hold it while no failure is pending.
enum class TMessage : uint8_t {
    None = 0,
    Error1 = 1,
    Error2 = 2,
    Error3 = 3,
    FieldEmpty = 4,       // "... you forgot to fill one field"
    ValueNotAccepted = 5, // "... That value is not accepted"
    ValueTooBig = 6,
    ValueTooSmall = 7,
    LowMemory = 8,
    NoFreeSpace = 9, // also: writing a data file failed
    DataFileCorrupted = 10,
    InternalError = 11,
    UnknownError = 12,
    RecordLimit = 13, // an add passed the record limit
    FileNotFound = 14,
    NoAssociatedProgram = 15,
};

// Message texts by number 1..15; index 0 is unused. A line break is a single CR.
extern const std::array<std::string_view, MessageCount + 1> ErrorMessages;

// The text of message `code`; empty for None.
std::string_view ErrorMessageText(TMessage code);

// The help topic of message `code`.
constexpr int MessageHelpContext(TMessage code)
{
    return 1000 + static_cast<int>(code);
}

// The error codes belong to the thread that set them: a search reading data files
// on a worker thread must not change what the user interface's thread reads.
// Last error of the record lists and data files: None, NoFreeSpace (writing
// failed), DataFileCorrupted, InternalError or RecordLimit.
extern thread_local constinit TMessage StoreError;
// ValueNotAccepted while the last value parse was rejected, None after a good one.
extern thread_local constinit TMessage ValueError;

// Raised by a save that could not write the whole data file: "Error writing".
// It names the file and carries what the system said (an errno; ENOSPC for a
// disk found full), so that the user can be told what and why.
class EErro : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    EErro(const std::string& what, std::string path, int error)
        : std::runtime_error(what), m_path(std::move(path)), m_errno(error)
    {
    }

    // The file that could not be written, absolute ("" when not known).
    const std::string& Path() const { return m_path; }
    // The system's error code (0 when not known).
    int Errno() const { return m_errno; }

private:
    std::string m_path;
    int m_errno = 0;
};

// Raised by a load that meets a foreign or damaged header: "Error reading data file."
class ECorrupted : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How ShowErrorMessage presents a message. Without one installed, the message
// is written to standard error.
using MessagePresenter = std::function<void(TMessage code)>;

// Installs `presenter` and returns the one it replaces.
MessagePresenter InstallMessagePresenter(MessagePresenter presenter);

// Shows message `code` (never None) modally and returns when it is closed; while
// a TQuietMessages lives on the calling thread, only records it there.
void ShowErrorMessage(TMessage code);

// For reads that must not speak to the user (a search reading every data file):
// while one lives, ShowErrorMessage on its thread records the code here instead
// of presenting it. Other threads are not affected; scopes nest (the innermost
// records).
class TQuietMessages
{
public:
    TQuietMessages();
    ~TQuietMessages();
    TQuietMessages(const TQuietMessages&) = delete;
    TQuietMessages& operator=(const TQuietMessages&) = delete;

    // The codes ShowErrorMessage was asked for on this thread, in order.
    const std::vector<TMessage>& Codes() const { return m_codes; }

private:
    friend void ShowErrorMessage(TMessage code);
    std::vector<TMessage> m_codes;
    TQuietMessages* m_outer;
};
