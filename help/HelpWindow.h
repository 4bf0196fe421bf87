// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The in-app help window: one top-level window for the whole run, over the help
// collection compiled from resources/help. Contents, index and full-text search
// on the left, the topic with back and forward on the right. It stays usable
// while a modal dialog is open, so a dialog's Help button can show a topic that
// the user reads and scrolls with the dialog still waiting behind it.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextBrowser;
class QToolButton;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // The window of the run, created on first use over FindCollection().
    static HelpWindow& Instance();
    // Makes Instance() use `collectionFile` instead of searching (tests); an
    // empty text restores the search. Drops an instance that already exists.
    static void UseCollection(const QString& collectionFile);

    // The folders searched for "vexal.qhc", in order: "help" beside the
    // executable (the build tree), "vexal/help" in each of the desktop's data
    // folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS), "../share/vexal/help"
    // beside the executable (an install outside those folders).
    static QStringList CollectionFolders();
    // The first collection found in CollectionFolders(), or "" when none is.
    static QString FindCollection();

    // The keyword identifier of help context `context` ("context-1005").
    static QString ContextIdentifier(int context);

    // Opens `collectionFile` (an empty name stands for a missing collection).
    explicit HelpWindow(const QString& collectionFile, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // True when the collection was opened and holds Vexal's topics.
    bool IsReady() const { return ready; }
    // Why the help cannot be shown, in words for the user; "" when it can.
    QString Problem() const { return problem; }

    // The topic behind a keyword identifier, or an empty URL when none.
    QUrl TopicFor(const QString& identifier) const;

    // Shows the window at the topic of `identifier`; false (and the contents
    // page) when the identifier has no topic.
    bool ShowTopic(const QString& identifier);
    // Shows the window with the contents list and the contents topic.
    void ShowContents();
    // Shows the contents topic and puts the keyboard into the search field.
    void ShowSearch();

    QUrl CurrentTopic() const;
    QTextBrowser* Browser() const { return browser; }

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
