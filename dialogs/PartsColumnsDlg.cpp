// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/PartsColumnsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "help/Help.h"
#include "widgets/Accessible.h"

namespace {
// The captions with their letters, in the order of TPartsColumn.
QString LabelText(TPartsColumn column)
{
    // The letters after the ampersands differ from each other and from the L of "Header &line:",
    // so each shortcut leads to one box. Keep them distinct when a caption changes.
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
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new column lacks a caption.
    return {};
}
} // namespace

// Builds the controls, fills them for the starting header, and connects the header box last. The
// parameter `lines` has been moved from by the time the body runs, so the body must read
// this->lines.
TPartsColumnsDlg::TPartsColumnsDlg(std::vector<TPartsHeadLine> lines, size_t header,
                                   const TPartsColumns& columns, const QString& reason,
                                   int helpContext, QWidget* parent)
    : QDialog(parent), lines(std::move(lines))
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
    // One form, so that the header line's box and the columns' boxes line up.
    auto* form = new QFormLayout;
    headerCombo = new QComboBox(this);
    headerCombo->setObjectName(QStringLiteral("HeaderLineCombo"));
    for (const TPartsHeadLine& line : this->lines) {
        QStringList names;
        for (const std::string& field : line.Fields)
            names << QString::fromStdString(field).trimmed();
        // The line number goes in first and the names last, so a "%1" or "%2" in a field name
        // stays as it is.
        const QString text = tr("Line %1: %2").arg(line.Line).arg(names.join(QStringLiteral(", ")));
        // The entry is cut at 480 pixels to keep a long line from stretching the dialog; the
        // tooltip carries the full text.
        headerCombo->addItem(fontMetrics().elidedText(text, Qt::ElideRight, 480));
        headerCombo->setItemData(headerCombo->count() - 1, text, Qt::ToolTipRole);
    }
    auto* headerLabel = new QLabel(tr("Header &line:"), this);
    headerLabel->setBuddy(headerCombo);
    headerCombo->setAccessibleName(AccessibleCaption(headerLabel->text()).remove(QLatin1Char(':')));
    form->addRow(headerLabel, headerCombo);
    form->addRow(new QLabel(tr("Which column of the file holds what:"), this));
    for (size_t i = 0; i < PartsColumnCount; ++i) {
        const auto column = static_cast<TPartsColumn>(i);
        auto* combo = new QComboBox(this);
        const QString caption = QString::fromUtf8(PartsColumnCaption(column).data(),
                                                  qsizetype(PartsColumnCaption(column).size()));
        // The object name is the column's caption without its blanks, followed by "Combo", so
        // changing a caption changes the name the box is found by.
        combo->setObjectName(caption.simplified().remove(QLatin1Char(' ')) +
                             QStringLiteral("Combo"));
        auto* label = new QLabel(LabelText(column), this);
        label->setBuddy(combo);
        combo->setAccessibleName(AccessibleCaption(label->text()).remove(QLatin1Char(':')));
        form->addRow(label, combo);
        // The position in combos is the number of the enumerator, which Combo() relies on.
        combos[i] = combo;
    }
    layout->addLayout(form);
    const size_t shown = this->lines.empty() ? 0 : std::min(header, this->lines.size() - 1);
    headerCombo->setCurrentIndex(int(shown));
    // Called directly because the signal is not connected yet, and with the caller's columns
    // instead of those FindPartsColumns would give.
    ShowHeader(shown, columns);
    connect(headerCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Another header line has other names, so the columns are looked up afresh and earlier
        // picks are dropped. An index of -1 means no line is selected.
        if (index >= 0)
            ShowHeader(size_t(index), FindPartsColumns(this->lines[size_t(index)].Fields));
    });
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The help context is captured by value because the lambda outlives the constructor's
    // parameters.
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [helpContext] { ShowHelpContext(helpContext); });
    layout->addWidget(buttons);
}

void TPartsColumnsDlg::ShowHeader(size_t header, const TPartsColumns& columns)
{
    // An empty list with static lifetime, so that `names` can be a reference in both cases. A
    // header out of range then leaves each box with "(none)" alone.
    static const std::vector<std::string> none;
    const std::vector<std::string>& names = header < lines.size() ? lines[header].Fields : none;
    for (size_t i = 0; i < PartsColumnCount; ++i) {
        QComboBox* combo = combos[i];
        combo->clear();
        // Each entry carries its field index as data, and "(none)" carries -1. Choices are told
        // apart by that number, so two columns of the file may have the same name.
        combo->addItem(tr("(none)"), -1);
        for (size_t field = 0; field < names.size(); ++field) {
            const QString name = QString::fromStdString(names[field]).trimmed();
            // A blank name would give an empty entry, so it is shown by its position counted from
            // 1: field 2 becomes "(column 3)".
            combo->addItem(name.isEmpty() ? tr("(column %1)").arg(field + 1) : name, int(field));
        }
        // The search is by field index, not by row: field 2 sits in row 3, after "(none)". An
        // index this header does not have falls back to row 0.
        const int index = combo->findData(columns.Index[i]);
        combo->setCurrentIndex(index < 0 ? 0 : index);
    }
}

TPartsColumns TPartsColumnsDlg::Columns() const
{
    TPartsColumns columns;
    // Reads back the data ShowHeader stored, so the result is a field index, or -1 for "(none)".
    for (size_t i = 0; i < PartsColumnCount; ++i)
        columns.Index[i] = combos[i]->currentData().toInt();
    return columns;
}

TPartsMapping TPartsColumnsDlg::Mapping() const
{
    const int header = headerCombo->currentIndex();
    TPartsMapping mapping;
    // Without a selected line the header keeps its default, and the columns come out as -1 since
    // the boxes hold just "(none)".
    if (header >= 0 && size_t(header) < lines.size())
        mapping.Header = lines[size_t(header)].Fields;
    mapping.Columns = Columns();
    return mapping;
}
