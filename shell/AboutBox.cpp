// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/AboutBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ProductPicture.h"
#include "widgets/WindowPlacement.h"

// Fills the product's modal notice dialog and puts it on the screen. The constructor sets only the
// name, title and modality; BuildContents adds the widgets and their layout, with OK wired to
// accept(). showEvent centres the box each time it is shown.
TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : TLazyDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Vexal"));
    setAccessibleName(windowTitle());
    setModal(true);
}

void TAboutBox::BuildContents()
{
    QLabel* picture = NewProductPicture(this);

    auto* version = new QLabel(QStringLiteral("Vexal 1.0"), this);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignHCenter);
    version->setAccessibleName(version->text());

    auto* notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("Copyright"));
    notice->setText(QStringLiteral("An inventory of the components, tools and schematics\n"
                                   "of a hobby electronics workshop.\n"
                                   "Free software under the GNU GPL, version 3 or later."));
    // Fixed to plain text so that Qt does not guess at markup and the line breaks stay as written.
    notice->setTextFormat(Qt::PlainText);
    notice->setAccessibleName(QStringLiteral("Notice"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setDefault(true);
    QFont bold = ok->font();
    bold.setBold(true);
    ok->setFont(bold);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(picture, 0, 0);
    grid->addWidget(ok, 0, 1, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(version, 1, 0);
    // The notice spans both columns, so its long lines need not fit into the picture's column
    // alone.
    grid->addWidget(notice, 2, 0, 1, 2);
    // The dialog keeps to the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}
