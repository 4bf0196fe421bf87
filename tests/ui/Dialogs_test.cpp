// SPDX-License-Identifier: GPL-3.0-or-later

// What the dialogs share: they open in the middle of the screen, the add dialogs
// and the wizard end in the same OK / Cancel / Help row, and accessible names are
// the captions without their accelerator marks.

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "ModalHelper.h"
#include "dialogs/AddItemDlg.h"
#include "shell/AboutBox.h"
#include "tools/ColorWizard.h"
#include "widgets/Accessible.h"

namespace {
TEST(Dialogs, OpenCentredOnTheScreen)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        bool buttonRow; // ends in OK / Cancel / Help
    };
    const Case cases[] = {
        {"About", [] { return std::make_unique<TAboutBox>(); }, false},
        {"Add kind 2", [] { return std::make_unique<TTipo2AddDlg>(); }, true},
        {"Add kind 6", [] { return std::make_unique<TTipo6AddDlg>(); }, true},
        {"Wizard", [] { return std::make_unique<TColorWizard>(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.make();
        // Somewhere else first: showing it again must centre it again.
        dialog->move(3, 5);
        QRect frame;
        ModalAnswer answer([&](QWidget* modal) {
            frame = modal->frameGeometry();
            static_cast<QDialog*>(modal)->reject();
        });
        dialog->exec();
        ASSERT_TRUE(answer.Answered());
        const QPoint middle = dialog->screen()->availableGeometry().center();
        EXPECT_LE((frame.center() - middle).manhattanLength(), 1)
            << frame.center().x() << "," << frame.center().y();

        if (!c.buttonRow)
            continue;
        auto* ok = dialog->findChild<QPushButton*>("OKBtn");
        auto* cancel = dialog->findChild<QPushButton*>("CancelBtn");
        auto* help = dialog->findChild<QPushButton*>("HelpBtn");
        ASSERT_TRUE(ok && cancel && help);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->text() + "|" + cancel->text() + "|" + help->text(), "OK|Cancel|&Help");
        EXPECT_EQ(help->accessibleName(), "Help");
        // Side by side, right-aligned, in that order.
        EXPECT_LT(ok->x(), cancel->x());
        EXPECT_LT(cancel->x(), help->x());
        EXPECT_EQ(ok->y(), help->y());
        EXPECT_GT(ok->y(), dialog->height() / 2);
        ModalAnswer cancelled([&](QWidget*) { cancel->click(); });
        EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    }
}

TEST(Accessible, CaptionsLoseTheirAcceleratorMarks)
{
    const std::pair<QString, QString> cases[] = {
        {"&Value :", "Value :"},
        {" &Wattage ", "Wattage"},
        {"   &Print", "Print"},
        {"Salt && Pepper", "Salt & Pepper"},
        {"&&&Go", "&Go"},
        {"End&", "End"},
        {"", ""},
        {"Plain", "Plain"},
    };
    for (const auto& [caption, name] : cases)
        EXPECT_EQ(AccessibleCaption(caption), name) << caption.toStdString();
}
} // namespace
