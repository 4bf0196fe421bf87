// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/CommandBar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include "widgets/Accessible.h"
#include "widgets/Icons.h"

// Builds a raised frame with one tool button per command, in the order given. Captions and hints
// are translated in the context "TCommandBar", while object names and glyph names are used as they
// are. No button is connected here: the caller attaches the actions through the list it passed in.
QFrame* MakeCommandBar(QWidget* parent, std::initializer_list<TBarCommand> commands,
                       QList<QToolButton*>& buttons)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(4);
    for (const TBarCommand& command : commands) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(command.Name));
        button->setText(QCoreApplication::translate("TCommandBar", command.Caption));
        button->setIcon(IconByName(QString::fromLatin1(command.Glyph)));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // A tool button takes the focus by Tab alone by default; this lets a click give it the
        // focus too.
        button->setFocusPolicy(Qt::StrongFocus);
        const QString hint = QCoreApplication::translate("TCommandBar", command.Hint);
        button->setStatusTip(hint);
        // Made from the translated text, so that the spoken name matches the caption on screen.
        button->setAccessibleName(AccessibleCaption(button->text()));
        button->setAccessibleDescription(hint);
        row->addWidget(button);
        // The list isn't cleared first: buttons already in it stay in front of these.
        buttons.append(button);
    }
    // Takes up the spare width, so the buttons stay together at the left.
    row->addStretch(1);
    return bar;
}
