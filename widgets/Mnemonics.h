// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Alt letters of a window's controls: which captions of a window have one,
// and how a window inside the frame keeps the frame's menu letters free.

#include <QChar>
#include <QList>
#include <QString>

class QMenuBar;
class QWidget;

// One caption with an Alt letter: a label with a buddy, a button or check box, a
// group box's title or a tab.
struct TMnemonicCaption
{
    QWidget* Owner = nullptr; // the label, button, group box or tab bar
    int Tab = -1;             // the tab of a tab bar, else -1

    QString Text() const;
    void SetText(const QString& text) const;
    // Who the caption belongs to, for a message: "QLabel FilenameLabel "&Filename:"".
    QString Describe() const;
};

// The letter after the single "&" of `text`, in lower case; a null QChar when
// there is none ("&&" is a plain ampersand).
QChar MnemonicLetter(const QString& text);

// The captions of `window` with an Alt letter, in the order of its children;
// not those of a window inside it (a dialog it owns, a menu). A hidden control
// counts: its letter is still taken when it shows.
QList<TMnemonicCaption> MnemonicCaptions(QWidget* window);

// The Alt letters of the menus of `bar`, in lower case.
QString MenuBarLetters(const QMenuBar* bar);

// Gives every caption of `window` a letter of its own that is not one of
// `reserved`: a caption keeps its letter when no caption before it has that
// letter and it is not reserved; otherwise it takes the next free letter of its
// text ("&Filename" with F reserved becomes "F&ilename"). A caption with no free
// letter left keeps its own.
void KeepMnemonicsApart(QWidget* window, const QString& reserved);
