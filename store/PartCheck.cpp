// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PartCheck.h"

#include "store/Categories.h"
#include "store/CsvFile.h"
#include "store/Messages.h"
#include "store/Records.h"
#include "store/ValueCodec.h"
#include "store/ValueNotation.h"

namespace {
// Turns typed text into the key a category stores, or into a reason for refusing it. CheckPartKey
// does all the checking and branches on the kind: values go through the codec, types and names are
// folded to upper case. CheckPart adds the shown form on top. Value lengths are counted in UTF-8
// characters by skipping continuation bytes, the other keys are limited in bytes.
size_t CharacterCount(std::string_view text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}
} // namespace

bool CategoryHasValueKey(uint8_t category)
{
    return KindInfo(Categories.at(category).Kind).KeyIsValue();
}

TPartCheck CheckPart(uint8_t category, std::string_view text, TPartLimit limit)
{
    TPartCheck check = CheckPartKey(category, text, limit);
    if (check.Ok)
        check.Shown = KindInfo(Categories.at(category).Kind).KeyIsValue()
                          ? ValueCodeToStr(check.Code, CategoryNotation(category))
                          : check.Key;
    return check;
}

TPartCheck CheckPartKey(uint8_t category, std::string_view text, TPartLimit limit)
{
    // at() throws std::out_of_range for a bad category before the text is looked at.
    const TCategory& row = Categories.at(category);
    const TKindInfo& info = KindInfo(row.Kind);
    TPartCheck check;
    if (text.find('\0') != std::string_view::npos) {
        check.Reason = "holds a zero byte";
        // Each reason is a phrase without a subject, so that a caller can put the refused text in
        // front of it.
        return check;
    }
    if (info.KeyIsValue()) {
        if (CharacterCount(text) > PartValueChars) {
            check.Reason = "is longer than " + std::to_string(PartValueChars) + " characters";
            return check;
        }
        const int notation = CategoryNotation(category);
        check.Code = ParseValueNotation(text, notation).Code;
        // The codec reports through ValueError, so it must be read before another value is parsed.
        // Code has been assigned by then even for a refused text; only Ok tells whether it counts.
        if (ValueError != TMessage::None) {
            check.Reason = "is not a value (" +
                           std::string(ErrorMessageText(TMessage::ValueNotAccepted)) + ")";
            return check;
        }
        check.Ok = true;
        return check;
    }
    const bool name = info.Key == Field::Name;
    // The limit matters for names alone; types have the same bound whether typed or stored.
    const size_t bytes =
        name ? (limit == TPartLimit::Typed ? TypedNameLimit : NameLimit) : TypeLimit;
    check.Key = UpperCaseText(text);
    // The folded text is measured, since that is what gets stored.
    if (check.Key.size() > bytes) {
        check.Key.clear();
        check.Reason = "is longer than " + std::to_string(bytes) + " bytes";
        return check;
    }
    // Nothing here refuses an empty type or name; ParsePartKey turns empty text away before it
    // calls.
    check.Ok = true;
    return check;
}

bool CategoryOfCaption(std::string_view caption, uint8_t& category)
{
    // The first matching caption wins, and the caller's variable keeps its value when none
    // matches.
    for (uint8_t c = 0; c < CategoryCount; ++c) {
        if (SameTextIgnoringCase(Categories[c].Name, caption)) {
            category = c;
            return true;
        }
    }
    return false;
}
