// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/ValueNotation.h"

#include "store/Messages.h"
#include "store/TextBytes.h"
#include "store/ValueCodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace {
// This has to match the codec's numbering, where 0 and 1 are resistance.
constexpr int CapacitanceNotation = 2;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    // Only A to Z change, whatever the locale, so the bytes of a UTF-8 character pass through
    // intact.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool HasDigit(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsDigit);
}

// Micro and the ohm signs become ASCII letters: "u" and "ohm".
std::string WithAsciiUnits(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> Signs = {{
        {"\xC2\xB5", "u"},       // MICRO SIGN
        {"\xCE\xBC", "u"},       // GREEK SMALL LETTER MU
        {"\xCE\xA9", "ohm"},     // GREEK CAPITAL LETTER OMEGA
        {"\xE2\x84\xA6", "ohm"}, // OHM SIGN
    }};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [sign, ascii] : Signs) {
            // A sign is matched by its whole byte sequence. Any other byte is copied singly, so
            // other UTF-8 characters come out unchanged.
            if (text.substr(i).starts_with(sign)) {
                out += ascii;
                i += sign.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// The words are views into text, so its owner must outlive them. Runs of blanks give no empty
// words.
std::vector<std::string_view> SplitAtBlanks(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t begin = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > begin)
            words.push_back(text.substr(begin, i - begin));
    }
    return words;
}

// A decimal number: digits with at most one '.' or ',' among or before them.
bool IsDecimal(std::string_view text)
{
    size_t digits = 0;
    size_t points = 0;
    for (const char c : text) {
        if (IsDigit(c))
            ++digits;
        else if (c == '.' || c == ',')
            ++points;
        else
            return false;
    }
    // "4.", ".5" and "4,7" pass; a lone "." has no digit and "1.2.3" has too many points.
    return digits > 0 && points <= 1;
}

std::optional<double> Voltage(std::string_view word)
{
    std::string lower = LowerCase(word);
    for (const std::string_view suffix : {"vdc", "vac", "v"}) {
        // The word must be longer than the suffix, so a bare "V" is no voltage.
        if (lower.size() > suffix.size() && lower.ends_with(suffix)) {
            lower.resize(lower.size() - suffix.size());
            if (!IsDecimal(lower))
                return std::nullopt;
            // from_chars knows only the point as decimal sign, so "6,3V" is read as 6.3. The end
            // check then insists that the whole number was used.
            std::replace(lower.begin(), lower.end(), ',', '.');
            double volts = 0;
            const auto [end, error] = std::from_chars(lower.data(), lower.data() + lower.size(),
                                                      volts, std::chars_format::fixed);
            if (error != std::errc() || end != lower.data() + lower.size())
                return std::nullopt;
            return volts;
        }
    }
    return std::nullopt;
}

// What parts lists write beside a value and the check does not need: a
// tolerance, a power rating, a dielectric, the kind of capacitor.
bool IsIgnoredWord(std::string_view word)
{
    const std::string lower = LowerCase(word);
    // A percent sign anywhere is enough, which lets a tolerance with a sign in front of it
    // through.
    if (lower.find('%') != std::string::npos)
        return true;
    // A power rating begins with a digit and ends in W or mW: "250mW" leaves 250, and "1/4W"
    // leaves 1 and 4, each of which must be a decimal.
    if (lower.size() > 1 && lower.back() == 'w' && IsDigit(lower.front())) {
        std::string_view number(lower);
        number.remove_suffix(number.ends_with("mw") ? 2 : 1);
        const size_t slash = number.find('/');
        if (slash == std::string_view::npos)
            return IsDecimal(number);
        return IsDecimal(number.substr(0, slash)) && IsDecimal(number.substr(slash + 1));
    }
    static constexpr std::array<std::string_view, 20> Words = {
        "x5r", "x7r", "x7s",  "x8r",     "c0g",          "cog",      "np0",
        "y5v", "z5u", "elec", "elko",    "electrolytic", "tant",     "tantalum",
        "cp",  "pol", "mlcc", "ceramic", "film",         "polarized"};
    return std::find(Words.begin(), Words.end(), lower) != Words.end();
}

bool IsOhmWord(std::string_view lower)
{
    return lower == "ohm" || lower == "ohms";
}

// The codec's text for a decimal number times 10^shift with `letter` at the
// decimal point: 4.7 and K give "4K7", 0.1 and M shifted by 3 give "0100M".
std::string CodecText(std::string_view decimal, char letter, int shift)
{
    std::string digits;
    // Without a decimal point the letter belongs behind the last digit, so the point starts out at
    // the end.
    size_t point = decimal.size();
    for (size_t i = 0; i < decimal.size(); ++i) {
        if (IsDigit(decimal[i]))
            digits += decimal[i];
        else
            point = i;
    }
    // At most one point is expected, so its index equals the number of digits before it. Moving it
    // right by shift may run past the digits, and zeros fill the gap: 2.2 with shift 3 and m
    // becomes 2200 and then "2200m".
    size_t at = point + static_cast<size_t>(shift);
    if (digits.size() < at)
        digits.append(at - digits.size(), '0');
    digits.insert(at, 1, letter);
    return digits;
}

// The value word alone (units written as ASCII, in lower case), in `notation`.
TNotatedValue ParseValueWord(std::string word, int notation)
{
    TNotatedValue result;
    const bool capacitance = notation == CapacitanceNotation;
    bool farad = false;
    if (capacitance) {
        // The farad sign is dropped but remembered: "100nf" becomes "100n", while "4f" becomes
        // "4", a number in whole farads. In "4f7" the f is not at the end and stays for the step
        // on the highest letter below.
        if (word.size() > 1 && word.back() == 'f') {
            word.pop_back();
            farad = true;
        }
    } else {
        for (const std::string_view suffix : {"ohms", "ohm"}) {
            if (word.size() > suffix.size() && word.ends_with(suffix)) {
                word.resize(word.size() - suffix.size());
                break;
            }
        }
    }
    // This also guarantees that word is not empty, which number.back() below relies on.
    if (!HasDigit(word)) {
        result.Reason = "holds no number";
        return result;
    }

    std::string codec = word;
    std::string_view number(word);
    char letter = 0;
    if (!IsDigit(number.back()) && number.back() != '.' && number.back() != ',') {
        letter = number.back();
        number.remove_suffix(1);
    }
    // Only a number with a point or without a letter is rewritten: "4.7k" becomes "4k7" and a
    // resistance "100" becomes "100r". "100n" and "4k7" are already in the codec's form and stay
    // as they are.
    if (IsDecimal(number) && (number.find_first_of(".,") != std::string_view::npos || !letter)) {
        // A bare resistance can be taken as ohms, but a bare capacitance has no unit to assume
        // unless an f was removed above.
        if (!letter && capacitance && !farad) {
            result.Reason = "is a capacitance without its unit (p, n, u or m)";
            return result;
        }
        // The codec takes no farad letter, so whole farads are written as thousands of m: "4f"
        // gives "4000m".
        if (!letter)
            codec = CodecText(number, capacitance ? 'm' : 'r', capacitance ? 3 : 0);
        else
            codec = CodecText(number, letter, 0);
    }
    // The display writes the group of 10^12 with a letter the codec's input does
    // not take (4T7, 4F7): read it as 1000 of the group below, so that every
    // value reads back from its display text.
    const char highest = Lower(DisplayLetters(notation).back());
    // The letter may occur only once. It becomes the decimal point, or is dropped at the end of
    // the word: "4t7" gives 4.7 and then "4700g", "4t" gives "4000g". The result replaces whatever
    // codec held before.
    if (const size_t at = word.find(highest);
        at != std::string::npos && word.find(highest, at + 1) == std::string::npos) {
        std::string decimal = word;
        if (at + 1 == decimal.size())
            decimal.pop_back();
        else
            decimal[at] = '.';
        if (IsDecimal(decimal))
            codec = CodecText(decimal, Lower(InputLetters(notation).back()), 3);
    }
    // A point can still be here when the word mixes it with a letter inside, as in "4.7k5", which
    // the steps above leave alone.
    if (codec.find_first_of(".,") != std::string::npos) {
        result.Reason = "has a decimal point where the codec's letter stands";
        return result;
    }
    result.Code = StrToValueCode(codec, notation);
    // The returned code cannot tell success from failure, since 0 is also the code of a zero
    // value; only ValueError can.
    if (ValueError != TMessage::None) {
        result.Reason = capacitance ? "is no capacitance" : "is no resistance";
        return result;
    }
    result.Ok = true;
    return result;
}
} // namespace

TNotatedValue ParseValueNotation(std::string_view text, int notation)
{
    // Rejection is set first, so the early returns below leave ValueError right without setting it
    // themselves.
    ValueError = TMessage::ValueNotAccepted;
    TNotatedValue result;
    if (notation < 0 || notation >= NotationCount) {
        result.Reason = "has no notation";
        return result;
    }
    // The split words point into this string, so it is kept in a variable for the whole loop;
    // words then holds copies.
    const std::string ascii = WithAsciiUnits(text);
    std::vector<std::string> words;
    for (const std::string_view word : SplitAtBlanks(ascii)) {
        // "100N/50V": a voltage behind a slash; "1/4W" stays one word.
        const size_t slash = word.find('/');
        // Only a voltage behind the first slash splits the word, and something must stand before
        // the slash.
        if (slash != std::string_view::npos && slash > 0 && Voltage(word.substr(slash + 1))) {
            words.emplace_back(word.substr(0, slash));
            words.emplace_back(word.substr(slash + 1));
        } else {
            words.emplace_back(word);
        }
    }
    if (words.empty()) {
        result.Reason = "is empty";
        return result;
    }
    // "4.7 kOhm", "100 nF": a unit standing apart from its number.
    std::string value = LowerCase(words[0]);
    size_t next = 1;
    // A second word joins the value only if it has no digit and is not an ignored word: "100 nF"
    // becomes "100nf", but in "10uF tant" the second word stays apart and the value remains
    // readable.
    if (words.size() > 1 && !HasDigit(words[1]) && !IsIgnoredWord(words[1])) {
        value += LowerCase(words[1]);
        next = 2;
    }
    std::optional<double> volts;
    for (size_t i = next; i < words.size(); ++i) {
        // The remaining words may come in any order, and with several voltages the last one
        // counts. An ohm word still standing alone is passed over, as in "4.7 k ohm", where k has
        // already joined the number.
        if (const std::optional<double> v = Voltage(words[i]))
            volts = v;
        else if (!IsIgnoredWord(words[i]) && !IsOhmWord(LowerCase(words[i]))) {
            // An unknown word refuses the whole text, even if the value in front of it would
            // parse.
            result.Reason = "\"" + words[i] + "\" is no voltage, tolerance or power rating";
            return result;
        }
    }
    result = ParseValueWord(std::move(value), notation);
    if (!result.Ok) {
        ValueError = TMessage::ValueNotAccepted;
        return result;
    }
    // The voltage is stored only now because ParseValueWord returned a fresh result that replaced
    // the earlier one.
    result.Volts = volts;
    ValueError = TMessage::None;
    return result;
}

bool HasPolarizedHint(std::string_view text)
{
    // Whole words have to match, so "pol" is not found in "polymer". The list differs from the
    // ignored words above: "cpol", "aluelko" and "polarised" count as hints here but are not
    // skipped when a value is parsed.
    static constexpr std::array<std::string_view, 11> Hints = {
        "cp",       "cpol",      "elec",      "elko", "electrolytic", "tant",
        "tantalum", "polarized", "polarised", "pol",  "aluelko"};
    return HasAnyWord(text, Hints);
}
