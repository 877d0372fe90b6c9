#pragma once
// Layout rules that hold for every screen at every window size and in every language, checked over
// the interface's widget tree as it stands:
// - every visible widget lies on the screen, outside the safe-area insets, and has a size;
// - buttons that share a parent do not overlap;
// - no label overflows its box, neither with the text it shows nor with the longest text its key
//   has in either language (numbers in the key's placeholders stand in at a generous width).
// A widget is visible when it is active and its graphic enabled and not fully transparent (the
// canvas groups' alpha included), or it is an enabled button.
//
// The map world (ground, buildings, their markers) is drawn by sprites, not widgets, so the walk
// over the canvases never meets it.
//
// Every exception, general or for one widget, is a row of kLayoutExceptions (layout_invariants.cpp)
// with its reason.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "ui/text.h"

namespace vh::test {

enum class LayoutRule { OnScreen, InsideSafeArea, HasSize, ButtonsApart, TextFits };

const char* toString(LayoutRule rule);

struct LayoutProblem {
    LayoutRule rule;
    std::string path;    // the widget's names from its canvas down, "/" between
    std::string detail;  // what was measured
};

// What an exception covers: one widget (by path), or every widget of a kind.
enum class ExceptionScope {
    Widget,           // the pattern: a path suffix, or with a leading '*' any path containing the rest
    CoversTheScreen,  // a widget over the whole screen (a backdrop, a dim, a fade)
    ClippedByMask,    // the part of a widget that the masks above cut off (rows of a scrolled list)
};

// A widget, or a kind of widget, allowed to break one rule, and why.
struct LayoutException {
    ExceptionScope scope;
    LayoutRule rule;
    const char* pattern;
    const char* reason;
};

// The table of allowed exceptions (see the .cpp for each reason).
const std::vector<LayoutException>& layoutExceptions();

// Walks every canvas of the scene and reports what breaks a rule (exceptions left out). The safe
// area is the engine screen's, overrides included. Runs the layout pass first.
std::vector<LayoutProblem> checkLayout(Engine& engine);

// Every label the walk measures (shown, with a text, not scrolled out of sight), with its path:
// the texts the legibility checks judge. Runs the layout pass first.
void forEachCheckedText(Engine& engine, const std::function<void(UiText&, const std::string& path)>& visit);

// The problems as readable lines, one a problem.
std::string describe(const std::vector<LayoutProblem>& problems);

// The keys of the localisation table whose text in English or Russian, with any values in its
// placeholders, is exactly `shown`. Keys without any fixed text are never matched.
std::vector<std::string> keysShowing(std::string_view shown);

// The key's text in that language with representative values in its placeholders ({name}-like
// placeholders take the value they hold in `shown` when the key's text matches it).
std::string longestSample(std::string_view key, std::string_view lang, std::string_view shown);

}  // namespace vh::test
