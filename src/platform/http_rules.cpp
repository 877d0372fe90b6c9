/*
 * Decides whether an address may be requested, and keeps header names and values well formed. An
 * address passes from httpAddressRefusal to parse, where libcurl splits it, and its lowercased
 * scheme and host are then held against the rules; the first rule broken supplies the reason.
 * isLoopbackHost expects a host in the form parse returns. No state is kept between calls.
 */
#include "platform/http_rules.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace vh {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The scheme and host of an absolute address, as libcurl's parser reads them (the same parser
// that later makes the request, so the check and the request never disagree on the host).
struct Parts {
    std::string scheme;
    std::string host;
};

std::optional<Parts> parse(std::string_view address) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return std::nullopt;
    const std::string text(address);
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    Parts parts;
    char* part = nullptr;
    // A part that cannot be read stays empty, which the callers take as absent. libcurl allocates
    // the text it hands out, so it is copied and then released with curl_free.
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
        parts.scheme = lower(part);
        curl_free(part);
    }
    part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        parts.host = lower(part);
        curl_free(part);
    }
    return parts;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
    const std::string h = lower(host);
    if (h == "localhost" || h == "::1" || h == "[::1]") return true;
    // A dotted IPv4 literal in 127.0.0.0/8; the parser has already turned other spellings of
    // numbers (octal, a single integer) into this form.
    if (h.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : h) {
        if (c == '.') {
            ++dots;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return dots == 3;
}

std::string httpAddressHost(std::string_view address) {
    const auto parts = parse(address);
    return parts ? parts->host : std::string();
}

std::optional<std::string> httpAddressRefusal(std::string_view address) {
    if (address.empty()) return "empty address";
    // This runs before parse because parse hands libcurl a C string, which would end at an
    // embedded NUL and leave the rest unchecked.
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "address with spaces or control characters";
    }
    const auto parts = parse(address);
    if (!parts || parts->scheme.empty()) return "not an absolute address";
    if (parts->scheme != "http" && parts->scheme != "https") return "only http and https are allowed";
    if (parts->host.empty()) return "address without a host";
    if (parts->scheme == "http" && !isLoopbackHost(parts->host)) return "plain http only to loopback hosts";
    return std::nullopt;
}

std::string cleanHeaderValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes are dropped, not replaced: "a", CR, LF, "b" becomes "ab". A tab is dropped as
        // well.
        if (u >= 0x20 && u < 0x7f) out.push_back(c);
    }
    return out;
}

bool isValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    static constexpr std::string_view kPunctuation = "!#$%&'*+-.^_`|~";
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kPunctuation.find(c) != std::string_view::npos;
    });
}

}  // namespace vh
