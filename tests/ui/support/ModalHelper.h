// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Answers modal dialogs in UI tests without hanging them: a ModalAnswer waits on a
// timer for QApplication::activeModalWidget(), hands it to the given action, and
// fails the test (closing the dialog) when none appears in time.

#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class ModalAnswer
{
public:
    using Action = std::function<void(QWidget* modal)>;

    // Starts watching now; the action runs once, on the first modal widget that
    // is not `ignore` (a dialog already open when the watch began).
    explicit ModalAnswer(Action action, int timeoutMs = 5000, QWidget* ignore = nullptr);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool Answered() const { return answered; }
    // The text of the modal when it was a QMessageBox, else its window title.
    QString SeenText() const { return seenText; }
    QString SeenTitle() const { return seenTitle; }

private:
    Action action;
    QTimer timer;
    QPointer<QWidget> ignored;
    int remainingMs;
    bool answered = false;
    int waitedForActiveMs = 0;
    QString seenText;
    QString seenTitle;
};

// Clicks the button of a QMessageBox (or any dialog) whose text, without "&",
// equals `caption`. Returns false when no such button exists.
bool ClickButton(QWidget* dialog, const QString& caption);

// Watches for a modal, clicks `caption` on it, and reports what it saw.
struct MessageSeen
{
    bool shown = false;
    QString title;
    QString text;
};
class ClickOnModal
{
public:
    explicit ClickOnModal(const QString& caption, int timeoutMs = 5000);
    MessageSeen Seen() const { return {answer.Answered(), answer.SeenTitle(), answer.SeenText()}; }

private:
    ModalAnswer answer;
};

// Answers modal dialogs that come one after another (a box, then the dialog
// that its button opens, ...): the n-th action answers the n-th modal. Each
// watch starts when the modal before it is answered, and fails the test when
// its modal does not come in time.
class ModalSequence
{
public:
    explicit ModalSequence(std::vector<ModalAnswer::Action> actions, int timeoutMs = 5000);
    ModalSequence(const ModalSequence&) = delete;
    ModalSequence& operator=(const ModalSequence&) = delete;

    // How many of the modals came and were answered.
    size_t Answered() const;

private:
    void Watch(QWidget* previous);

    std::vector<ModalAnswer::Action> actions;
    std::vector<std::unique_ptr<ModalAnswer>> answers;
    int timeoutMs;
};

// Expects `condition` to come true while events are processed (within five seconds).
#define EXPECT_SOON(condition)                                                                     \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); })) << #condition
