/*
 * Turns tagged source text into styled runs in one pass from left to right. The parser tries each
 * '<' as a tag: an accepted tag changes the current style or adds a sprite run, a refused one goes
 * through as text. Each run copies the style in force when it is added, so a tag affects what
 * follows it and one left open lasts to the end of the source. Runs name their link by its index
 * in a separate list.
 */
#include "engine/rich_text.h"

namespace vh {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Wants the digits without their '#'. They are read in pairs, high digit first: "ff8000" gives
// 255, 128, 0 and keeps the preset alpha of 255. The length check also keeps the second digit of
// each pair in range.
std::optional<Color> parseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The quoted value of `prefix"value"` spanning the whole body; none when it is not of that form.
std::optional<std::string_view> quotedValue(std::string_view body, std::string_view prefix) {
    if (body.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = body.substr(prefix.size());
    // The size check is needed because a lone quote character would pass as both the front and the
    // back.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return std::nullopt;
    rest = rest.substr(1, rest.size() - 2);
    if (rest.find('"') != std::string_view::npos) return std::nullopt;
    return rest;
}

class Parser {
  public:
    explicit Parser(RichText& out) : out_(out) {
        out_.runs.clear();
        out_.links.clear();
    }

    // In "a<b<u>c" the first '<' meets another '<' before any '>', so "<b" is added as text and
    // joins "a"; "<u>" is then applied and "c" becomes an underlined run.
    void run(std::string_view s) {
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '<') {
                const size_t close = s.find('>', i + 1);
                // A '<' inside the body means this one is plain and the next may start a tag.
                const size_t nextOpen = s.find('<', i + 1);
                if (close != std::string_view::npos &&
                    (nextOpen == std::string_view::npos || nextOpen > close) &&
                    apply(s.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            // Searching from i + 1 takes a refused '<' along as text, so each round moves on by at
            // least one character.
            const size_t next = s.find('<', i + 1);
            const size_t end = next == std::string_view::npos ? s.size() : next;
            addText(s.substr(i, end - i));
            i = end;
        }
    }

  private:
    // True when the tag was used up. Every refusal returns before any state changes, as run() then
    // shows the same characters as text.
    bool apply(std::string_view body) {
        if (!body.empty() && body[0] == '#') {
            auto color = parseHexColor(body.substr(1));
            if (!color) return false;
            colors_.push_back(*color);
            return true;
        }
        if (body == "/color") {
            if (colors_.empty()) return false;
            colors_.pop_back();
            return true;
        }
        if (body == "u") {
            ++underline_;
            return true;
        }
        if (body == "/u") {
            if (underline_ == 0) return false;
            --underline_;
            return true;
        }
        if (auto address = quotedValue(body, "link=")) {
            if (link_ >= 0 || address->empty()) return false;
            out_.links.emplace_back(*address);
            link_ = static_cast<int>(out_.links.size()) - 1;
            return true;
        }
        if (body == "/link") {
            if (link_ < 0) return false;
            link_ = -1;
            return true;
        }
        if (auto name = quotedValue(body, "sprite name=")) {
            if (name->empty()) return false;
            RichRun r = styled();
            r.kind = RichRun::Kind::Sprite;
            r.text = std::string(*name);
            out_.runs.push_back(std::move(r));
            return true;
        }
        return false;
    }

    RichRun styled() const {
        RichRun r;
        if (!colors_.empty()) r.color = colors_.back();
        r.underline = underline_ > 0;
        r.link = link_;
        return r;
    }

    // Refused tags split text into pieces, so a piece of the same style is appended to the run
    // before it. Links are compared by index: two neighbouring links with equal addresses stay
    // separate runs.
    void addText(std::string_view text) {
        if (text.empty()) return;
        RichRun r = styled();
        if (!out_.runs.empty()) {
            RichRun& last = out_.runs.back();
            if (last.kind == RichRun::Kind::Text && last.color == r.color && last.underline == r.underline &&
                last.link == r.link) {
                last.text += text;
                return;
            }
        }
        r.text = std::string(text);
        out_.runs.push_back(std::move(r));
    }

    RichText& out_;
    std::vector<Color> colors_;
    int underline_ = 0;
    int link_ = -1;
};

}  // namespace

RichText parseRichText(std::string_view source) {
    RichText out;
    parseRichText(source, out);
    return out;
}

// The parser empties out before it reads source, so source must not view strings held in out.
void parseRichText(std::string_view source, RichText& out) {
    Parser(out).run(source);
}

RichText plainText(std::string_view source) {
    RichText out;
    plainText(source, out);
    return out;
}

void plainText(std::string_view source, RichText& out) {
    out.links.clear();
    out.runs.clear();
    if (!source.empty())
        out.runs.push_back({RichRun::Kind::Text, std::string(source), std::nullopt, false, -1});
}

}  // namespace vh
