// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The in-app help window: one top-level window for the whole run, over the help
// collection compiled from resources/help. Contents, index and full-text search
// on the left, the topic with back and forward on the right. It stays usable
// while a modal dialog is open, so a dialog's Help button can show a topic that
// the user reads and scrolls with the dialog still waiting behind it.
//
// The window itself lives in the help viewer module (help/HelpViewer.cpp), which
// alone needs Qt's help engine and its database: the program loads it the first
// time help is asked for, so that start-up loads neither. This header is all
// that the program and the module share, and it is inline, so that neither
// needs a symbol of the other.

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLoggingCategory;
class QTextBrowser;

class HelpWindow : public QWidget
{
public:
    // The window of the run, created on first use over FindCollection(). When
    // the viewer module cannot be loaded it is a window that is not ready, whose
    // Problem() says which file is missing or why it did not load.
    static HelpWindow& Instance();
    // Makes Instance() use `collectionFile` instead of searching (tests); an
    // empty text restores the search. Drops an instance that already exists.
    static void UseCollection(const QString& collectionFile);
    // Makes Instance() load the viewer module from `folder` instead of the
    // program's own places (tests, which run from a folder of their own); an
    // empty text restores them. Drops an instance that already exists.
    static void UseViewerFolder(const QString& folder);

    // The folders searched for "vexal.qhc", in order: "help" beside the
    // executable (the build tree), "vexal/help" in each of the desktop's data
    // folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS), "../share/vexal/help"
    // beside the executable (an install outside those folders).
    static QStringList CollectionFolders();
    // The first collection found in CollectionFolders(), or "" when none is.
    static QString FindCollection();
    // The viewer module's files tried, in order: beside the executable (the build
    // tree), then in the modules' folder relative to it (an install:
    // ../lib/vexal/modules).
    static QStringList ViewerFiles();
    // The first of ViewerFiles() that exists, or "" when none does.
    static QString FindViewer();

    // The keyword identifier of help context `context` ("context-1005").
    static QString ContextIdentifier(int context);

    ~HelpWindow() override = default;

    // True when the collection was opened and holds Vexal's topics.
    virtual bool IsReady() const = 0;
    // Why the help cannot be shown, in words for the user; "" when it can.
    virtual QString Problem() const = 0;

    // The topic behind a keyword identifier, or an empty URL when none.
    virtual QUrl TopicFor(const QString& identifier) const = 0;

    // Shows the window at the topic of `identifier`; false (and the contents
    // page) when the identifier has no topic.
    virtual bool ShowTopic(const QString& identifier) = 0;
    // Shows the window with the contents list and the contents topic.
    virtual void ShowContents() = 0;
    // Shows the contents topic and puts the keyboard into the search field.
    virtual void ShowSearch() = 0;

    virtual QUrl CurrentTopic() const = 0;
    virtual QTextBrowser* Browser() const = 0;

protected:
    HelpWindow() : QWidget(nullptr, Qt::Window) {}
};

// What the viewer module takes from the program, which it does not link.
struct THelpServices
{
    QIcon WindowIcon;
    // CollectionFolders(), named when no collection is found.
    QStringList CollectionFolders;
    QString (*AccessibleCaption)(const QString& caption) = nullptr;
    const QLoggingCategory& (*Log)() = nullptr;
};

// The module's one entry point: a new help window over `collectionFile` (an
// empty name stands for a missing collection).
using TNewHelpWindow = HelpWindow* (*)(const THelpServices& services,
                                       const QString& collectionFile);
inline constexpr char NewHelpWindowName[] = "VexalNewHelpWindow";

// The collection and the documentation it names, found side by side.
inline constexpr char CollectionFileName[] = "vexal.qhc";
inline constexpr char DocumentationFileName[] = "vexal.qch";
