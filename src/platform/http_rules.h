#pragma once
// The rules every request of the game obeys, shared by the HTTP client (for each address it is
// given and each redirect it follows) and the app configuration (for the server bases it loads).
// Addresses come from configuration and downloaded data, so a file or ftp address, or a plain
// http one to another machine, must never reach the network.
#include <optional>
#include <string>
#include <string_view>

namespace vh {

// Why the address may not be requested; none when it may. Allowed: absolute http and https
// addresses with a host; plain http only when the host is a loopback one.
std::optional<std::string> httpAddressRefusal(std::string_view address);

// True for "localhost", 127.0.0.0/8 and ::1 (bracketed or not).
bool isLoopbackHost(std::string_view host);

// The host of an absolute address (IPv6 hosts keep their brackets); empty when it has none.
std::string httpAddressHost(std::string_view address);

// A header value with CR, LF and every other byte outside printable ASCII taken out, so a value
// built from outside text can never start a header line of its own.
std::string cleanHeaderValue(std::string_view value);

// True when the name is a valid header name (letters, digits and the token punctuation).
bool isValidHeaderName(std::string_view name);

}  // namespace vh
