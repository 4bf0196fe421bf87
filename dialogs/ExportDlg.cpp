// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ExportDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "dialogs/CategoryLists.h"
#include "dialogs/CsvDialogSupport.h"
#include "store/Categories.h"
#include "store/RecordCsv.h"
#include "widgets/Accessible.h"
#include "widgets/CategoryText.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogFrame.h"
#include "widgets/StatusLine.h"
#include "widgets/WindowPlacement.h"

namespace {
// Lets the user pick a scope and a path, checks both, and hands each category to the store to be
// written as CSV. One edit field serves both scopes: ScopeChanged swaps its text with filePath or
// folderPath, and CategoryChanged rewrites it while it holds a proposed name. OKBtnClick turns the
// text into a path for ExportOne or ExportAll, and both write through WriteCategory. A refused or
// failed export leaves the dialog open for another try; a successful one sets exported, which
// Execute returns.
const QString FileCaption = QStringLiteral("&File:");
const QString FolderCaption = QStringLiteral("&Folder:");

// Where exports go until the user picks a place: the documents folder when
// there is one, else the home folder.
QString StartFolder()
{
    // The platform can name a documents folder that does not exist on disk, so the path must also
    // prove to be a directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

// BuildControls comes first because the rest reads its widgets. One category is the starting
// scope, so the field shows filePath while folderPath waits for the first switch; both need a
// value by then, since ScopeChanged shows whichever was hidden.
TExportDlg::TExportDlg(TCategoryLists& lists, QWidget* parent) : QDialog(parent), lists(lists)
{
    setObjectName(QStringLiteral("ExportDlg"));
    setWindowTitle(QStringLiteral("Export to CSV"));
    setAccessibleName(windowTitle());
    BuildControls();
    const uint8_t first = SelectedCategory(ComboBox1);
    filePath = QDir(StartFolder()).filePath(CategoryCsvFileName(first));
    folderPath = StartFolder();
    Edit1->setText(filePath);
}

void TExportDlg::BuildControls()
{
    const TDialogFrame frame = MakeDialogFrame(this);
    QVBoxLayout* outer = frame.Outer;
    QFrame* bevel = frame.Bevel;
    QGridLayout* fields = frame.Fields;

    auto* scope = new QGroupBox(QStringLiteral("Export"), bevel);
    scope->setObjectName(QStringLiteral("GroupBox1"));
    scope->setAccessibleName(scope->title());
    auto* scopeRows = new QVBoxLayout(scope);
    RadioButton1 = new QRadioButton(QStringLiteral("&One category, into one file"), scope);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setAccessibleName(AccessibleCaption(RadioButton1->text()));
    RadioButton2 =
        new QRadioButton(QStringLiteral("&All eighteen categories, one file each"), scope);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setAccessibleName(AccessibleCaption(RadioButton2->text()));
    // Checked before any signal is connected, and it has to be: ScopeChanged uses Edit1, which is
    // not built yet at this point.
    RadioButton1->setChecked(true);
    scopeRows->addWidget(RadioButton1);
    scopeRows->addWidget(RadioButton2);
    fields->addWidget(scope, 0, 0, 1, 3);

    const TCategoryRow category = AddCategoryRow(fields, 1, QStringLiteral("Label1"));
    Label1 = category.Label;
    ComboBox1 = category.Box;

    const TCsvFileRow file = AddCsvFileRow(fields, 2, QStringLiteral("Label2"));
    Label2 = file.Label;
    Edit1 = file.Edit;
    BrowseBtn = file.BrowseBtn;

    const TDialogButtons buttons =
        AddCsvButtons(this, outer, QStringLiteral("&Export"), ExportHelpContext);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;

    // The loop links each widget to the one before it, so it starts at index 1 and eight widgets
    // take seven calls.
    const QList<QWidget*> order = {RadioButton1, RadioButton2, ComboBox1, Edit1,
                                   BrowseBtn,    OKBtn,        CancelBtn, HelpBtn};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The radio buttons share a parent and so exclude each other: each switch toggles RadioButton1
    // once, in either direction. Connecting RadioButton2 as well would run ScopeChanged twice, and
    // the second run would store the folder just shown as filePath.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { ScopeChanged(); });
    // This signal also fires when code changes the index, so a category that Execute selects
    // updates the proposed name as a user's choice does.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { CategoryChanged(); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TExportDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

// Runs the modal loop and reports exported, not the dialog's result code. The flag is a member, so
// it is cleared before each run; otherwise a cancelled second run would report the success of the
// first.
bool TExportDlg::Execute()
{
    const int active = lists.ActiveCategory();
    // A negative number means that there is no active category, and the box keeps its choice. The
    // test must come before the cast, which would turn -1 into 255.
    if (active >= 0)
        SelectCategory(ComboBox1, static_cast<uint8_t>(active));
    exported = false;
    // The scope of the last run is kept, and with all categories chosen ComboBox1 is disabled and
    // could not take the focus.
    if (AllCategories())
        RadioButton2->setFocus();
    else
        ComboBox1->setFocus();
    exec();
    return exported;
}

bool TExportDlg::AllCategories() const
{
    return RadioButton2->isChecked();
}

// Gives an empty string for a field that is blank or holds only spaces, which OKBtnClick tests for
// before it exports.
QString TExportDlg::TypedPath() const
{
    const QString typed = Edit1->text().trimmed();
    return typed.isEmpty() ? QString() : AbsoluteTypedPath(typed);
}

// Runs after the radio buttons have changed, so Edit1 still holds the text of the mode being left.
// That text must be saved before setText overwrites it.
void TExportDlg::ScopeChanged()
{
    const bool all = AllCategories();
    // The field holds a file in one mode and a folder in the other; each keeps
    // what it held while the other shows.
    if (all) {
        filePath = Edit1->text();
        Edit1->setText(folderPath);
    } else {
        folderPath = Edit1->text();
        Edit1->setText(filePath);
    }
    // The category may have been changed by Execute while all categories were chosen, when
    // CategoryChanged does nothing. Calling it here, once the file path is back in the field, lets
    // a proposed name catch up.
    CategoryChanged();
    Label1->setEnabled(!all);
    ComboBox1->setEnabled(!all);
    Label2->setText(all ? FolderCaption : FileCaption);
    Edit1->setAccessibleName(AccessibleCaption(Label2->text()));
}

void TExportDlg::CategoryChanged()
{
    if (AllCategories())
        return;
    // A name that Vexal proposed follows the category; one the user chose stays.
    const QString typed = Edit1->text().trimmed();
    // A name counts as proposed when CategoryOfCsvFileName recognises it, whether the dialog or
    // the user put it there. A blank field goes on and gets a fresh proposal.
    if (!typed.isEmpty() && CategoryOfCsvFileName(typed) < 0)
        return;
    // The folder part is kept and just the file name changes: a proposed name in /data/out stays
    // in /data/out under the new category's name.
    const QString folder = typed.isEmpty() ? StartFolder() : QFileInfo(typed).path();
    Edit1->setText(QDir(folder).filePath(CategoryCsvFileName(SelectedCategory(ComboBox1))));
}

void TExportDlg::BrowseBtnClick()
{
    const bool all = AllCategories();
    const QString current = TypedPath();
    QFileDialog dialog(this, all ? QStringLiteral("Folder for the CSV files")
                                 : QStringLiteral("Export to CSV file"));
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    if (all) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // A typed path that is not an existing folder, or a blank field, falls back to the start
        // folder.
        dialog.setDirectory(QFileInfo(current).isDir() ? current : StartFolder());
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Export asks before it replaces a file, typed or chosen: once is enough.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(
            {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        const QFileInfo file(current);
        // The directory is set before the name is selected, because selectFile gets a bare name
        // that belongs to that directory. A typed file need not exist; its folder must, or the
        // start folder is used.
        dialog.setDirectory(file.absoluteDir().exists() ? file.absolutePath() : StartFolder());
        dialog.selectFile(file.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The field is only filled here. The checks on the path wait for OKBtnClick, so a chosen path
    // and a typed one are treated alike.
    Edit1->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    Edit1->setFocus();
}

void TExportDlg::OKBtnClick()
{
    const QString path = TypedPath();
    if (path.isEmpty()) {
        QMessageBox::warning(this, windowTitle(),
                             AllCategories() ? QStringLiteral("Type or choose the folder to write "
                                                              "the files into.")
                                             : QStringLiteral("Type or choose the file to write."));
        Edit1->setFocus();
        return;
    }
    // The category is read from the box at the moment of the export. A false result leaves the
    // dialog open with the field as it was.
    const bool done =
        AllCategories() ? ExportAll(path) : ExportOne(SelectedCategory(ComboBox1), path);
    if (done) {
        exported = true;
        accept();
    }
}

void TExportDlg::WriteCategory(uint8_t category, const QString& path)
{
    // A null list sends the export to the data file. The list is looked up for each category as it
    // is written, so one run of ExportAll can mix open windows and data files.
    if (TRecordList* list = lists.OpenList(category))
        ExportRecords(*list, LocalPath(path), lists.Facts(this));
    else
        ExportCategory(category, LocalPath(path), lists.Facts(this));
}

bool TExportDlg::ExportOne(uint8_t category, const QString& path)
{
    const QFileInfo file(path);
    const QString name = CategoryName(category);
    // This test must come before the question about replacing, because exists() is true for a
    // folder as well.
    if (file.isDir()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 is a folder.\n\nType the name of a file to write, "
                                            "or choose the export of all categories.")
                                 .arg(path));
        return false;
    }
    if (!file.absoluteDir().exists()) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("The folder %1 does not exist.").arg(file.absolutePath()));
        return false;
    }
    // exists() follows a symbolic link and is false when its target is gone, so isSymLink() is
    // needed to ask about a dangling link too. No is the default button, so pressing Enter keeps
    // the file.
    if (file.exists() || file.isSymLink()) {
        const auto answer = QMessageBox::question(
            this, windowTitle(),
            QStringLiteral("%1 already exists.\n\nReplace it with the records of %2?")
                .arg(path, name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    try {
        WriteCategory(category, path);
    } catch (...) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 could not be exported to %2:\n\n%3")
                                 .arg(name, path, ErrorText(std::current_exception())));
        return false;
    }
    SetStatusText(QStringLiteral("Exported %1 to %2.").arg(name, path));
    return true;
}

// Asks once for the whole set, before the first write, so answering No leaves every file
// untouched. After that the categories are written in turn, and the result is true as soon as one
// of them succeeded.
bool TExportDlg::ExportAll(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("The folder %1 does not exist.\n\nChoose a folder for the eighteen "
                           "files.")
                .arg(folder));
        return false;
    }
    const QDir dir(folder);
    QStringList existing;
    // Builds the same paths in the same order as the writing loop below, so the question covers
    // each file that the loop would replace.
    for (const uint8_t category : CategoryMenuOrder) {
        const QFileInfo file(dir.filePath(CategoryCsvFileName(category)));
        if (file.exists() || file.isSymLink())
            existing << file.fileName();
    }
    if (!existing.isEmpty()) {
        const auto answer = QMessageBox::question(
            this, windowTitle(),
            QStringLiteral("These files already exist in %1:\n\n%2\n\nReplace them?")
                .arg(folder, existing.join(QLatin1Char('\n'))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    // Each file is written on its own: one that fails costs only itself.
    QStringList failures;
    int written = 0;
    for (const uint8_t category : CategoryMenuOrder) {
        const QString path = dir.filePath(CategoryCsvFileName(category));
        try {
            WriteCategory(category, path);
            // Reached only when WriteCategory did not throw, so written and the failures together
            // account for each category.
            ++written;
        } catch (...) {
            failures << QStringLiteral("%1 (%2): %3")
                            .arg(CategoryName(category), path, ErrorText(std::current_exception()));
        }
    }
    // The numbers are filled in first and the two texts in one last call, so a percent sign in a
    // folder name or an error is not taken for a placeholder.
    if (!failures.isEmpty())
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("%1 of the %2 categories were exported to %3. These could not be:\n\n%4")
                .arg(written)
                .arg(CategoryCount)
                .arg(folder, failures.join(QLatin1Char('\n'))));
    // With sixteen files written and two failed, the warning appears and the export still counts
    // as done. With none written the dialog stays open, so that another folder can be tried.
    if (written == 0)
        return false;
    SetStatusText(QStringLiteral("Exported %1 categories to %2.").arg(written).arg(folder));
    return true;
}
