// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/LocationComboBox.h"

#include <QCompleter>
#include <QLineEdit>

#include "store/PartFacts.h"
#include "widgets/LazyLineEdit.h"
#include "widgets/TextLimits.h"
#include "windows/PartFactsFile.h"

// Keeps a location field cheap to show by leaving its list alone until it is needed. ShowLocation
// and Location go through the lazy editor, which hands its text to the combo box by the function
// set here. Focus and opening the list both call Refill first, so the offered locations are
// current by then. The completer is set up last, since it comes with the line edit installed
// before it.
TLocationComboBox::TLocationComboBox(QWidget* parent)
    : QComboBox(parent), editor(new TLazyLineEdit(this))
{
    editor->SetPut([this](const QString& location) {
        setEditText(location);
        lineEdit()->setCursorPosition(0);
    });
    setEditable(true);
    setLineEdit(editor); // in place of the plain editor, with a completer of its own
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    LimitLineEdit(lineEdit(), LocationLimit, false);
    // Any part of a location finds it ("3" offers Drawer 3 and Box 3).
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setFilterMode(Qt::MatchContains);
}

void TLocationComboBox::ShowLocation(const QString& location)
{
    editor->ShowText(location);
}

QString TLocationComboBox::Location() const
{
    return editor->ShownText();
}

void TLocationComboBox::Refill()
{
    // Must come before the text is read: a location that is only painted would otherwise be
    // missed.
    editor->Reveal();
    const QString text = currentText();
    const int cursor = lineEdit()->cursorPosition();
    QStringList locations;
    for (const TLocationCount& location : PartFacts().Locations())
        locations << QString::fromStdString(location.Location);
    QStringList shown;
    for (int i = 0; i < count(); ++i)
        shown << itemText(i);
    // An unchanged list is not rebuilt.
    if (shown != locations) {
        clear();
        addItems(locations);
    }
    // Clearing and filling the list changes the edit text, so the text and cursor saved above are
    // put back.
    setEditText(text);
    lineEdit()->setCursorPosition(cursor);
}

void TLocationComboBox::showPopup()
{
    Refill();
    QComboBox::showPopup();
}

void TLocationComboBox::focusInEvent(QFocusEvent* event)
{
    Refill();
    QComboBox::focusInEvent(event);
}
