#pragma once
// Layout rules that hold for every screen at every window size and in every language, checked over
// the interface's widget tree as it stands:
// - every visible widget lies on the screen, outside the safe-area insets, and has a size;
// - buttons that share a parent do not overlap;
// - no label overflows its box, neither with the text it shows nor with the longest text its key
//   has in either language (numbers in the key's placeholders stand in at a generous width).
// A widget is visible when it is active, its graphic enabled and not fully transparent (the canvas
// groups' alpha included), and some of it lies inside every clipping rectangle above it; only that
// part is checked. Canvases that the map camera draws belong to the map world and are skipped.
//
// The few widgets that may break a rule are named in kLayoutExceptions (layout_invariants.cpp),
// each with its reason.
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace vh::test {

enum class LayoutRule { OnScreen, InsideSafeArea, HasSize, ButtonsApart, TextFits };

const char* toString(LayoutRule rule);

struct LayoutProblem {
    LayoutRule rule;
    std::string path;    // the widget's names from its canvas down, "/" between
    std::string detail;  // what was measured
};

// One widget allowed to break one rule. The pattern is a path suffix ("Store/Tabs/Close") or, with
// a leading '*', any widget whose path contains the rest.
struct LayoutException {
    LayoutRule rule;
    const char* pattern;
    const char* reason;
};

// The table of allowed exceptions (see the .cpp for each reason).
const std::vector<LayoutException>& layoutExceptions();

// Walks every canvas of the scene and reports what breaks a rule (exceptions left out). The safe
// area is the engine screen's, overrides included. Runs the layout pass first.
std::vector<LayoutProblem> checkLayout(Engine& engine);

// The problems as readable lines, one a problem.
std::string describe(const std::vector<LayoutProblem>& problems);

// The keys of the localisation table whose text in English or Russian, with any values in its
// placeholders, is exactly `shown`. Keys without any fixed text are never matched.
std::vector<std::string> keysShowing(std::string_view shown);

// The key's text in that language with representative values in its placeholders ({name}-like
// placeholders take the value they hold in `shown` when the key's text matches it).
std::string longestSample(std::string_view key, std::string_view lang, std::string_view shown);

}  // namespace vh::test
