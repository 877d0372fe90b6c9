#pragma once
// Clips: frame-based animations of sprite parts, in a JSON format of our own (assets/README.md,
// "Clips"). A clip has a frame rate, parts (each a sprite with a size in world units) and named
// sequences; a sequence keys, per part it shows, position, rotation, scale, alpha and sprite
// swaps at frames, and is sampled per whole frame (numbers interpolate linearly between keys,
// sprites switch at their key). One authored sequence may stand for many: variants such as
// {"TT": [1, 14]} expand "robot_front_goes_{TT}" to "robot_front_goes_01" .. "_14", and the same
// placeholder in its sprite names gives each variant its own art.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "values/vec.h"

namespace vh {

struct ClipPart {
    std::string name;
    std::string sprite;   // the art when a sequence keys none
    Vec2 size{1, 1};      // world units
    int pixelWidth = 64;  // raster size of the art
    int pixelHeight = 64;
};

template <typename T>
struct ClipKey {
    int frame = 0;
    T value{};
};

// What one sequence does with one part.
struct ClipTrack {
    int part = 0;
    std::vector<ClipKey<Vec2>> position;
    std::vector<ClipKey<float>> rotation;  // degrees, counter-clockwise
    std::vector<ClipKey<Vec2>> scale;
    std::vector<ClipKey<float>> alpha;
    std::vector<ClipKey<std::string>> sprite;
};

struct ClipSequence {
    std::string name;
    int frameCount = 0;
    std::vector<ClipTrack> tracks;  // parts shown, back to front
};

// One part as a frame shows it.
struct PartPose {
    int part = 0;
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
    float alpha = 1;
    const std::string* sprite = nullptr;
};

class Clip {
  public:
    // Reads a clip from its text; a malformed one gives one error line naming source and fault,
    // and none.
    static std::optional<Clip> parse(std::string_view text, std::string_view source);
    // "Clips/<name>" through the platform's resources.
    static std::shared_ptr<const Clip> load(std::string_view name);

    float frameRate() const { return frameRate_; }
    const std::vector<ClipPart>& parts() const { return parts_; }
    const std::vector<ClipSequence>& sequences() const { return sequences_; }
    // Null when there is no sequence of that name.
    const ClipSequence* find(std::string_view name) const;

    // The parts of a sequence at a frame (clamped into the sequence), back to front.
    void sample(const ClipSequence& sequence, int frame, std::vector<PartPose>& out) const;

  private:
    float frameRate_ = 30;
    std::vector<ClipPart> parts_;
    std::vector<ClipSequence> sequences_;
    // Looked up by a view of the name, so playing a sequence by name makes no string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;
};

// The game's generated sequence names: a number in two digits, "0" before the numbers below 10.
std::string twoDigits(int n);

}  // namespace vh
