// SPDX-License-Identifier: GPL-3.0-or-later

// The numbered-message dialog and the default exception handler of the
// application object.

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "store/Messages.h"
#include "widgets/MessageDialog.h"

// QtTest's QTRY_ macros would only return on failure; this one fails the test.
namespace {
QStringList ButtonTexts(const QWidget* dialog)
{
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (const QPushButton* button : buttons)
        if (button->isVisible())
            texts << button->text();
    return texts;
}

// Throws what it is given from its event handler, once per posted event.
class Thrower : public QObject
{
public:
    std::function<void()> toThrow;
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++handled;
        toThrow();
        return true;
    }
};
} // namespace

TEST(MessageDialog, ShowsTheMessageWithStopIconOkAndHelp)
{
    TempWorkDir work;
    QString text, title;
    QStringList buttons;
    bool hasIcon = false;
    ModalAnswer answer([&](QWidget* modal) {
        title = modal->windowTitle();
        text = modal->findChild<QLabel*>("Message")->text();
        hasIcon = !modal->findChild<QLabel*>("Icon")->pixmap().isNull();
        buttons = ButtonTexts(modal);
        ClickButton(modal, QStringLiteral("OK"));
    });
    ShowErrorMessage(TMessage::InternalError);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "Weird. A internal error occured.\nContact the programmer for assistance");
    EXPECT_TRUE(hasIcon);
    EXPECT_EQ(buttons, QStringList({"&OK", "&Help"}));
    EXPECT_EQ(MessageText(TMessage::ValueNotAccepted), "Oops!! That value is not accepted");
}

TEST(MessageDialog, HelpLeavesTheDialogOpen)
{
    TempWorkDir work;
    TMessageDialog dialog(TMessage::ValueNotAccepted);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Help may answer with a window of its own or a box of its own; close a box.
    QTimer closeOthers;
    QObject::connect(&closeOthers, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &dialog)
            modal->close();
    });
    closeOthers.start(10);
    dialog.findChild<QPushButton*>("HelpBtn")->click();
    QTest::qWait(50);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    dialog.findChild<QPushButton*>("OKBtn")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(DefaultExceptionHandler, ShowsMessageWithFullStopAndGoesOn)
{
    TempWorkDir work;
    struct Case
    {
        std::function<void()> raise;
        QString shown;
    };
    const Case cases[] = {
        {[] { throw ECorrupted("Error reading data file."); }, "Error reading data file.."},
        {[] { throw EErro("Error writing"); }, "Error writing."},
        {[] { throw std::runtime_error("I/O error 103"); }, "I/O error 103."},
    };
    for (const Case& c : cases) {
        Thrower thrower;
        thrower.toThrow = c.raise;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        ModalAnswer answer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            for (const QAbstractButton* button : box->buttons())
                buttons << button->text().remove(QLatin1Char('&'));
            box->button(QMessageBox::Ok)->click();
        });
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        EXPECT_SOON(answer.Answered());
        EXPECT_EQ(answer.SeenTitle(), "Vexal");
        EXPECT_EQ(answer.SeenText(), c.shown);
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(buttons, QStringList({"OK"}));
        // The next event is delivered: processing went on after the box.
        thrower.toThrow = [] {};
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        EXPECT_SOON(thrower.handled == 2);
    }
}

// The window system appends an application display name, when one is set, to
// every window's caption. None is set: the display name is only the fallback
// that follows the application's name, so "Add Item" and "Error" stay exact.
TEST(Captions, NoDisplayNameIsAppendedToWindowCaptions)
{
    EXPECT_EQ(QCoreApplication::applicationName(), "Vexal");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Vexal");
    QCoreApplication::setApplicationName(QStringLiteral("Probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Probe");
    QCoreApplication::setApplicationName(QStringLiteral("Vexal"));
}
