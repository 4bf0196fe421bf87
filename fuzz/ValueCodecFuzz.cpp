// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the value codec. The first byte picks the notation, the rest is a
// typed text, and its first two bytes also a raw value code. An accepted text's
// display parses back to the same code wherever the display's letter is an input
// letter; any code displays without reading past the letter tables (the address
// sanitizer watches), and a display that parses is stable from then on.

#include "FuzzSupport.h"

#include "store/Messages.h"
#include "store/ValueCodec.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool HasTopLetter(const std::string& display, int notation)
{
    return display.find(notation == 2 ? 'F' : 'T') != std::string::npos;
}

// A display text that parses gives a code whose display parses to that code again.
void CheckStable(const std::string& display, int notation)
{
    const int16_t code = StrToValueCode(display, notation);
    if (ValueError != TMessage::None)
        return;
    const std::string shown = ValueCodeToStr(code, notation);
    if (HasTopLetter(shown, notation))
        return;
    FUZZ_CHECK(StrToValueCode(shown, notation) == code && ValueError == TMessage::None);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int notation = data[0] % NotationCount;
    const std::string text(reinterpret_cast<const char*>(data) + 1,
                           std::min<size_t>(size - 1, 255));

    const int16_t code = StrToValueCode(text, notation);
    FUZZ_CHECK(ValueError == TMessage::None || ValueError == TMessage::ValueNotAccepted);
    if (ValueError == TMessage::None) {
        const std::string display = ValueCodeToStr(code, notation);
        FUZZ_CHECK(!display.empty() && display[0] != '?');
        if (!HasTopLetter(display, notation)) {
            FUZZ_CHECK(StrToValueCode(display, notation) == code);
            FUZZ_CHECK(ValueError == TMessage::None);
        }
    }

    if (size >= 3) {
        const auto raw = static_cast<int16_t>(static_cast<uint16_t>(data[1] | (data[2] << 8)));
        const std::string display = ValueCodeToStr(raw, notation);
        FUZZ_CHECK(!display.empty() && display.size() <= 8);
        CheckStable(display, notation);
    }

    const std::string line = PCharToLine(text);
    FUZZ_CHECK(line.size() <= 255);
    for (unsigned char c : line)
        FUZZ_CHECK(c >= 32);
    return 0;
}
