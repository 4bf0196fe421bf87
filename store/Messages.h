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

// Message texts by code 1..15; index 0 is unused. A line break is a single CR.
extern const std::array<std::string_view, MessageCount + 1> ErrorMessages;

// The help topic of message `code`.
constexpr int MessageHelpContext(uint8_t code)
{
    return 1000 + code;
}

// The error codes belong to the thread that set them: a search reading data files
// on a worker thread must not change what the user interface's thread reads.
// Last error of the record lists and data files: 0, 9, 10, 11 or 13.
extern thread_local constinit int16_t StoreError;
// 5 while the last value parse was rejected, 0 after a successful one.
extern thread_local constinit int16_t ValueError;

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
using MessagePresenter = std::function<void(uint8_t code)>;

// Installs `presenter` and returns the one it replaces.
MessagePresenter InstallMessagePresenter(MessagePresenter presenter);

// Shows message `code` (1..15) modally and returns when it is closed; while a
// TQuietMessages lives on the calling thread, only records it there.
void ShowErrorMessage(uint8_t code);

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
    const std::vector<uint8_t>& Codes() const { return m_codes; }

private:
    friend void ShowErrorMessage(uint8_t code);
    std::vector<uint8_t> m_codes;
    TQuietMessages* m_outer;
};
