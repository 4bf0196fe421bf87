#include "widgets/StoredText.h"

#include <QStringEncoder>
#include <array>

#include "store/RecordList.h"

namespace {
// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined
// keep their own value, as Windows itself decodes them.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromCp1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b >= 0x80 && b <= 0x9F ? Cp1252High[b - 0x80] : char16_t(b)));
    }
    return text;
}

// Bytes of one code point in UTF-8, given its first UTF-16 unit.
std::size_t Utf8Width(char16_t unit)
{
    if (unit < 0x80)
        return 1;
    if (unit < 0x800)
        return 2;
    if (QChar::isHighSurrogate(unit))
        return 4; // the pair together
    return 3;
}

// Cuts `text` to `maxBytes`, where `width(unit)` gives the stored bytes of the code
// point starting with `unit`. A high surrogate is kept or dropped with its partner.
template <typename Width> QString CutWith(const QString& text, std::size_t maxBytes, Width width)
{
    std::size_t used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t unit = text.at(i).unicode();
        const std::size_t w = width(unit);
        if (used + w > maxBytes)
            break;
        used += w;
        i += QChar::isHighSurrogate(unit) && i + 1 < text.size() ? 2 : 1;
    }
    return text.left(i);
}

std::size_t MemoWidth(char16_t unit)
{
    return unit == u'\n' ? 2 : Utf8Width(unit);
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}
} // namespace

QString StoredToText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return FromCp1252(bytes);
}

std::size_t StoredSize(const QString& text)
{
    return static_cast<std::size_t>(text.toUtf8().size());
}

QString CutToBytes(const QString& text, std::size_t maxBytes)
{
    return CutWith(text, maxBytes, Utf8Width);
}

std::string TextToStored(const QString& text, std::string_view original, std::size_t maxBytes)
{
    if (StoredToText(original) == text)
        return std::string(original);
    return ToUtf8(CutToBytes(text, maxBytes));
}

QString StoredToMemoText(std::string_view bytes)
{
    QString text = StoredToText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::size_t StoredMemoSize(const QString& text)
{
    return StoredSize(text) + static_cast<std::size_t>(text.count(QLatin1Char('\n')));
}

std::string MemoTextToStored(const QString& text, std::string_view original, std::size_t maxBytes)
{
    if (StoredToMemoText(original) == text)
        return std::string(original);
    QString stored = CutWith(text, maxBytes, MemoWidth);
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToUtf8(stored);
}

std::optional<std::string> Windows1252Form(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    if (!encoder.isValid())
        return std::nullopt;
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    std::string form(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (form == ToUtf8(text))
        return std::nullopt;
    return form;
}

std::string StoredKeyOf(const TRecordList& list, std::string_view typed)
{
    if (list.HasKey(typed) || !IsValidUtf8(typed))
        return std::string(typed);
    const std::optional<std::string> older =
        Windows1252Form(QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())));
    if (older && list.HasKey(*older))
        return *older;
    return std::string(typed);
}
