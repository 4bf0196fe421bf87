// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

// Keeps the frame's position in two globals and moves them between memory and the ini file.
// Reading passes each value as text through a strict integer parser and falls back to the default
// on failure; writing stores both as decimal numbers. ReadSettings has to run before
// WriteSettings, otherwise the stored position is replaced by whatever the globals hold, 20 at
// first.
int16_t SavedLeft = DefaultPosition;
int16_t SavedTop = DefaultPosition;

namespace {
const QString Section = QStringLiteral("OPTIONS");
const QString LeftKey = QStringLiteral("LEFT");
const QString TopKey = QStringLiteral("TOP");

int16_t ReadPosition(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    // A value with a comma comes back as a list: not an integer either.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList)
        return DefaultPosition;
    const std::optional<int32_t> number = ParseProfileInteger(value.toString());
    // The cast keeps the low 16 bits and does not clamp: 70000 becomes 4464 (70000 - 65536).
    return number ? static_cast<int16_t>(*number) : DefaultPosition;
}
} // namespace

QString SettingsFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Vexal.ini"));
}

std::optional<int32_t> ParseProfileInteger(const QString& text)
{
    QString digits = text.trimmed();
    bool negative = false;
    // The sign is taken off before the prefix is looked for, so "-0x10" gives -16.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // toULongLong skips leading spaces and takes a sign of its own, so without this loop "- 5" and
    // "+-0" would not be refused here.
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool decimal = u >= u'0' && u <= u'9';
        const bool hex = decimal || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!(base == 10 ? decimal : hex))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (base == 16) {
        // Hexadecimal spells the 32 bits themselves: 0xFFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
        const auto bits = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        // Negating as unsigned avoids signed overflow: "-0x80000000" stays -2147483648, and
        // "-0xFFFFFFFF" gives 1.
        return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (negative ? magnitude > 2147483648ull : magnitude > 2147483647ull)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<long long>(magnitude)
                                         : static_cast<long long>(magnitude));
}

namespace {
// A settings path that is there but no regular file (a FIFO, a folder, a device)
// holds no settings, and opening a FIFO would wait for its other end forever.
bool IsNoFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}
} // namespace

void ReadSettings()
{
    if (IsNoFile(SettingsFilePath())) {
        SavedLeft = SavedTop = DefaultPosition;
        return;
    }
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(Section);
    SavedLeft = ReadPosition(settings, LeftKey);
    SavedTop = ReadPosition(settings, TopKey);
}

bool WriteSettings()
{
    const QString path = SettingsFilePath();
    if (IsNoFile(path))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(Section);
    settings.setValue(LeftKey, static_cast<int>(SavedLeft));
    settings.setValue(TopKey, static_cast<int>(SavedTop));
    settings.endGroup();
    // Forces the write now, so that the status below reports its outcome; left to the destructor,
    // a failure would come after the return value.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
