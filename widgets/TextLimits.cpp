// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/TextLimits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "widgets/StoredText.h"

// Limits typed text by the bytes it will take in a record, not by its characters. A line edit gets
// a validator, which refuses a change that would be too long; a memo gets a handler on its
// document, which removes the excess after it has been inserted. ShowMemoText() and that handler
// share a property on the memo, which lets a stored text in whole.
TStoredTextValidator::TStoredTextValidator(std::size_t max, bool upper, QObject* parent)
    : QValidator(parent), maxBytes(max), upperCase(upper)
{
}

QValidator::State TStoredTextValidator::validate(QString& input, int& /*pos*/) const
{
    if (upperCase) {
        // Letter by letter, so that the text keeps its length and the cursor its place.
        for (QChar& c : input)
            c = c.toUpper();
    }
    // Measured after the folding, which can change the size: "ı" takes two bytes, its capital "I"
    // one.
    return StoredSize(input) <= maxBytes ? Acceptable : Invalid;
}

void LimitLineEdit(QLineEdit* edit, std::size_t maxBytes, bool upperCase, int maxChars)
{
    // The edit is the validator's parent and deletes it.
    edit->setValidator(new TStoredTextValidator(maxBytes, upperCase, edit));
    if (maxChars > 0)
        edit->setMaxLength(maxChars);
}

namespace {
const char* const LimitPaused = "vexalMemoLimitPaused";
} // namespace

void ShowMemoText(QPlainTextEdit* memo, const QString& text)
{
    // setPlainText() emits contentsChange before it returns, so the pause needs to cover just this
    // one call.
    memo->setProperty(LimitPaused, true);
    memo->setPlainText(text);
    memo->setProperty(LimitPaused, false);
}

void LimitMemo(QPlainTextEdit* memo, std::size_t maxBytes)
{
    QTextDocument* document = memo->document();
    // Shared with the handler, which outlives this function.
    auto busy = std::make_shared<bool>(false);
    QObject::connect(document, &QTextDocument::contentsChange, memo,
                     [memo, document, maxBytes, busy](int position, int, int added) {
                         // `busy` keeps the handler from answering its own removal, and pure
                         // deletions need no check.
                         if (*busy || added <= 0 || memo->property(LimitPaused).toBool())
                             return;
                         const QString text = memo->toPlainText();
                         std::size_t size = StoredMemoSize(text);
                         if (size <= maxBytes)
                             return;
                         // Drop characters from the end of what was just inserted.
                         const auto end =
                             static_cast<int>(std::min<qsizetype>(position + added, text.size()));
                         // `end` is held to the text's length, since the reported count can reach
                         // past it.
                         int cut = end;
                         // Never goes below `position`, so older text is not touched. With a limit
                         // of 10 and 8 bytes present, pasting "éab" at the end makes 12; b and a
                         // are dropped and "é" stays.
                         while (cut > position && size > maxBytes) {
                             int step = 1;
                             if (cut - 2 >= position && text.at(cut - 1).isLowSurrogate() &&
                                 text.at(cut - 2).isHighSurrogate())
                                 step = 2;
                             size -= StoredMemoSize(text.mid(cut - step, step));
                             cut -= step;
                         }
                         if (cut == end)
                             return;
                         *busy = true;
                         QTextCursor cursor(document);
                         cursor.setPosition(cut);
                         cursor.setPosition(end, QTextCursor::KeepAnchor);
                         cursor.removeSelectedText();
                         *busy = false;
                     });
}
