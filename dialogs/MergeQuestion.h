// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The question an add asks before it overwrites what a record already holds.
//
// Adding a key that a record already has merges into that record: the amounts
// add and the fields of the kind's merge-replaces set (notes, wattage, voltage,
// description, file name) take the new values. Since the add dialogs keep their
// last entry, those values are often stale; so when a merge would overwrite a
// field that holds something with something else, the user is asked first.

#include <QString>

class QWidget;
class TRecordList;

enum class TMergeAnswer {
    Replace,    // merge as usual: the new values replace the old ones
    KeepFields, // add the amount only; the record keeps its other fields
    Cancel,     // change nothing
};

// The edit buffer's key as the user sees it: the type or name text, or the value
// code in `notation`.
QString EditKeyText(const TRecordList& list, int notation);

// Asks, in a box captioned "Warning" with the buttons "&Yes", "&No" and "Cancel",
// whether adding the edit buffer may overwrite the fields that
// TRecordList::MergeChanges names. Replace, without asking, when it names none.
TMergeAnswer AskBeforeMerge(QWidget* parent, const TRecordList& list, int notation);

// Gets the edit buffer ready for an add the user agrees to: its key text takes
// the bytes of a stored key it matches (StoredKeyOf), then AskBeforeMerge, and on
// KeepFields the edit buffer takes the record's fields. False when the user
// cancelled: nothing may be added then.
bool ConfirmAdd(QWidget* parent, TRecordList& list, int notation);
// The same with an answer already given (from AskBeforeMerge).
void ApplyMergeAnswer(TRecordList& list, TMergeAnswer answer);

// Gives the edit buffer's key text the bytes of the stored key it matches.
void MatchStoredKey(TRecordList& list);
