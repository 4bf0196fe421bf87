// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/WriteErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "store/Messages.h"
#include "widgets/Accessible.h"
#include "widgets/HelpRequest.h"
#include "widgets/MessageDialog.h"

namespace {
// Builds the message boxes for failed writes and turns the button pressed into an answer. Both
// questions about closing take their names, further text and help topic from one helper and their
// last two buttons from another, so they stay alike. Nothing is saved or closed here: the caller
// acts on the answer returned.
QPushButton* AddButton(QMessageBox& box, const QString& caption, QMessageBox::ButtonRole role,
                       const char* name)
{
    QPushButton* button = box.addButton(caption, role);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(AccessibleCaption(caption));
    return button;
}

// A box of a close that cannot save: its designed name, further text and topic.
void Prepare(QMessageBox& box, const char* name, const QString& details)
{
    box.setObjectName(QLatin1String(name));
    box.setAccessibleName(box.windowTitle());
    box.setInformativeText(details);
    SetHelpTopic(&box, QStringLiteral("idSaveFailed"));
}

// The two answers both boxes end with: "Close Without Saving" and Cancel, which
// Escape presses.
std::pair<QPushButton*, QPushButton*> AddDiscardAndCancel(QMessageBox& box)
{
    QPushButton* discard = AddButton(box, QStringLiteral("Close &Without Saving"),
                                     QMessageBox::DestructiveRole, "CloseWithoutSavingBtn");
    QPushButton* cancel =
        AddButton(box, QStringLiteral("&Cancel"), QMessageBox::RejectRole, "CancelBtn");
    box.setEscapeButton(cancel);
    return {discard, cancel};
}
} // namespace

QString WriteErrorDetails(const EErro& error)
{
    // Each line appears only when its fact is known, so the text may be empty. On Linux, path
    // "/a/b" with errno 28 gives "File: /a/b" and below it "Reason: No space left on device."
    QStringList lines;
    if (!error.Path().empty())
        lines << QStringLiteral("File: %1").arg(QString::fromStdString(error.Path()));
    if (error.Errno() != 0)
        lines << QStringLiteral("Reason: %1.").arg(qt_error_string(error.Errno()));
    return lines.join(QLatin1Char('\n'));
}

void ShowWriteError(const EErro& error)
{
    ShowExceptionMessage(QString::fromUtf8(error.what()), WriteErrorDetails(error));
}

TCloseChoice AskWhenCloseCannotSave(QWidget* parent, const EErro& error)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromUtf8(error.what()) + QLatin1Char('.'), QMessageBox::NoButton,
                    parent);
    Prepare(box, "CloseSaveFailed", WriteErrorDetails(error));
    QPushButton* retry =
        AddButton(box, QStringLiteral("&Retry"), QMessageBox::AcceptRole, "RetryBtn");
    QPushButton* copy =
        AddButton(box, QStringLiteral("&Save a Copy..."), QMessageBox::ActionRole, "SaveCopyBtn");
    // The Cancel button is not kept, because every answer not matched below already means
    // KeepOpen.
    const QPushButton* discard = AddDiscardAndCancel(box).first;
    box.setDefaultButton(retry);
    box.exec();
    // With custom buttons the return value of exec() does not name the answer, so the pressed
    // button is compared by pointer.
    const QAbstractButton* chosen = box.clickedButton();
    if (chosen == retry)
        return TCloseChoice::Retry;
    if (chosen == copy)
        return TCloseChoice::SaveCopy;
    if (chosen == discard)
        return TCloseChoice::CloseWithoutSaving;
    // Cancel and Escape end here, as would a null button: the fallback is the answer that loses
    // nothing.
    return TCloseChoice::KeepOpen;
}

bool ConfirmCloseWithoutSaving(QWidget* parent, const QString& caption, const QString& whatIsLost)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                    QStringLiteral("Close %1 without saving?").arg(caption), QMessageBox::NoButton,
                    parent);
    Prepare(box, "CloseWithoutSaving", whatIsLost);
    const auto [discard, cancel] = AddDiscardAndCancel(box);
    // This answer loses data, so a hasty Enter must land on Cancel, unlike the first box, where
    // Enter retries.
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == discard;
}
