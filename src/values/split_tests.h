#pragma once
// Split tests: each test puts the player once into its "on" or "off" group, keeps the draw in the
// settings store under "ST_" + name, can be forced off for everybody by the design data, and
// reports the group to analytics at every start.
#include <string>
#include <vector>

namespace vh {

class SplitTest {
  public:
    // A test with that name, appended to tests.
    SplitTest(std::vector<SplitTest*>& tests, std::string name);

    std::string name;
    float v = -1.0f;  // the stored draw; below 0 means not assigned
    bool isOn = false;
    bool isOff = true;

    // v = the stored value, else -1; an unassigned v becomes a draw in [0, 1] on the first launch
    // and 0 (the off group) on any later start.
    void init(bool firstLaunch);
    void update();
    // The developer panel's switch: v = 1 or 0.
    void setEnabled(bool en);
    // Stores v under "ST_" + name (the caller saves the settings store).
    void save();
    std::string key() const { return "ST_" + name; }

    explicit operator bool() const { return isOn; }
};

class SplitTests {
  public:
    SplitTests() = delete;

    // Once per process, full reloads included: for every test, init, force it off when
    // testsEnabled (the configuration's switch) is false, store it and send the "SplitTest"
    // event. Later calls do nothing.
    static void init(bool firstLaunch, bool testsEnabled);
    static bool initialized();
    static const std::vector<SplitTest*>& tests();
    // The one test: a new game starts in another level when it is on.
    static SplitTest& singleLevel();

    // Forgets the draws and the once-per-process mark, so tests can start over.
    static void resetForTesting();
};

}  // namespace vh
