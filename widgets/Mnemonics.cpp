// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>

namespace {

// The index of the letter marked by the single "&" of `text`, or -1.
qsizetype MarkedIndex(const QString& text)
{
    // The loop stops one short of the end, so a lone "&" at the very end marks nothing, and an
    // empty text gives -1.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // Both halves of "&&" are stepped over together; otherwise the second "&" would be taken
        // for a mark. In "A && &B" the pair at 2 and 3 is skipped and the "&" at 5 gives index 6.
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// True when `widget` lies in `window` itself, not in a window inside it.
bool InWindow(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // This test comes before isWindow(), because `window` is normally a window itself and
        // would otherwise end the walk with false.
        if (w == window)
            return true;
        if (w->isWindow())
            return false;
    }
    return false;
}

} // namespace

QString TMnemonicCaption::Text() const
{
    if (auto* label = qobject_cast<QLabel*>(Owner))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(Owner))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(Owner))
        return group->title();
    if (auto* tabs = qobject_cast<QTabBar*>(Owner))
        return tabs->tabText(Tab);
    return {};
}

void TMnemonicCaption::SetText(const QString& text) const
{
    if (auto* label = qobject_cast<QLabel*>(Owner))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(Owner))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(Owner))
        group->setTitle(text);
    else if (auto* tabs = qobject_cast<QTabBar*>(Owner))
        tabs->setTabText(Tab, text);
}

QString TMnemonicCaption::Describe() const
{
    // `Owner` must not be null here, although Text() copes with that. The one arg() call with
    // three strings fills all places in a single pass, so a "%1" inside a caption is not replaced
    // in turn.
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(Owner->metaObject()->className()), Owner->objectName(), Text());
}

QChar MnemonicLetter(const QString& text)
{
    const qsizetype at = MarkedIndex(text);
    return at < 0 ? QChar() : text[at].toLower();
}

QList<TMnemonicCaption> MnemonicCaptions(QWidget* window)
{
    QList<TMnemonicCaption> captions;
    auto add = [&](QWidget* owner, int tab = -1) {
        const TMnemonicCaption caption{owner, tab};
        // Captions without a letter are left out here, so callers can rely on MnemonicLetter()
        // being non-null for what the list holds.
        if (!MnemonicLetter(caption.Text()).isNull())
            captions << caption;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!InWindow(w, window))
            continue;
        // A label takes its letter only with a buddy to give the focus to.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            add(label);
        else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w))
            add(w);
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs, i);
    }
    return captions;
}

QString MenuBarLetters(const QMenuBar* bar)
{
    QString letters;
    for (const QAction* menu : bar->actions())
        if (const QChar letter = MnemonicLetter(menu->text()); !letter.isNull())
            letters += letter;
    return letters;
}

void KeepMnemonicsApart(QWidget* window, const QString& reserved)
{
    // Works in two passes. The first settles which captions keep their letter, the second moves
    // the others. Moving at once could give a caption a letter that a later one already has and
    // would have kept.
    const QList<TMnemonicCaption> captions = MnemonicCaptions(window);
    QString used = reserved;
    QList<TMnemonicCaption> moving;
    for (const TMnemonicCaption& caption : captions) {
        const QChar letter = MnemonicLetter(caption.Text());
        // The comparison is case-sensitive and the letters are lower case, so `reserved` must be
        // lower case too, as MenuBarLetters() gives it.
        if (used.contains(letter))
            moving << caption;
        else
            used += letter;
    }
    for (const TMnemonicCaption& caption : moving) {
        QString text = caption.Text();
        const qsizetype marked = MarkedIndex(text);
        // The letters after the marked one first, then those before it.
        qsizetype chosen = -1;
        // The modulo wraps the search round to the start of the text, and `step` ends before it
        // would reach the marked letter again. For "Sa&ve" the order is e, S, a, and then the "&",
        // which is passed over.
        for (qsizetype step = 1; step < text.size() && chosen < 0; ++step) {
            const qsizetype i = (marked + step) % text.size();
            const QChar c = text[i];
            const bool escaped =
                c == QLatin1Char('&') || (i > 0 && text[i - 1] == QLatin1Char('&'));
            if (c.isLetterOrNumber() && !escaped && !used.contains(c.toLower()))
                chosen = i;
        }
        // The caption stays as it was, sharing its letter with another caption or with a reserved
        // one.
        if (chosen < 0)
            continue;
        // Taken before the text is edited, since `chosen` counts positions in the text that still
        // has its old "&".
        used += text[chosen].toLower();
        text.remove(marked - 1, 1);
        // Removing the old "&" moved everything behind it one place left. With f and i taken,
        // "&Filename" has `chosen` 3 (the l); it becomes "Filename", and the insertion at 2 gives
        // "Fi&lename".
        text.insert(chosen > marked ? chosen - 1 : chosen, QLatin1Char('&'));
        caption.SetText(text);
    }
}
