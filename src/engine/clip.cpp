/*
 * Turns clip JSON into parts and sequences, and works out the pose of each shown part at a frame.
 * Parsing reads the parts first, because tracks refer to them by index, then expands each authored
 * sequence once per variant combination and reads its keys anew for each. The helpers report bad
 * input by throwing, and parse turns that into one error line and an empty result, so a half-built
 * clip is never returned. Sampling does no checks of the keys and relies on the order that parsing
 * enforced.
 */
#include "engine/clip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/log.h"
#include "platform/platform.h"
#include "platform/resources.h"

namespace vh {

namespace {

using nlohmann::json;

// Thrown for content that is valid JSON but not a valid clip. It has its own type so that parse
// can catch it apart from the JSON library's exceptions and log its text unchanged.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what) {
    throw Fault(what);
}

// The finite test is made on the double, before narrowing to float. The caller passes the full
// path of the value in where, as the message has no other way to name it.
float number(const json& j, const std::string& where) {
    if (!j.is_number()) fail(where + " is not a number");
    const double v = j.get<double>();
    if (!std::isfinite(v)) fail(where + " is not finite");
    return static_cast<float>(v);
}

Vec2 pair(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2) fail(where + " is not a pair of numbers");
    return {number(j[0], where), number(j[1], where)};
}

// Placeholders "{KEY}" replaced by the values of one variant.
std::string substitute(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
        const std::string mark = "{" + key + "}";
        // The search resumes after the inserted value, so inserted text is not scanned again for
        // the same mark; a value holding its own mark would otherwise loop forever.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

// Keys: [[frame, values...], ...], frames rising and inside the sequence.
template <typename T, typename Read>
std::vector<ClipKey<T>> readKeys(const json& keys, int frameCount, size_t values, const std::string& where,
                                 Read read) {
    // An empty list is refused here, so an empty key vector in a track means that the file did not
    // key that property at all, and sampling uses the fallback.
    if (!keys.is_array() || keys.empty()) fail(where + " needs a list of keys");
    std::vector<ClipKey<T>> out;
    for (const json& k : keys) {
        // The size is checked before any element is read, which lets the read callbacks index e[1]
        // and e[2] without checks. For a position, values is 2 and a key looks like [12, 0.5, -1].
        // A frame written as 12.0 is refused, since it is not an integer in JSON.
        if (!k.is_array() || k.size() != values + 1 || !k[0].is_number_integer()) {
            fail(where + " has a key that is not [frame, " + std::to_string(values) + " value(s)]");
        }
        const int frame = k[0].get<int>();
        if (frame < 0 || frame >= frameCount)
            fail(where + " keys frame " + std::to_string(frame) + " outside the sequence");
        // Two keys on the same frame are refused as well. Strictly rising frames are what keep the
        // division in sampleKeys from being by zero and let it use a binary search.
        if (!out.empty() && frame <= out.back().frame) fail(where + " keys are not in rising frame order");
        out.push_back({frame, read(k)});
    }
    return out;
}

// Gives the value at a frame: the fallback without keys, the nearest end key outside the keyed
// range, otherwise a linear blend of the two keys around it. Keys at frames 10 and 20 with values
// 0 and 4 give t = 0.5 and the value 2 at frame 15.
template <typename T>
T sampleKeys(const std::vector<ClipKey<T>>& keys, int frame, T fallback) {
    if (keys.empty()) return fallback;
    if (frame <= keys.front().frame) return keys.front().value;
    if (frame >= keys.back().frame) return keys.back().value;
    // Finds the first key after the frame. The two range checks above guarantee that such a key
    // exists and that another stands before it, so next - 1 is valid.
    const auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                       [](int f, const ClipKey<T>& k) { return f < k.frame; });
    const auto prev = next - 1;
    const float t = float(frame - prev->frame) / float(next->frame - prev->frame);
    return prev->value + (next->value - prev->value) * t;
}

// Every combination of the variant numbers, keys in name order.
std::vector<std::vector<std::pair<std::string, std::string>>> expandVariants(const json& variants,
                                                                             const std::string& where) {
    // Starts with one empty combination, not with none: a sequence without variants then still
    // expands to exactly one sequence, and the first key has something to extend.
    std::vector<std::vector<std::pair<std::string, std::string>>> out(1);
    if (variants.is_null()) return out;
    if (!variants.is_object()) fail(where + " variants is not an object");
    for (const auto& [key, range] : variants.items()) {
        if (key.empty()) fail(where + " has a variant without a name");
        if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() ||
            !range[1].is_number_integer()) {
            fail(std::string(where).append(" variant ").append(key).append(" is not [first, last]"));
        }
        const int first = range[0].get<int>();
        const int last = range[1].get<int>();
        // The tests run in this order so that the subtraction sees two non-negative numbers and
        // cannot overflow. One key may span at most 1000 numbers.
        if (first < 0 || last < first || last - first > 999) {
            fail(std::string(where).append(" variant ").append(key).append(" has a bad range"));
        }
        std::vector<std::vector<std::pair<std::string, std::string>>> next;
        // Extends every combination so far by every number of this key, so the counts multiply. A
        // in [1, 2] and B in [5, 6] give 01/05, 01/06, 02/05 and 02/06.
        for (const auto& combination : out) {
            for (int n = first; n <= last; ++n) {
                auto c = combination;
                c.emplace_back(key, twoDigits(n));
                next.push_back(std::move(c));
            }
        }
        out = std::move(next);
    }
    return out;
}

}  // namespace

// Pads 0 to 9 only: 7 gives "07", 14 gives "14", and longer numbers such as 120 keep all their
// digits.
std::string twoDigits(int n) {
    return n >= 0 && n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

std::optional<Clip> Clip::parse(std::string_view text, std::string_view source) {
    const std::string where0 = std::string(source);
    try {
        const json doc = json::parse(text);
        if (!doc.is_object()) fail("not a JSON object");
        Clip clip;
        if (!doc.contains("frameRate")) fail("frameRate is missing");
        clip.frameRate_ = number(doc["frameRate"], "frameRate");
        if (clip.frameRate_ <= 0) fail("frameRate must be above 0");

        // A missing list becomes null and fails the array test below, so it gets the same message
        // as one of the wrong type.
        const json& parts = doc.value("parts", json());
        if (!parts.is_array() || parts.empty()) fail("parts needs at least one part");
        std::map<std::string, int> partIndex;
        for (const json& p : parts) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) fail("a part has no name");
            ClipPart part;
            part.name = p["name"].get<std::string>();
            const std::string where = "part " + part.name;
            // The part is not yet in parts_, so the current size is the index it will get from the
            // push_back at the end of the loop. Tracks store this index, so the order of parts_
            // must not change afterwards.
            if (!partIndex.emplace(part.name, static_cast<int>(clip.parts_.size())).second) {
                fail(where + " is there twice");
            }
            if (!p.contains("sprite") || !p["sprite"].is_string()) fail(where + " has no sprite");
            part.sprite = p["sprite"].get<std::string>();
            if (p.contains("size")) part.size = pair(p["size"], where + " size");
            if (p.contains("pixels")) {
                const Vec2 px = pair(p["pixels"], where + " pixels");
                // The cast drops fractions before the range test: 64.9 becomes 64, while 0.9
                // becomes 0 and is refused.
                part.pixelWidth = static_cast<int>(px.x);
                part.pixelHeight = static_cast<int>(px.y);
                if (part.pixelWidth < 1 || part.pixelHeight < 1 || part.pixelWidth > 4096 ||
                    part.pixelHeight > 4096) {
                    fail(where + " pixels must be 1 to 4096");
                }
            }
            clip.parts_.push_back(std::move(part));
        }

        const json& sequences = doc.value("sequences", json());
        if (!sequences.is_array() || sequences.empty()) fail("sequences needs at least one sequence");
        for (const json& s : sequences) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                fail("a sequence has no name");
            const std::string pattern = s["name"].get<std::string>();
            const std::string where = "sequence " + pattern;
            if (!s.contains("frames") || !s["frames"].is_number_integer())
                fail(where + " has no frame count");
            const int frames = s["frames"].get<int>();
            if (frames < 1) fail(where + " needs at least one frame");
            // A sequence without parts is allowed; it has a length but yields no poses.
            const json& shown = s.value("parts", json::object());
            if (!shown.is_object()) fail(where + " parts is not an object");

            for (const auto& variant : expandVariants(s.value("variants", json()), where)) {
                ClipSequence seq;
                seq.name = substitute(pattern, variant);
                // A brace still left after substitution means that no variant had that key, for
                // example "{TT}" in the name without a "TT" range.
                if (seq.name.find('{') != std::string::npos)
                    fail(where + " has a placeholder without a variant");
                seq.frameCount = frames;
                for (const auto& [name, tracks] : shown.items()) {
                    const std::string at = std::string(where).append(" part ").append(name);
                    const auto found = partIndex.find(name);
                    if (found == partIndex.end()) fail(at + " is not a part of the clip");
                    if (!tracks.is_object()) fail(at + " is not an object");
                    ClipTrack track;
                    track.part = found->second;
                    for (const auto& [kind, keys] : tracks.items()) {
                        const std::string k = std::string(at).append(" ").append(kind);
                        if (kind == "position" || kind == "scale") {
                            auto v = readKeys<Vec2>(keys, frames, 2, k, [&](const json& e) {
                                return Vec2{number(e[1], k), number(e[2], k)};
                            });
                            (kind == "position" ? track.position : track.scale) = std::move(v);
                        } else if (kind == "rotation" || kind == "alpha") {
                            auto v = readKeys<float>(keys, frames, 1, k,
                                                     [&](const json& e) { return number(e[1], k); });
                            (kind == "rotation" ? track.rotation : track.alpha) = std::move(v);
                        } else if (kind == "sprite") {
                            // Substitution uses the variant of the sequence being built, which is
                            // why keys are read inside the variant loop: variant 03 turns
                            // "robot_{TT}" into "robot_03".
                            track.sprite = readKeys<std::string>(keys, frames, 1, k, [&](const json& e) {
                                if (!e[1].is_string()) fail(k + " has a sprite that is not a name");
                                std::string named = substitute(e[1].get<std::string>(), variant);
                                if (named.find('{') != std::string::npos)
                                    fail(k + " has a placeholder without a variant");
                                return named;
                            });
                        } else {
                            fail(k + " is not a track (position, rotation, scale, alpha, sprite)");
                        }
                    }
                    seq.tracks.push_back(std::move(track));
                }
                // Back to front in the clip's part order, whatever order the file lists them in.
                std::sort(seq.tracks.begin(), seq.tracks.end(),
                          [](const ClipTrack& a, const ClipTrack& b) { return a.part < b.part; });
                // Uniqueness is checked on expanded names, so a pattern that leaves out a
                // placeholder collides with itself: "walk" with TT in [1, 2] fails on the second
                // pass. The map holds indices because pointers into sequences_ would break as the
                // vector grows.
                if (!clip.byName_.emplace(seq.name, clip.sequences_.size()).second) {
                    fail("sequence " + seq.name + " is there twice");
                }
                clip.sequences_.push_back(std::move(seq));
            }
        }
        return clip;
    } catch (const json::exception& e) {
        Log::errorF("clip {0}: malformed JSON: {1}", where0, std::string(e.what()));
    } catch (const Fault& f) {
        Log::errorF("clip {0}: {1}", where0, std::string(f.what()));
    }
    return std::nullopt;
}

std::shared_ptr<const Clip> Clip::load(std::string_view name) {
    const std::string resource = "Clips/" + std::string(name);
    const auto text = platform().resources().readText(resource);
    // Returns null without a log line of its own; a parse failure below has already logged one.
    if (!text) return nullptr;
    auto clip = parse(*text, resource);
    if (!clip) return nullptr;
    return std::make_shared<const Clip>(std::move(*clip));
}

const ClipSequence* Clip::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &sequences_[it->second];
}

// The sequence must come from this clip, as its tracks index parts_. The sprite pointers in the
// poses point into the clip's parts and the sequence's keys, so they must not outlive those.
// Earlier contents of out are discarded.
void Clip::sample(const ClipSequence& sequence, int frame, std::vector<PartPose>& out) const {
    out.clear();
    // The inner max keeps the upper bound at 0 for a sequence with no frames, since std::clamp
    // needs its bounds in order.
    frame = std::clamp(frame, 0, std::max(0, sequence.frameCount - 1));
    for (const ClipTrack& t : sequence.tracks) {
        PartPose pose;
        pose.part = t.part;
        pose.position = sampleKeys(t.position, frame, Vec2{0, 0});
        pose.rotation = sampleKeys(t.rotation, frame, 0.0f);
        pose.scale = sampleKeys(t.scale, frame, Vec2{1, 1});
        // Parsing does not limit alpha, so keyed values outside 0 to 1 are cut here.
        pose.alpha = std::clamp(sampleKeys(t.alpha, frame, 1.0f), 0.0f, 1.0f);
        pose.sprite = &parts_[t.part].sprite;
        // Before its first sprite key a part shows its own art, unlike the numeric tracks, which
        // hold their first key's value backwards. Rising key order makes the early break correct:
        // with swaps at 0 and 8, frame 7 still shows the first.
        for (const auto& k : t.sprite) {  // the last swap at or before the frame
            if (k.frame > frame) break;
            pose.sprite = &k.value;
        }
        out.push_back(pose);
    }
}

}  // namespace vh
