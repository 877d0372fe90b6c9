#pragma once
// Formatting of "{0} {1}"-style message templates, as the game's log lines are written.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vh {

// Text from outside made fit for a label, a log line or a mail: control bytes (below 0x20, 0x7f)
// dropped, then cut to maxBytes without splitting a UTF-8 sequence.
std::string printableText(std::string_view text, size_t maxBytes);

// Shortest text that reads back as the same double ("1.5", "1e+300", "nan", "inf").
std::string doubleToText(double v);

inline std::string toText(const std::string& s) {
    return s;
}
inline std::string toText(std::string_view s) {
    return std::string(s);
}
inline std::string toText(const char* s) {
    return s ? std::string(s) : std::string("null");
}
inline std::string toText(bool b) {
    return b ? "True" : "False";
}
inline std::string toText(char c) {
    return std::string(1, c);
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string toText(T v) {
    return std::to_string(v);
}
inline std::string toText(double v) {
    return doubleToText(v);
}
inline std::string toText(float v) {
    return doubleToText(static_cast<double>(v));
}
// Anything with a ToString() member (EngNotation, Point, records).
template <typename T>
requires requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
}
std::string toText(const T& v) {
    return v.ToString();
}

// Replaces each "{N}" by the N-th argument; "{{" and "}}" are literal braces; an index without an
// argument is left as it stands.
std::string formatArgs(std::string_view pattern, std::initializer_list<std::string> args);

template <typename... Args>
std::string format(std::string_view pattern, const Args&... args) {
    return formatArgs(pattern, {toText(args)...});
}

}  // namespace vh
