// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/LabelCode.h"

#include "store/Categories.h"

#include <charconv>
#include <utility>

namespace {
// Builds and reads the text of label codes. The two CodeText functions join the scheme, a kind and
// a percent-encoded payload. ParseLabelCode undoes this by taking one piece after another off the
// front of a view and decoding what remains. These prefixes must stay lower case, because
// TakePrefix folds only the text it is given.
constexpr std::string_view Scheme = "vexal:";
constexpr std::string_view PartKind = "part/";
constexpr std::string_view LocationKind = "location/";

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes `prefix` off the front of `text` when it is there, ignoring letter case.
bool TakePrefix(std::string_view& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // The view is shortened only after a full match, so ParseLabelCode can try a second kind on
    // the same text when the first one fails.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != prefix[i])
            return false;
    text.remove_prefix(prefix.size());
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}
} // namespace

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (const char byte : bytes) {
        // Through unsigned char, a byte above 0x7F cannot become a negative index into Hex. Byte
        // 0xC3 gives indexes 12 and 3, hence %C3.
        const auto c = static_cast<unsigned char>(byte);
        if (Unreserved(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += Hex[c >> 4];
            encoded += Hex[c & 0xF];
        }
    }
    return encoded;
}

std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
        // "%41" passes and gives byte 0x41.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
        // Skips the two digits; the loop's own increment passes the percent sign.
        i += 2;
    }
    return bytes;
}

std::string PartCodeText(uint8_t category, std::string_view key)
{
    return std::string(Scheme) + std::string(PartKind) + std::to_string(category) + '/' +
           PercentEncode(key);
}

std::string LocationCodeText(std::string_view location)
{
    return std::string(Scheme) + std::string(LocationKind) + PercentEncode(location);
}

std::optional<TLabelCode> ParseLabelCode(std::string_view text)
{
    text = Trimmed(text);
    if (!TakePrefix(text, Scheme))
        return std::nullopt;
    TLabelCode code;
    if (TakePrefix(text, LocationKind)) {
        code.What = TLabelCode::Kind::Location;
    } else if (TakePrefix(text, PartKind)) {
        // What is left alone in this branch because a new TLabelCode already says Part.
        const size_t slash = text.find('/');
        // The index takes one or two digits, so the slash must stand at position 1 or 2.
        if (slash == std::string_view::npos || slash == 0 || slash > 2)
            return std::nullopt;
        unsigned category = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + slash, category);
        // from_chars stops quietly at the first non-digit, so "1x/" is caught only by comparing
        // end with the slash.
        if (error != std::errc() || end != text.data() + slash || category >= CategoryCount)
            return std::nullopt;
        code.Category = static_cast<uint8_t>(category);
        // Only the first slash separates; a later unencoded one stays part of the key.
        text.remove_prefix(slash + 1);
    } else {
        return std::nullopt;
    }
    std::optional<std::string> decoded = PercentDecode(text);
    // An empty payload decodes without error, so it needs its own test, for both kinds.
    if (!decoded || decoded->empty())
        return std::nullopt;
    code.Text = std::move(*decoded);
    return code;
}
