// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/Find.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <optional>

#include "store/Messages.h"
#include "store/RecordList.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "widgets/HelpRequest.h"
#include "widgets/StoredText.h"
#include "windows/RecordWindow.h"
#include "windows/ShoppingListModel.h"

namespace {
// Moves a record window to a key, either typed by the user or handed over by other code. Both ways
// store the screen, remember the cursor, search the window's list by text or value code, put the
// cursor back after a miss and show the record again. The typed way adds the dialogs and the offer
// to put a missing device on the shopping list.
constexpr int MaxKeyLength = 255;

// The input box: the typed key, or nothing when the user cancels.
std::optional<QString> AskForKey(TRecordWindow& window)
{
    QInputDialog box(&window);
    box.setObjectName(QStringLiteral("FindBox"));
    SetHelpTopic(&box, QStringLiteral("idFind"));
    box.setWindowTitle(QStringLiteral("Find"));
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(KindInfo(window.Kind()).HasInPlaceAdd()
                         ? QStringLiteral("Type the schematic to find")
                         : QStringLiteral("Type the device to find"));
    box.setTextValue(QString());
    // QInputDialog gives no access to its line edit, so it is looked up as a child. The label must
    // be set by now, since the accessible name copies it.
    if (auto* edit = box.findChild<QLineEdit*>()) {
        edit->setMaxLength(MaxKeyLength);
        edit->setAccessibleName(box.labelText());
    }
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty text is still a search; only nullopt means cancelled.
    return box.textValue();
}

// The warning of a failed find; true when the user answers Yes.
bool AskToAddToBuyList(TRecordWindow& window)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    QStringLiteral("I do not find the device you typed.\n"
                                   "Do you want to add it to the To Buy List?"),
                    QMessageBox::NoButton, &window);
    box.setObjectName(QStringLiteral("FindWarning"));
    SetHelpTopic(&box, QStringLiteral("idFindNotFound"));
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // Escape counts as No, so nothing is added without a deliberate Yes.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

// Searches `typed` as the window's key; nullopt when a value text is rejected.
std::optional<bool> Search(TRecordWindow& window, const QString& typed)
{
    TRecordList& list = window.List();
    const QByteArray utf8 = typed.toUtf8();
    // The length limit counts UTF-16 units, not bytes: 255 letters "é" become 510 bytes here.
    const std::string bytes(utf8.constData(), size_t(utf8.size()));
    if (!KindInfo(window.Kind()).KeyIsValue())
        return list.FindKey(StoredKeyOf(list, bytes));
    const int16_t code = StrToValueCode(bytes, window.Notation());
    // ValueError tells whether the conversion worked, so it is checked before the code is used.
    if (ValueError != TMessage::None) {
        ShowErrorMessage(ValueError);
        return std::nullopt;
    }
    return list.FindKey(code);
}
} // namespace

FindResult FindRecord(TRecordWindow& window)
{
    // The outcome starts as Cancelled, which therefore needs no branch below.
    FindResult result;
    TRecordList& list = window.List();
    const int16_t remembered = list.CurrentIndex;
    window.StoreRecord();
    if (const std::optional<QString> typed = AskForKey(window)) {
        result.Key = *typed;
        const std::optional<bool> found = Search(window, *typed);
        if (!found) {
            // The list was not searched, so the cursor needs no restoring.
            result.Result = FindResult::Outcome::Rejected;
        } else if (*found) {
            result.Result = FindResult::Outcome::Found;
        } else {
            result.Result = FindResult::Outcome::NotFound;
            result.AddToBuyList = AskToAddToBuyList(window);
            if (result.AddToBuyList)
                AddToShoppingList(window.Category(), *typed, &window);
            // A failed search may have moved the cursor, so it goes back before the record is
            // shown.
            list.CurrentIndex = remembered;
        }
    }
    window.ShowRecord();
    return result;
}

bool GoToRecord(TRecordWindow& window, std::string_view keyText, int16_t valueCode)
{
    TRecordList& list = window.List();
    // ShowRecord finishes a schematic being typed in (and moves the cursor to
    // it), so it comes before the search, not after.
    if (window.NewSchematicMode())
        window.ShowRecord();
    else
        window.StoreRecord();
    // Taken after the step above, which may move the cursor to a newly added schematic; a miss
    // then returns there.
    const int16_t remembered = list.CurrentIndex;
    // The window's kind decides which argument counts; the other is ignored.
    const bool found =
        KindInfo(window.Kind()).KeyIsValue() ? list.FindKey(valueCode) : list.FindKey(keyText);
    if (!found)
        list.CurrentIndex = remembered;
    window.ShowRecord();
    return found;
}
