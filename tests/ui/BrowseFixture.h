// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared pieces of the browse-and-edit UI tests: a private working directory, an
// MDI area to open category windows in, recorders of the numbered messages shown
// and of the errors the windows pass on, data files written through the store,
// and lookups of controls by their designed names.

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "ModalHelper.h"
#include "RecordingFixture.h"
#include "TempWorkDir.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "widgets/StatusLine.h"
#include "windows/RecordWindow.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}
QT_END_NAMESPACE

class BrowseTest : public RecordingTest
{
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        SetStatusPanel(&statusPanel);
        area.resize(900, 700);
        area.show();
    }

    void TearDown() override
    {
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetStatusPanel(nullptr);
        RecordingTest::TearDown();
    }

    // Opens the window of `category` as the frame's category command does.
    TRecordWindow* Open(uint8_t category)
    {
        CategoryWindowOpen[category] = true;
        CurrentCategory = category;
        return CreateRecordWindow(Categories[category].Kind, &area);
    }

    QByteArray FileBytes(uint8_t category) const
    {
        const std::string_view name = Categories[category].DataFile;
        QFile file(work.FilePath(QString::fromLatin1(name.data(), qsizetype(name.size()))));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

public:
    static void Click(QWidget* window, const char* button)
    {
        auto* b = Find<QAbstractButton>(window, button);
        ASSERT_TRUE(b->isEnabled()) << button << " is disabled";
        b->click();
    }

    static QString Position(QWidget* window) { return Find<QLabel>(window, "Panel3")->text(); }

    // "1" for every enabled SpeedButton1..8, else "0".
    static std::string Enabled(QWidget* window)
    {
        std::string mask;
        for (int i = 1; i <= 8; ++i) {
            const std::string name = "SpeedButton" + std::to_string(i);
            mask += Find<QAbstractButton>(window, name.c_str())->isEnabled() ? '1' : '0';
        }
        return mask;
    }

protected:
    TempWorkDir work;
    QMdiArea area;
    QLabel statusPanel;
};
