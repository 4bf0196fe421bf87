// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ImportDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "dialogs/CategoryLists.h"
#include "dialogs/CsvDialogSupport.h"
#include "dialogs/ImportPreviewDlg.h"
#include "store/Messages.h"
#include "store/RecordCsv.h"
#include "widgets/CategoryText.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogFrame.h"
#include "widgets/StatusLine.h"
#include "widgets/WindowPlacement.h"

namespace {
// Takes a CSV file and a category from the user, has the store check the file, and applies the
// result once the user confirms it. OKBtnClick builds a TImportPreview without changing any
// record, shows it in TImportPreviewDlg and passes it to Apply together with the columns chosen
// for clearing. Apply changes the open window's list or the data file and then reports what
// happened. Each failure before that point leaves the dialog open, and imported becomes true only
// after Apply succeeds. This text stands in the status line while Apply works.
const char* const ImportingText = "Importing records. This may take a while...";

// The wait cursor while a file is read and checked.
struct TBusyCursor
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
    // destructor guarantees it, also when an exception leaves the block.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one that somebody else had set.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
} // namespace

TImportDlg::TImportDlg(TCategoryLists& lists, QWidget* parent) : QDialog(parent), lists(lists)
{
    setObjectName(QStringLiteral("ImportDlg"));
    setWindowTitle(QStringLiteral("Import from CSV"));
    setAccessibleName(windowTitle());
    BuildControls();
}

void TImportDlg::BuildControls()
{
    const TDialogFrame frame = MakeDialogFrame(this);
    QVBoxLayout* outer = frame.Outer;
    QGridLayout* fields = frame.Fields;

    const TCsvFileRow file = AddCsvFileRow(fields, 0, QStringLiteral("Label1"));
    Edit1 = file.Edit;
    BrowseBtn = file.BrowseBtn;

    ComboBox1 = AddCategoryRow(fields, 1, QStringLiteral("Label2")).Box;

    const TDialogButtons buttons =
        AddCsvButtons(this, outer, QStringLiteral("Ch&eck..."), ImportHelpContext);
    OKBtn = buttons.OKBtn;
    // The button opens the preview and imports nothing itself, which its caption alone does not
    // tell a screen reader.
    OKBtn->setAccessibleDescription(
        QStringLiteral("Checks every row of the file and shows what an import would do"));
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;

    const QList<QWidget*> order = {Edit1, BrowseBtn, ComboBox1, OKBtn, CancelBtn, HelpBtn};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    // textEdited fires for the user's typing but not for setText, so BrowseBtnClick has to call
    // ChooseFileCategory itself.
    connect(Edit1, &QLineEdit::textEdited, this,
            [this](const QString& text) { ChooseFileCategory(text); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TImportDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

// A negative active category leaves the box as it was. The path of an earlier run stays in the
// field and is selected, so that typing replaces it. The result is the imported flag, cleared here
// because it outlives a run.
bool TImportDlg::Execute()
{
    const int active = lists.ActiveCategory();
    if (active >= 0)
        SelectCategory(ComboBox1, static_cast<uint8_t>(active));
    imported = false;
    Edit1->setFocus();
    Edit1->selectAll();
    exec();
    return imported;
}

void TImportDlg::BrowseBtnClick()
{
    const QString typed = Edit1->text().trimmed();
    QString folder =
        typed.isEmpty() ? QString() : QFileInfo(AbsoluteTypedPath(typed)).absolutePath();
    // The folder of the typed path comes first, then the documents folder, then home. Each of the
    // first two must exist as a directory to be used.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    QFileDialog dialog(this, QStringLiteral("Import from CSV file"), folder);
    dialog.setObjectName(QStringLiteral("ImportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    Edit1->setText(QDir::toNativeSeparators(chosen));
    // Done after the field is filled, with the path as the file dialog gave it. The category it
    // picks can still be changed before the check.
    ChooseFileCategory(chosen);
    OKBtn->setFocus();
}

void TImportDlg::ChooseFileCategory(const QString& path)
{
    // A file that an export of all categories wrote names its category.
    const int category = CategoryOfCsvFileName(path.trimmed());
    // A negative result means that the name matches no category, and the user's choice stands.
    if (category >= 0)
        SelectCategory(ComboBox1, static_cast<uint8_t>(category));
}

// Goes through reading, checking and confirming in that order, and any step that fails or is
// cancelled returns to the open dialog with the file and category still chosen.
void TImportDlg::OKBtnClick()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Type or choose the file to read."));
        Edit1->setFocus();
        return;
    }
    const QString path = AbsoluteTypedPath(typed);
    const uint8_t category = SelectedCategory(ComboBox1);
    const QString name = CategoryName(category);
    TImportPreview preview;
    bool intoWindow = false;
    TPartFacts* facts = lists.Facts(this);
    try {
        // Declared inside the try block so that it is destroyed before a handler runs: the message
        // boxes below appear with the normal cursor.
        TBusyCursor busy;
        // The list is taken as const because checking only compares against it. A null list means
        // that the category has no open window, and intoWindow passes that on to the preview's
        // wording.
        const TRecordList* list = lists.OpenList(category);
        intoWindow = list != nullptr;
        // A file that is refused as a whole arrives as ECsvFile and sends the user back to the
        // file field. Other exceptions are reported as trouble with the category's own records,
        // where another file name would not help, so the focus is left alone.
        preview = PreviewImport(LocalPath(path), category, list, facts);
    } catch (const ECsvFile& refused) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("The file cannot be imported; nothing was changed.\n\n%1.")
                .arg(DisplayText(refused.what(), 1000)));
        Edit1->setFocus();
        return;
    } catch (...) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The records of %1 could not be read to check the "
                                            "file against them; nothing was changed.\n\n%2")
                                 .arg(name, ErrorText(std::current_exception())));
        return;
    }
    TImportPreviewDlg confirm(preview, intoWindow, this);
    if (confirm.exec() != QDialog::Accepted)
        return;
    // The confirm dialog still exists after exec() returns, so its check boxes can be read here.
    if (Apply(preview, confirm.ClearedColumns())) {
        imported = true;
        accept();
    }
}

// Returns false only when the import itself throws. The messages after that point report partial
// trouble with an import that has been made, so they do not change the result.
bool TImportDlg::Apply(const TImportPreview& preview, const TImportColumns& clear)
{
    const uint8_t category = preview.Category;
    const QString name = CategoryName(category);
    TImportOutcome outcome;
    SetStatusText(QString::fromLatin1(ImportingText));
    try {
        // The list is asked for again here; the pointer used for the preview was not kept.
        // ShowList runs only after ApplyImport has returned, so a failed import does not bring the
        // window up.
        if (TRecordList* list = lists.OpenList(category)) {
            outcome = ApplyImport(*list, preview, clear, lists.Facts(this));
            lists.ShowList(category);
        } else {
            outcome = ApplyImportToFile(preview, clear, lists.Facts(this));
        }
    } catch (...) {
        // Takes away the text about importing, which would otherwise stay in the status line after
        // the failure.
        ClearStatusText();
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Nothing was imported into %1; its data file is as it "
                                            "was.\n\n%2")
                                 .arg(name, ErrorText(std::current_exception())));
        return false;
    }
    QString done = QStringLiteral("Imported into %1: %2 new, %3 merged")
                       .arg(name)
                       .arg(outcome.Added)
                       .arg(outcome.Merged);
    // With 3 added, 2 merged and 4 parts' facts changed, the line ends "3 new, 2 merged, the facts
    // of 4 parts changed."
    if (outcome.FactsChanged > 0)
        done += QStringLiteral(", the facts of %1 parts changed").arg(outcome.FactsChanged);
    SetStatusText(done + QLatin1Char('.'));
    // Records and part facts can succeed separately: with this error set the records are in, and
    // only the facts of the file were left out.
    if (!outcome.FactsError.empty())
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The records were imported into %1, but the "
                                            "locations, minimums and datasheet links of the file "
                                            "could not be saved; the part facts are as they "
                                            "were.\n\n%2")
                                 .arg(name, DisplayText(outcome.FactsError, 1000)));
    if (!outcome.Refused.empty()) {
        QStringList reasons;
        for (const TAddRefusal& refusal : outcome.Refused) {
            const size_t item = refusal.Item;
            // Item is an index into the preview's rows, from which the line number in the file
            // comes. An index past the end gives the reason without a line number.
            const QString line = item < preview.Rows.size()
                                     ? QStringLiteral("line %1: ").arg(preview.Rows[item].Line)
                                     : QString();
            reasons << line + DisplayText(refusal.Reason);
            // Stops the list at twenty reasons to keep the message box a usable size; the number
            // in its heading still counts all refusals.
            if (reasons.size() == 20) {
                reasons << QStringLiteral("...");
                break;
            }
        }
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 of the rows could not be added to %2:\n\n%3")
                                 .arg(outcome.Refused.size())
                                 .arg(name, reasons.join(QLatin1Char('\n'))));
    }
    if (!outcome.BackupPath.empty())
        QMessageBox::information(
            this, name,
            QStringLiteral("This data file could not be read in full, so the records that could "
                           "not be read are not in the saved file.\n\nA copy of the file as it "
                           "was is kept in:\n%1")
                .arg(DisplayText(outcome.BackupPath, 1000)));
    if (outcome.PassedRecordLimit)
        ShowErrorMessage(TMessage::RecordLimit);
    return true;
}
