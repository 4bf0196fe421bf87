// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {
// Each tick also takes this amount off the time budgets, so they count ticks and not measured
// time: the default 5000 ms is 500 ticks.
constexpr int PollMs = 10;
constexpr int ActivationMs = 1000;

QString Plain(QString caption)
{
    // Both sides of a comparison go through here, so "&OK" on a button matches a plain "OK".
    return caption.remove(QLatin1Char('&')).trimmed();
}
} // namespace

ModalAnswer::ModalAnswer(Action act, int timeoutMs, QWidget* ignore)
    : action(std::move(act)), ignored(ignore), remainingMs(timeoutMs)
{
    timer.setInterval(PollMs);
    QObject::connect(&timer, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        // A key sent before the box is the active window goes nowhere (its
        // mnemonics answer only then), so wait for that a while on a busy machine.
        const bool ready = modal && modal != ignored && modal->isVisible() &&
                           (modal->isActiveWindow() || waitedForActiveMs >= ActivationMs);
        if (modal && modal != ignored && modal->isVisible() && !ready)
            waitedForActiveMs += PollMs;
        if (ready) {
            // Stopped before the action runs: the action may start a nested event loop, and
            // another tick there would run it a second time.
            timer.stop();
            answered = true;
            seenTitle = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seenText = box->text();
            action(modal);
            return;
        }
        remainingMs -= PollMs;
        if (remainingMs <= 0) {
            timer.stop();
            ADD_FAILURE() << "no modal dialog appeared in time";
            // A box left open by a step that did not answer it would hold the
            // test in its event loop for ever: close it, so the test fails instead.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    });
    timer.start();
}

ModalAnswer::~ModalAnswer()
{
    timer.stop();
}

bool ClickButton(QWidget* dialog, const QString& caption)
{
    const QString wanted = Plain(caption);
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (Plain(button->text()) == wanted && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

ClickOnModal::ClickOnModal(const QString& caption, int timeoutMs)
    : answer(
          [caption](QWidget* modal) {
              if (!ClickButton(modal, caption)) {
                  ADD_FAILURE() << "modal has no button " << caption.toStdString();
                  if (auto* dialog = qobject_cast<QDialog*>(modal))
                      dialog->reject();
                  else
                      modal->close();
              }
          },
          timeoutMs)
{
}

ModalSequence::ModalSequence(std::vector<ModalAnswer::Action> steps, int timeout)
    : actions(std::move(steps)), timeoutMs(timeout)
{
    Watch(nullptr);
}

// The number of a watch is also the index of its action. With two actions, the constructor starts
// watch 0, its modal starts watch 1, and the third call finds two watches for two actions and
// returns.
void ModalSequence::Watch(QWidget* previous)
{
    const size_t step = answers.size();
    if (step == actions.size())
        return;
    // Held by pointer because the vector may grow while an earlier answer is still running its
    // action, and that answer's timer slot holds its address.
    answers.push_back(std::make_unique<ModalAnswer>(
        [this, step](QWidget* modal) {
            // The next watch must start first: an action that clicks a button may not return until
            // the dialog it opens is closed. The current modal is passed on so that the new watch
            // does not take it.
            Watch(modal);
            actions[step](modal);
        },
        timeoutMs, previous));
}

size_t ModalSequence::Answered() const
{
    size_t answered = 0;
    for (const auto& answer : answers)
        answered += answer->Answered() ? 1 : 0;
    return answered;
}
