// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Typing limits of text fields, counted in stored bytes (see StoredText.h).

#include <QValidator>
#include <cstddef>

class QLineEdit;
class QPlainTextEdit;

// A line edit's validator that refuses input whose UTF-8 form is longer than
// `maxBytes` and, when asked, turns every letter into upper case while it is typed.
class TStoredTextValidator : public QValidator
{
    Q_OBJECT
public:
    TStoredTextValidator(std::size_t maxBytes, bool upperCase, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    std::size_t maxBytes;
    bool upperCase;
};

// Gives `edit` a typing limit of `maxBytes` stored bytes (`maxChars` characters at
// most as well, 0 for none) and upper-case folding.
void LimitLineEdit(QLineEdit* edit, std::size_t maxBytes, bool upperCase, int maxChars = 0);

// Keeps a memo within `maxBytes` stored bytes (line breaks count as CR LF): what
// is typed or pasted beyond the limit is dropped, whole characters at a time. A
// text that was already longer when it was put there is left as it is.
void LimitMemo(QPlainTextEdit* memo, std::size_t maxBytes);

// Puts a stored text into a limited memo whole, even when it is longer than the
// limit (a Windows-1252 note grows when it is shown as UTF-8).
void ShowMemoText(QPlainTextEdit* memo, const QString& text);
