// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/PartsColumnsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "help/Help.h"
#include "widgets/Accessible.h"

namespace {
// The captions with their letters, in the order of TPartsColumn.
QString LabelText(TPartsColumn column)
{
    switch (column) {
    case TPartsColumn::Designators:
        return TPartsColumnsDlg::tr("&Designators:");
    case TPartsColumn::Value:
        return TPartsColumnsDlg::tr("&Value:");
    case TPartsColumn::Quantity:
        return TPartsColumnsDlg::tr("&Quantity:");
    case TPartsColumn::Footprint:
        return TPartsColumnsDlg::tr("&Footprint:");
    case TPartsColumn::DoNotPlace:
        return TPartsColumnsDlg::tr("Do &not place:");
    case TPartsColumn::PartNumber:
        return TPartsColumnsDlg::tr("&Part number:");
    case TPartsColumn::Notes:
        return TPartsColumnsDlg::tr("N&otes:");
    }
    return {};
}
} // namespace

TPartsColumnsDlg::TPartsColumnsDlg(const QStringList& header, const TPartsColumns& columns,
                                   const QString& reason, int helpContext, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PartsColumnsDlg"));
    setWindowTitle(tr("Columns"));
    setProperty("helpContext", helpContext);
    auto* layout = new QVBoxLayout(this);
    if (!reason.isEmpty()) {
        auto* why = new QLabel(reason, this);
        why->setObjectName(QStringLiteral("ReasonLabel"));
        why->setTextFormat(Qt::PlainText);
        why->setWordWrap(true);
        layout->addWidget(why);
    }
    auto* hint = new QLabel(tr("Which column of the file holds what:"), this);
    layout->addWidget(hint);
    auto* form = new QFormLayout;
    for (size_t i = 0; i < PartsColumnCount; ++i) {
        const auto column = static_cast<TPartsColumn>(i);
        auto* combo = new QComboBox(this);
        const QString caption = QString::fromUtf8(PartsColumnCaption(column).data(),
                                                  qsizetype(PartsColumnCaption(column).size()));
        combo->setObjectName(caption.simplified().remove(QLatin1Char(' ')) +
                             QStringLiteral("Combo"));
        combo->addItem(tr("(none)"), -1);
        for (int field = 0; field < header.size(); ++field) {
            const QString name = header[field].trimmed();
            combo->addItem(name.isEmpty() ? tr("(column %1)").arg(field + 1) : name, field);
        }
        const int index = combo->findData(columns[column]);
        combo->setCurrentIndex(index < 0 ? 0 : index);
        auto* label = new QLabel(LabelText(column), this);
        label->setBuddy(combo);
        combo->setAccessibleName(AccessibleCaption(label->text()).remove(QLatin1Char(':')));
        form->addRow(label, combo);
        combos[i] = combo;
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [helpContext] { ShowHelpContext(helpContext); });
    layout->addWidget(buttons);
}

TPartsColumns TPartsColumnsDlg::Columns() const
{
    TPartsColumns columns;
    for (size_t i = 0; i < PartsColumnCount; ++i)
        columns.Index[i] = combos[i]->currentData().toInt();
    return columns;
}
