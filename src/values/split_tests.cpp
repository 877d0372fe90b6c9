/*
 * Draws, stores and reports the player's group for each split test, all from one lazily built
 * registry. SplitTests::init walks the list that the SplitTest constructor filled and takes each
 * test through draw, override, save and event. The float v is the persisted state; isOn and isOff
 * are derived from it.
 */
#include "values/split_tests.h"

#include "platform/analytics.h"
#include "platform/platform.h"

namespace vh {
namespace {

// One object, so that the list exists before the tests that append themselves to it.
struct Registry {
    std::vector<SplitTest*> tests;
    bool initialized = false;
    SplitTest singleLevel{tests, "SingleLevel"};
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

SplitTest::SplitTest(std::vector<SplitTest*>& tests, std::string testName) : name(std::move(testName)) {
    // The list keeps a bare pointer, so a test must stay at its address while the list is in use.
    tests.push_back(this);
}

void SplitTest::init(bool firstLaunch) {
    auto& settings = platform().settings();
    v = settings.HasKey(key()) ? settings.GetFloat(key(), -1.0f) : -1.0f;
    if (v < 0) v = firstLaunch ? static_cast<float>(platform().random().value01()) : 0.0f;
    update();
}

void SplitTest::update() {
    // The comparison is strict: a draw of exactly 0.5 lands in the off group.
    isOn = v > 0.5f;
    isOff = !isOn;
}

void SplitTest::setEnabled(bool en) {
    isOn = en;
    isOff = !en;
    v = en ? 1.0f : 0.0f;
}

void SplitTest::save() {
    platform().settings().SetFloat(key(), v);
}

void SplitTests::init(bool firstLaunch, bool testsEnabled) {
    auto& r = registry();
    if (r.initialized) return;
    r.initialized = true;
    for (SplitTest* t : r.tests) {
        t->init(firstLaunch);
        // This runs before save, so the stored draw becomes 0 and the player stays in the off
        // group even if the tests are enabled later.
        if (!testsEnabled) t->setEnabled(false);
        t->save();
        Analytics::Custom("SplitTest", "TestName", t->name, "enabled", t->isOn ? "1" : "0");
    }
}

bool SplitTests::initialized() {
    return registry().initialized;
}
const std::vector<SplitTest*>& SplitTests::tests() {
    return registry().tests;
}
SplitTest& SplitTests::singleLevel() {
    return registry().singleLevel;
}

void SplitTests::resetForTesting() {
    auto& r = registry();
    r.initialized = false;
    for (SplitTest* t : r.tests) {
        // Resets memory only: a value still in the settings store is read again by the next init.
        t->v = -1.0f;
        t->update();
    }
}

}  // namespace vh
