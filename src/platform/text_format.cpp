/*
 * Turns values and outside text into printable strings. The format() template converts its
 * arguments with toText, then formatArgs fills the pattern in a single pass, so braces inside an
 * argument are never expanded.
 */
#include "platform/text_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vh {

std::string printableText(std::string_view text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes + 1));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) continue;
        out.push_back(c);
    }
    if (out.size() <= maxBytes) return out;
    // For "abcé" (5 bytes) and maxBytes 4, out[4] is the second byte of "é", so cut moves back to
    // 3 and leaves "abc".
    size_t cut = maxBytes;
    // Never half a UTF-8 sequence: back off over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    return out;
}

std::string doubleToText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string formatArgs(std::string_view pattern, std::initializer_list<std::string> args) {
    const std::vector<std::string_view> list(args.begin(), args.end());
    std::string out;
    out.reserve(pattern.size() + 16 * list.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}".
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
                index = index * 10 + static_cast<size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            // With two arguments, "{1}" takes the second and i jumps to its closing brace. "{2}",
            // "{}" and "{x}" fail here and are copied character by character.
            if (digits && j < pattern.size() && pattern[j] == '}' && index < list.size()) {
                out += list[index];
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace vh
