#pragma once
// Legibility of the labels the layout checks walk, judged on the frame as it was last drawn:
// - contrast: the ratio of relative luminances (the accessibility guidelines' formula) between a
//   label's glyphs and what lies under them, composed from the quads drawn before the label (the
//   art's own pixels, tinted and faded as drawn). Normal text needs 4.5:1, large text 3:1.
// - size: the glyphs' height in target pixels, from the font's pixel size and the quad's scale.
// A label over the map itself (nothing of the interface under it) is not judged for contrast.
//
// Run a frame with the render queue recording (drawRecorded) before either check.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vh::test {

// The ratio (1 to 21) between two opaque colours.
double contrastRatio(Color a, Color b);

// Text at least this large in reference-layout units (24 device-independent points on the
// reference phone) counts as large.
inline constexpr float kLargeTextUnits = 64;
inline constexpr double kNormalTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;

struct LegibilityProblem {
    std::string path;
    std::string detail;
};

// Lays out, draws one frame with the render queue recording and keeps the quads for the checks.
void drawRecorded(Engine& engine);

// Labels whose glyphs fall short of the ratio their size needs against what they stand on.
std::vector<LegibilityProblem> checkContrast(Engine& engine);

// Labels drawn with glyphs under minPixels target pixels.
std::vector<LegibilityProblem> checkTextSize(Engine& engine, int minPixels);

std::string describe(const std::vector<LegibilityProblem>& problems);

}  // namespace vh::test
