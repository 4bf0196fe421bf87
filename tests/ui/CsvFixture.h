// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The frame of the real program in a private data folder, for the tests of the
// export and import dialogs: its File menu commands run inside answers to the
// modal dialogs they open, data files are written and read through the store,
// and the numbered messages shown are recorded.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ModalHelper.h"
#include "RecordingFixture.h"
#include "TempWorkDir.h"
#include "shell/MainForm.h"
#include "shell/OpenCategory.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "widgets/CategoryText.h"
#include "windows/RecordWindow.h"

class CsvTest : public RecordingTest
{
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        frame = std::make_unique<TMainForm>();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    void TearDown() override
    {
        frame->close();
        frame.reset();
        CategoryWindowOpen.fill(false);
        RecordingTest::TearDown();
    }

    // Runs the File menu command `action` ("ExportToCsv1", "ImportFromCsv1"), with
    // `answer` given the dialog it opens; fails when none opens.
    void RunCommand(const char* action, const std::function<void(QWidget*)>& answer)
    {
        QAction* command = frame->findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        bool seen = false;
        ModalAnswer dialog([&](QWidget* modal) {
            seen = true;
            answer(modal);
            // An answer that left its dialog open (a failed expectation) closes it.
            if (modal->isVisible())
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->reject();
        });
        command->trigger();
        EXPECT_TRUE(seen) << action << " opened no dialog";
    }

    // Clicks `button` of `dialog` while `answer` waits for the modal it opens
    // (a question, a file dialog, the preview); true when one opened.
    static bool ClickAnswering(QWidget* dialog, const char* button,
                               const std::function<void(QWidget*)>& answer, QString* text = nullptr)
    {
        bool seen = false;
        ModalAnswer next(
            [&](QWidget* modal) {
                seen = true;
                answer(modal);
            },
            20000, dialog);
        Click(dialog, button);
        if (text)
            *text = next.SeenText();
        return seen;
    }

    // Answers a QFileDialog with `path` as if typed into its name field.
    static void ChooseInFileDialog(QWidget* modal, const QString& path)
    {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "not a file dialog";
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, &QDialog::accept);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
            dialog->reject();
        }
    }

    static void Click(QWidget* window, const char* button)
    {
        auto* b = Find<QAbstractButton>(window, button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << button << " is disabled";
        QTest::mouseClick(b, Qt::LeftButton);
    }

    static void Type(QWidget* dialog, const char* edit, const QString& text)
    {
        auto* field = Find<QLineEdit>(dialog, edit);
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    static void ChooseCategory(QWidget* dialog, uint8_t category)
    {
        auto* box = Find<QComboBox>(dialog, "ComboBox1");
        box->setCurrentIndex(box->findText(CategoryName(category)));
    }

    // Opens the window of `category` as its menu command does.
    TRecordWindow* Open(uint8_t category)
    {
        OpenCategoryWindow(category);
        for (QMdiSubWindow* child : frame->ChildWindows())
            if (auto* window = qobject_cast<TRecordWindow*>(child);
                window && window->Category() == category)
                return window;
        ADD_FAILURE() << "no window for category " << int(category);
        return nullptr;
    }

    static QString DataFileName(uint8_t category)
    {
        const std::string_view name = Categories[category].DataFile;
        return QString::fromLatin1(name.data(), qsizetype(name.size()));
    }

    // The bytes of `path` (relative to the current folder); empty when unreadable.
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Every file of the current folder with its bytes: what "nothing changed" compares.
    static std::map<QString, QByteArray> FolderSnapshot()
    {
        std::map<QString, QByteArray> files;
        for (const QFileInfo& entry : QDir::current().entryInfoList(QDir::Files | QDir::Hidden))
            files[entry.fileName()] = Bytes(entry.filePath());
        return files;
    }

    TempWorkDir work;
    std::unique_ptr<TMainForm> frame;
};
