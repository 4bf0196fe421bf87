// SPDX-License-Identifier: GPL-3.0-or-later

#include "windows/PartsChoices.h"

#include "store/PartsCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {
// Remembers, per parts list file, the candidates picked and the columns mapped in an INI file, and
// gives them back when that list is read or checked again. Sections are named from the list's
// absolute path and line keys from the line's content, both shortened by Hash, so saving and
// reading must build them the same way or nothing is found. A missing INI file simply means
// nothing is remembered. Each save opens its own QSettings and syncs it before returning.
QString Hash(const QString& text)
{
    // Twenty hex digits are the first 80 bits of the digest; they hold no slash, which QSettings
    // would take as a group separator.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

QString Section(const QString& file)
{
    // A relative and an absolute name of one file give the same section. Links are not resolved,
    // so a list reached through a link has a section of its own.
    return QStringLiteral("List-") + Hash(QFileInfo(file).absoluteFilePath());
}

QString LineKey(const TCheckedLine& line)
{
    return QStringLiteral("Line-") +
           Hash(QString::fromStdString(TPartsCheck::LineKey(line.Source)));
}

// A settings path that is no regular file holds no choices (and a FIFO would block).
bool Usable(const QString& path)
{
    const QFileInfo info(path);
    // A path with nothing there passes, as the save is what creates the file.
    return !info.exists() || info.isFile();
}

// RememberedPartsColumns splits on the same tab, so both must change together.
QString HeaderText(const std::vector<std::string>& header)
{
    QStringList names;
    for (const std::string& name : header)
        names << QString::fromStdString(name);
    return names.join(QLatin1Char('\t'));
}
} // namespace

QString PartsChoicesPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vexal/PartsChoices.ini"));
}

void ApplyPartsChoices(const QString& file, TPartsCheck& check)
{
    const QString path = PartsChoicesPath();
    if (!QFileInfo(path).isFile())
        return;
    const QSettings settings(path, QSettings::IniFormat);
    const QString section = Section(file);
    for (size_t i = 0; i < check.Lines().size(); ++i) {
        const TCheckedLine& line = check.Lines()[i];
        if (line.Candidates.empty())
            continue;
        const QString choice =
            settings.value(section + QLatin1Char('/') + LineKey(line)).toString();
        // What is stored is a text, not a position among the candidates, since positions can
        // differ once the stock has changed.
        if (!choice.isEmpty())
            check.ChooseByText(i, choice.toStdString());
    }
}

void SavePartsChoice(const QString& file, const TPartsCheck& check, size_t line)
{
    const QString path = PartsChoicesPath();
    const TCheckedLine& checked = check.Lines().at(line);
    const TStockRef* record = checked.Record();
    if (!record || !Usable(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(Section(file));
    // Nothing here reads this key back: the section's name is a hash, so this tells a reader of
    // the INI file which list it belongs to.
    settings.setValue(QStringLiteral("File"), QFileInfo(file).absoluteFilePath());
    settings.setValue(LineKey(checked), QString::fromStdString(TPartsCheck::ChoiceText(*record)));
    settings.endGroup();
    settings.sync();
}

std::optional<TPartsMapping> RememberedPartsColumns(const QString& file)
{
    const QString path = PartsChoicesPath();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    const QString section = Section(file) + QLatin1Char('/');
    const QString header = settings.value(section + QStringLiteral("Header")).toString();
    const QStringList indexes =
        settings.value(section + QStringLiteral("Columns")).toString().split(QLatin1Char(','));
    // Splitting an absent value gives one empty entry, so a section that holds only choices ends
    // here.
    if (header.isEmpty() || indexes.size() != qsizetype(PartsColumnCount))
        return std::nullopt;
    TPartsMapping mapping;
    for (const QString& name : header.split(QLatin1Char('\t')))
        mapping.Header.push_back(name.toStdString());
    for (size_t i = 0; i < PartsColumnCount; ++i) {
        bool ok = false;
        const int index = indexes[qsizetype(i)].toInt(&ok);
        // With a header of 5 names, -1 to 4 pass; a 5 rejects the whole mapping, not just that
        // column.
        if (!ok || index < -1 || index >= int(mapping.Header.size()))
            return std::nullopt;
        mapping.Columns.Index[i] = index;
    }
    return mapping;
}

void SavePartsColumns(const QString& file, const TPartsMapping& mapping)
{
    const QString path = PartsChoicesPath();
    if (!Usable(path))
        return;
    QStringList indexes;
    for (const int index : mapping.Columns.Index)
        indexes << QString::number(index);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(Section(file));
    settings.setValue(QStringLiteral("File"), QFileInfo(file).absoluteFilePath());
    settings.setValue(QStringLiteral("Header"), HeaderText(mapping.Header));
    settings.setValue(QStringLiteral("Columns"), indexes.join(QLatin1Char(',')));
    settings.endGroup();
    settings.sync();
}

TPartsList ReadPartsListAsMapped(const QString& file)
{
    const std::string path = file.toStdString();
    if (const auto mapping = RememberedPartsColumns(file)) {
        try {
            return ReadPartsList(path, *mapping);
        } catch (const EPartsList&) {
            // Exported again with other columns: read by its header's names.
        }
    }
    // Outside the try, so an EPartsList from this second reading reaches the caller.
    return ReadPartsList(path);
}
