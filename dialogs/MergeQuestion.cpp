// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/MergeQuestion.h"

#include "dialogs/AddItemDlg.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "store/RecordList.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "widgets/HelpRequest.h"
#include "widgets/StoredText.h"

namespace {
// Asks the user before an add overwrites fields of a record that already has the key, and readies
// the edit buffer to match the answer. ConfirmAdd runs the sequence: match the key text, ask,
// apply the answer. The question is built from the changes the record list reports, each shown as
// a pair of old and new values. What these functions share is the edit buffer of the list passed
// in. No record is added here; that is left to the caller once ConfirmAdd returns true.
QString FieldCaption(Field field, uint8_t kind)
{
    switch (field) {
    case Field::Notes:
        return QStringLiteral("Notes");
    case Field::Description:
        return QStringLiteral("Description");
    case Field::Filename:
        return QStringLiteral("Filename");
    case Field::Voltage:
        return QStringLiteral("Voltage");
    case Field::Wattage:
        return WattageGroupName(kind);
    default:
        return {};
    }
}

QString FlagsText(int flags)
{
    QStringList ticked;
    // Bit n of the flags belongs to WattageCaptions[n], so flags of 5 (bits 0 and 2) give the
    // first and third captions with a comma between them.
    for (size_t bit = 0; bit < WattageCaptions.size(); ++bit) {
        if (flags & (1 << bit))
            ticked << QString::fromLatin1(WattageCaptions[bit]);
    }
    return ticked.isEmpty() ? QStringLiteral("(none)") : ticked.join(QStringLiteral(", "));
}

QString ValueText(const TMergeChange& change, bool old)
{
    if (IsTextField(change.Changed)) {
        const QString text = StoredToMemoText(old ? change.OldText : change.NewText);
        return text.isEmpty() ? QStringLiteral("(empty)") : text;
    }
    // What is not text is a number: wattage flags, or else a voltage. A further numeric field
    // would be shown in volts unless it gets a branch of its own.
    const int number = old ? change.OldNumber : change.NewNumber;
    if (change.Changed == Field::Wattage)
        return FlagsText(number);
    return QStringLiteral("%1 V").arg(number);
}

// Each line of a value indented under its field, so that a note of several lines
// still reads as one value.
QString Indented(const QString& label, const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('\n'), QStringLiteral("\n        "));
    // Both markers are filled in one call, so a "%1" inside a note is kept as text and not
    // replaced.
    return QStringLiteral("    %1 %2\n").arg(label, text);
}
} // namespace

QString EditKeyText(const TRecordList& list, int notation)
{
    // The notation matters only in the default branch, where the key is a value code.
    switch (list.Info().Key) {
    case Field::Type:
        return StoredToText(list.EditType);
    case Field::Name:
        return StoredToText(list.EditName);
    default:
        return QString::fromStdString(ValueCodeToStr(list.EditValue, notation));
    }
}

TMergeAnswer AskBeforeMerge(QWidget* parent, const TRecordList& list, int notation)
{
    // With no changes there is nothing to lose, so the merge goes ahead without a box.
    const std::vector<TMergeChange> changes = list.MergeChanges();
    if (changes.empty())
        return TMergeAnswer::Replace;

    const bool addsAmount = list.Info().MergeAddsAmount;
    // The field values are appended after arg has run, so percent signs in them cannot be taken
    // for place markers.
    QString text = QStringLiteral("%1 is already in this category. Adding it again would "
                                  "replace what the record holds:\n\n")
                       .arg(EditKeyText(list, notation));
    for (const TMergeChange& change : changes) {
        text += FieldCaption(change.Changed, list.Kind()) + QLatin1Char('\n');
        text += Indented(QStringLiteral("now:"), ValueText(change, true));
        text += Indented(QStringLiteral("new:"), ValueText(change, false));
    }
    text += addsAmount ? QStringLiteral("\nYes: add the amount and replace these fields.\n"
                                        "No: add the amount only and keep the record's fields.\n")
                       : QStringLiteral("\nYes: replace these fields.\n"
                                        "No: keep the record as it is.\n");
    text += QStringLiteral("Cancel: change nothing.");

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("MergeWarning"));
    SetHelpTopic(&box, QStringLiteral("idMergeQuestion"));
    // Stored text may look like markup; plain text format shows it as it is.
    box.setTextFormat(Qt::PlainText);
    box.setAccessibleName(box.windowTitle());
    box.setAccessibleDescription(text);
    // The label is found by the object name Qt gives it inside the box, hence the null test.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(text);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    yes->setAccessibleName(QStringLiteral("Yes"));
    no->setAccessibleName(QStringLiteral("No"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    // Enter by habit must not overwrite anything: it keeps the record's fields.
    box.setDefaultButton(no);
    // Escape or closing the box counts as Cancel, so leaving without a choice adds nothing.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return TMergeAnswer::Replace;
    if (box.clickedButton() == no)
        return TMergeAnswer::KeepFields;
    return TMergeAnswer::Cancel;
}

void MatchStoredKey(TRecordList& list)
{
    // A key that is a value has no text to match, so the default branch leaves the buffer alone.
    switch (list.Info().Key) {
    case Field::Type:
        list.EditType = StoredKeyOf(list, list.EditType);
        break;
    case Field::Name:
        list.EditName = StoredKeyOf(list, list.EditName);
        break;
    default:
        break;
    }
}

void ApplyMergeAnswer(TRecordList& list, TMergeAnswer answer)
{
    // Replace needs no work, since the buffer already holds the new values. Cancel is not handled
    // here: the caller must skip the add.
    if (answer == TMergeAnswer::KeepFields)
        list.KeepFieldsOnMerge();
}

bool ConfirmAdd(QWidget* parent, TRecordList& list, int notation)
{
    // The key is matched first, so that the comparison and the question both work with the stored
    // spelling.
    MatchStoredKey(list);
    const TMergeAnswer answer = AskBeforeMerge(parent, list, notation);
    ApplyMergeAnswer(list, answer);
    return answer != TMergeAnswer::Cancel;
}
