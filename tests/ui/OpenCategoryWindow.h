// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A browser window of one category in a test's working directory, filled through
// its list's edit buffer as the add command fills it, and closed (saved) at the end.

#include <QLabel>
#include <QPointer>
#include <functional>

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/RecordList.h"
#include "windows/RecordWindow.h"

class TOpenCategoryWindow
{
public:
    explicit TOpenCategoryWindow(uint8_t category)
    {
        CurrentCategory = category;
        CategoryWindowOpen[category] = true;
        window = CreateRecordWindow(Categories[category].Kind, nullptr);
    }
    ~TOpenCategoryWindow()
    {
        if (window)
            window->close();
        delete window.data();
    }
    TOpenCategoryWindow(const TOpenCategoryWindow&) = delete;
    TOpenCategoryWindow& operator=(const TOpenCategoryWindow&) = delete;

    TRecordWindow& Window() { return *window; }
    TRecordList& List() { return window->List(); }

    // Adds (or merges) the record that `fill` puts into the edit buffer and shows
    // the window's record at the cursor, which is then the added one.
    void Add(const std::function<void(TRecordList&)>& fill)
    {
        TRecordList& list = List();
        fill(list);
        list.RunCursorCommand(cmAdd);
        window->ShowRecord();
    }

    // The position text, such as "2:3".
    QString Position() const
    {
        return window->findChild<QLabel*>(QStringLiteral("Panel3"))->text();
    }

private:
    QPointer<TRecordWindow> window;
};

// Records the codes of the messages shown instead of showing them.
class TMessageCodes
{
public:
    TMessageCodes()
        : previous(InstallMessagePresenter([this](TMessage code) { codes.push_back(code); }))
    {
    }
    ~TMessageCodes() { InstallMessagePresenter(previous); }
    std::vector<TMessage> codes;

private:
    MessagePresenter previous;
};
