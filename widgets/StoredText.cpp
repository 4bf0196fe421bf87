// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/StoredText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "store/RecordList.h"

namespace {
// Bytes of one code point in UTF-8, given its first UTF-16 unit.
std::size_t Utf8Width(char16_t unit)
{
    if (unit < 0x80)
        return 1;
    if (unit < 0x800)
        return 2;
    // The high surrogate answers for both units, so a caller must then step over its partner as
    // well, as CutWith() does.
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
        // Checked before the width is added, so `used` never passes `maxBytes`. With a limit of 5,
        // "aé€" needs 1 + 2 + 3 bytes: the "€" would make 6, and "aé" is kept.
        if (used + w > maxBytes)
            break;
        used += w;
        i += QChar::isHighSurrogate(unit) && i + 1 < text.size() ? 2 : 1;
    }
    return text.left(i);
}

std::size_t MemoWidth(char16_t unit)
{
    // A line break is one character on screen but is stored as CR LF.
    return unit == u'\n' ? 2 : Utf8Width(unit);
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}
} // namespace

QString StoredToText(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A leading byte order mark is part of the text, as any other character.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    // decode() converts only when its result is turned into a QString, so the text must be made
    // before hasError() is asked. Stateless makes a sequence broken off at the end count as an
    // error instead of waiting for more bytes.
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    // One invalid sequence sends the whole text through Windows-1252; the two encodings are never
    // mixed within a text.
    QStringDecoder cp1252("windows-1252", QStringConverter::Flag::Stateless |
                                              QStringConverter::Flag::ConvertInitialBom);
    return cp1252.decode(view);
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
    // An unchanged text skips the cut as well, so an original longer than `maxBytes` is not
    // shortened by merely being shown.
    if (StoredToText(original) == text)
        return std::string(original);
    return ToUtf8(CutToBytes(text, maxBytes));
}

QString StoredToMemoText(std::string_view bytes)
{
    QString text = StoredToText(bytes);
    // The pairs must go first; replacing lone CRs before them would turn each CR LF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::size_t StoredMemoSize(const QString& text)
{
    // StoredSize() has counted one byte for each "\n"; this adds the CR. "a\nb" takes 3 + 1 = 4
    // bytes.
    return StoredSize(text) + static_cast<std::size_t>(text.count(QLatin1Char('\n')));
}

std::string MemoTextToStored(const QString& text, std::string_view original, std::size_t maxBytes)
{
    if (StoredToMemoText(original) == text)
        return std::string(original);
    // Cut while a break is still a single character, so that a CR LF is never split. With a limit
    // of 4, "ab\ncd" keeps "ab\n", which becomes exactly 4 bytes.
    QString stored = CutWith(text, maxBytes, MemoWidth);
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToUtf8(stored);
}

std::optional<std::string> Windows1252Form(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    // Qt may have no converter of this name; callers then see the same result as for a text
    // without such a form.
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
    // An exact match wins over the older form. Bytes that are not UTF-8 go back untouched, because
    // decoding them would replace the invalid ones.
    if (list.HasKey(typed) || !IsValidUtf8(typed))
        return std::string(typed);
    const std::optional<std::string> older =
        Windows1252Form(QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())));
    // A typed "é" is C3 A9 in UTF-8 and E9 in Windows-1252; the E9 key is returned only if the
    // list really holds it.
    if (older && list.HasKey(*older))
        return *older;
    return std::string(typed);
}
