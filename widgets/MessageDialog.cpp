// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "store/Messages.h"
#include "widgets/HelpRequest.h"

// Shows errors in modal boxes: numbered messages in a TMessageDialog, exceptions in a QMessageBox.
// A message's code selects both its text and the help context that the Help button and F1 ask for.
// Both Show functions take the active window as parent and return only once the box is closed.
QString MessageText(TMessage code)
{
    const std::string_view text = ErrorMessageText(code);
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // "A\rB" is shown as two lines; a CR followed by LF would give two breaks, leaving a blank
    // line between.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

TMessageDialog::TMessageDialog(TMessage c, QWidget* parent) : QDialog(parent), code(c)
{
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(QStringLiteral("Error"));
    setAccessibleName(windowTitle());
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Icon"));
    // The icon's size comes from the style, so it matches that of the desktop's own message boxes.
    const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(extent, extent));
    icon->setAccessibleName(QStringLiteral("Error"));
    icon->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(MessageText(code), this);
    text->setObjectName(QStringLiteral("Message"));
    // Angle brackets in a message are shown as they are, not read as markup.
    text->setTextFormat(Qt::PlainText);
    // Lines break only where the message has a break, so the longest line sets the dialog's width.
    text->setWordWrap(false);
    text->setAccessibleName(text->text());
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setAccessibleName(QStringLiteral("Help"));
    // Push buttons in a dialog are auto-default otherwise, and Help would become the default
    // button on getting the focus; this way OK remains it.
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, &TMessageDialog::HelpBtnClick);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(icon);
    body->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Fits the dialog to its text and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

void TMessageDialog::HelpBtnClick()
{
    // Goes through the installed handler, so nothing happens when there is none.
    RequestHelpContext(MessageHelpContext(code));
}

void TMessageDialog::keyPressEvent(QKeyEvent* event)
{
    // Only F1 without modifiers asks for help; other keys go on to QDialog, which handles Escape
    // and Enter.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        HelpBtnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowMessageDialog(TMessage code)
{
    // Without an active window the parent is null, and the dialog stands on its own.
    TMessageDialog dialog(code, QApplication::activeWindow());
    dialog.exec();
}

void ShowExceptionMessage(const QString& message, const QString& details)
{
    // The full stop is added here: "Disk full" is shown as "Disk full.", so callers pass the
    // message without one.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    message + QLatin1Char('.'), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ExceptionBox"));
    // Empty details, the default, add no further text to the box.
    box.setInformativeText(details);
    // The box has no Help button; the topic is kept on it for HelpTopicOf to find.
    SetHelpTopic(&box, QStringLiteral("idMessages"));
    box.setAccessibleName(box.windowTitle());
    box.exec();
}
