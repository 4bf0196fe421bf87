// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/CsvDialogSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "help/Help.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/DialogButtons.h"
#include "widgets/FieldRow.h"
#include "widgets/WriteErrorBox.h"

// Builds the controls the CSV dialogs have in common and converts between categories, file names,
// paths and texts for the screen. The row builders put their widgets into a grid the caller owns
// and return the pointers, so the caller can connect and read them. CategoryOfCsvFileName undoes
// CategoryCsvFileName by trying its result for each category, which keeps the two in step.
// ErrorText passes exception messages through DisplayText. The list made here shows all categories
// without scrolling.
QComboBox* NewCategoryComboBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    AddCategoryItems(box);
    box->setMaxVisibleItems(CategoryCount);
    return box;
}

QString CategoryCsvFileName(uint8_t category)
{
    // Letters, digits, blanks and a few marks every file system takes; an
    // apostrophe or a slash would need quoting in a shell or cannot be in a name.
    QString name;
    for (const QChar c : CategoryName(category)) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
            c == QLatin1Char('_'))
            name += c;
    }
    // A mark dropped between blanks leaves two of them: "A / B" becomes "A" and "B" with a double
    // blank, which simplified() reduces to one, giving "A B.csv".
    return name.simplified() + QStringLiteral(".csv");
}

// Looks at the last part of the path alone, so the folder does not matter and the file need not
// exist.
int CategoryOfCsvFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (uint8_t category = 0; category < CategoryCount; ++category)
        if (name.compare(CategoryCsvFileName(category), Qt::CaseInsensitive) == 0)
            return category;
    return -1;
}

QString AbsoluteTypedPath(const QString& typed)
{
    QString path = typed;
    // Only a lone "~" or a leading "~/" is expanded; "~name/x.csv" is taken as a relative path.
    // mid(1) keeps the slash, so "~/a.csv" becomes the home folder followed by "/a.csv".
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::string LocalPath(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

QString DisplayText(const std::string& bytes, int limit)
{
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    // The ellipsis counts towards the limit: with 300, a text of 301 is cut to 299 plus the
    // ellipsis. Lengths are in UTF-16 units, so a character beyond the basic plane counts as two.
    if (text.size() > limit)
        text = text.left(limit - 1) + QChar(0x2026);
    return text;
}

// The pointer must hold an exception, as rethrowing a null one is undefined. The first matching
// handler wins, so the special types have to stand before std::exception.
QString ErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("there is not enough memory");
    } catch (const EErro& e) {
        // A data file that could not be saved: which one, and why.
        const QString details = WriteErrorDetails(e);
        // The details are added after DisplayText, which would turn the line break into a blank.
        return DisplayText(e.what(), 1000) +
               (details.isEmpty() ? QString() : QStringLiteral(".\n") + details);
    } catch (const std::exception& e) {
        return DisplayText(e.what(), 1000);
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

// Call it once per dialog: with two shortcuts on F1 in one window Qt finds the key ambiguous and
// does not emit activated. The dialog owns the shortcut.
void AddHelpKey(QDialog* dialog, int context)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, [context] { ShowHelpContext(context); });
}

// The grid must already be set on a widget, which becomes the parent of the list. The list is made
// before its label, which needs it as the target of Alt+C.
TCategoryRow AddCategoryRow(QGridLayout* grid, int row, const QString& labelName)
{
    TCategoryRow fields;
    fields.Box = NewCategoryComboBox(grid->parentWidget());
    fields.Box->setObjectName(QStringLiteral("ComboBox1"));
    fields.Label = AddFieldLabel(grid, row, QStringLiteral("&Category:"), fields.Box);
    fields.Label->setObjectName(labelName);
    grid->addWidget(fields.Box, row, 1, 1, 2, Qt::AlignLeft);
    return fields;
}

TCsvFileRow AddCsvFileRow(QGridLayout* grid, int row, const QString& labelName)
{
    TCsvFileRow fields;
    QWidget* parent = grid->parentWidget();
    fields.Edit = new QLineEdit(parent);
    fields.Edit->setObjectName(QStringLiteral("Edit1"));
    fields.Edit->setMinimumWidth(360);
    fields.Label = AddFieldLabel(grid, row, QStringLiteral("&File:"), fields.Edit);
    fields.Label->setObjectName(labelName);
    fields.BrowseBtn = new QPushButton(QStringLiteral("&Browse..."), parent);
    fields.BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    fields.BrowseBtn->setAccessibleName(AccessibleCaption(fields.BrowseBtn->text()));
    // Push buttons in a QDialog are auto-default, so without this Enter could open the file
    // chooser instead of pressing OK.
    fields.BrowseBtn->setAutoDefault(false);
    grid->addWidget(fields.Edit, row, 1);
    grid->addWidget(fields.BrowseBtn, row, 2);
    return fields;
}

// Sets the accessible name along with the caption, so a screen reader announces the new one. It
// already installs the F1 key, so its callers need no AddHelpKey of their own.
TDialogButtons AddCsvButtons(QDialog* dialog, QVBoxLayout* outer, const QString& okCaption,
                             int context)
{
    const TDialogButtons buttons = MakeDialogButtons(dialog);
    buttons.OKBtn->setText(okCaption);
    buttons.OKBtn->setAccessibleName(AccessibleCaption(okCaption));
    outer->addLayout(buttons.Row);
    QObject::connect(buttons.HelpBtn, &QPushButton::clicked, dialog,
                     [context] { ShowHelpContext(context); });
    AddHelpKey(dialog, context);
    return buttons;
}
