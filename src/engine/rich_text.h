#pragma once
// Rich text as the game's texts carry it: colour tags "<#rrggbb>" (or "<#rrggbbaa>"; "</color>"
// goes back to the colour before), inline sprites "<sprite name="money">", underline "<u>...</u>"
// and links "<link="address">...</link>". Texts come from downloadable data, so anything else
// that looks like a tag, and any tag that does not fit where it stands (a closer with nothing
// open, a link inside a link, a sprite without a name), is shown as the plain text it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend.h"

namespace vh {

struct RichRun {
    enum class Kind { Text, Sprite };
    Kind kind = Kind::Text;
    std::string text;            // UTF-8 text, or the sprite's name
    std::optional<Color> color;  // none: the label's own colour
    bool underline = false;
    int link = -1;  // index into RichText::links, or -1
    friend bool operator==(const RichRun&, const RichRun&) = default;
};

struct RichText {
    std::vector<RichRun> runs;  // neighbouring text runs of one style are merged
    std::vector<std::string> links;
};

RichText parseRichText(std::string_view source);
// The whole source as one plain run, for labels that show text as it is.
RichText plainText(std::string_view source);
// The same into out, whose lists are reused.
void parseRichText(std::string_view source, RichText& out);
void plainText(std::string_view source, RichText& out);

}  // namespace vh
