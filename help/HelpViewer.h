// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The help window over Qt's help engine: the viewer module that the program
// loads on first use (see help/HelpWindow.h). Built into that module only.

#include "help/HelpWindow.h"

class QHelpEngine;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

class THelpViewer final : public HelpWindow
{
    Q_OBJECT

public:
    // Opens `collectionFile` (an empty name stands for a missing collection).
    THelpViewer(const THelpServices& services, const QString& collectionFile);
    ~THelpViewer() override;

    bool IsReady() const override { return ready; }
    QString Problem() const override { return problem; }
    QUrl TopicFor(const QString& identifier) const override;
    bool ShowTopic(const QString& identifier) override;
    void ShowContents() override;
    void ShowSearch() override;
    QUrl CurrentTopic() const override;
    QTextBrowser* Browser() const override { return browser; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenCollection(const QString& collectionFile);
    void BuildWindow();
    QWidget* BuildTopicPane();
    QWidget* BuildContentsTab();
    QWidget* BuildIndexTab();
    QWidget* BuildSearchTab();
    void ShowUrl(const QUrl& url);
    void Present();
    void PlaceClearOf(QWidget* dialog);
    void NameControls();
    void SyncContents(const QUrl& shown);
    void UpdateTitle();

    const THelpServices services;
    QHelpEngine* engine = nullptr;
    bool ready = false;
    QString problem;
    QTabWidget* tabs = nullptr;
    QLineEdit* indexFilter = nullptr;
    QTextBrowser* browser = nullptr;
    QToolButton* backButton = nullptr;
    QToolButton* forwardButton = nullptr;
    QToolButton* homeButton = nullptr;
    QLabel* notice = nullptr;
};
