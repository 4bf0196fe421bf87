#include "store/TextBytes.h"

namespace {
// The length of the UTF-8 sequence that `lead` begins, or 0 when it begins none.
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 0;
    if (lead >= 0xC2)
        return 2;
    return 0;
}
} // namespace

std::string_view CutText(std::string_view text, size_t limit)
{
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    if (text.size() <= limit)
        return text;
    // Walk back over at most three continuation bytes to the lead byte; drop the
    // character only when it really is a UTF-8 sequence that the cut would split.
    size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    if (lead < limit) {
        const size_t length = SequenceLength(static_cast<unsigned char>(text[lead]));
        if (length > limit - lead && lead + length <= text.size()) {
            bool whole = true;
            for (size_t i = lead + 1; i < lead + length; ++i)
                whole = whole && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
            if (whole)
                return text.substr(0, lead);
        }
    }
    return text.substr(0, limit);
}
