/*
 * Decides by plain text inspection whether an address may leave the game, and passes an allowed
 * one to launch. The check returns a reason instead of a flag, so open can log why nothing
 * happened. Launching is virtual: the base class calls the function it was given, the recording
 * class stores the address.
 */
#include "platform/address_opener.h"

#include <algorithm>
#include <cctype>

#include "platform/log.h"

namespace vh {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What a log line may show of an address: printable, and not endless.
std::string shown(std::string_view address) {
    // Counted in bytes: a 200-byte address is logged as its first 120 bytes plus three dots.
    constexpr size_t kMax = 120;
    std::string out;
    for (char c : address.substr(0, kMax)) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7f ? '?' : c;
    }
    if (address.size() > kMax) out += "...";
    return out;
}

}  // namespace

std::optional<std::string> AddressOpener::refusal(std::string_view address) {
    if (address.empty()) return "empty address";
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "control character in address";
        if (c == ' ') return "space in address";
    }
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return "address without a scheme";
    const std::string scheme = lower(address.substr(0, colon));
    const std::string_view rest = address.substr(colon + 1);
    if (scheme == "mailto") {
        if (rest.empty()) return "mail address missing";
        return std::nullopt;
    }
    if (scheme != "http" && scheme != "https") return "scheme not allowed: " + scheme;
    if (rest.substr(0, 2) != "//") return "web address without a host";
    std::string_view authority = rest.substr(2);
    // Without a path, query or fragment the search gives npos, and substr then keeps the whole
    // rest.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // User info goes first, since its own colon would otherwise be taken for the port separator:
    // "user:pw@host:8080" becomes "host:8080", then "host". With nothing after the @ the host is
    // empty and refused.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {  // a bracketed address literal keeps its colons
        host = host.substr(0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return "web address without a host";
    return std::nullopt;
}

bool AddressOpener::open(std::string_view address) {
    if (const std::optional<std::string> why = refusal(address)) {
        Log::errorF("address not opened ({0}): {1}", *why, shown(address));
        return false;
    }
    if (!launch(std::string(address))) {
        Log::errorF("address could not be opened: {0}", shown(address));
        return false;
    }
    return true;
}

bool AddressOpener::launch(const std::string& address) {
    // With no launch function this is false, which open reports as an address that could not be
    // opened.
    return launch_ && launch_(address);
}

bool RecordingAddressOpener::launch(const std::string& address) {
    opened_.push_back(address);
    return true;
}

}  // namespace vh
