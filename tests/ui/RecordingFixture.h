// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the fixtures of the UI tests share: recorders of the numbered messages
// shown and of the errors the windows pass on, data files written and read
// through the store, and lookups of controls by their designed names.

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "windows/RecordWindow.h"

class RecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldPresenter = InstallMessagePresenter([this](TMessage code) { Shown.push_back(code); });
        oldPassOn = InstallErrorPassOn([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                PassedOn.push_back(e.what());
            }
        });
        CategoryWindowOpen.fill(false);
    }

    void TearDown() override
    {
        InstallErrorPassOn(std::move(oldPassOn));
        InstallMessagePresenter(std::move(oldPresenter));
    }

public:
    // Writes the data file of `category` in the current folder with one record
    // per call of `fill`, which sets the edit buffer of the record number it is
    // given.
    static void WriteRecords(uint8_t category, int count,
                             const std::function<void(TRecordList&, int)>& fill)
    {
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        for (int i = 0; i < count; ++i) {
            fill(*list, i);
            list->AddFromEditBuffer();
        }
        list->SaveDataFile();
        list->FreeItems();
    }

    // The records of `category`'s data file, loaded through the store.
    static std::unique_ptr<TRecordList> ReadRecords(uint8_t category)
    {
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        list->LoadDataFile();
        return list;
    }

    // Control lookups, also used by tests that run without a fixture.
    template <typename T = QWidget> static T* Find(QWidget* window, const char* name)
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << "no control " << name;
        return child;
    }

protected:
    std::vector<TMessage> Shown;
    std::vector<std::string> PassedOn;

private:
    MessagePresenter oldPresenter;
    ErrorPassOn oldPassOn;
};
