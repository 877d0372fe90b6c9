// The screen stack: every order of transitions the screens rely on, as one table, and the
// messages of its failures.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/log.h"
#include "screens/states.h"
#include "simulation/map_logic.h"
#include "support/level_harness.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

using Trace = std::vector<std::string>;

// Notes what the screens of the stack are told.
class TraceUI : public StateUI {
  public:
    // Keeps a pointer to the caller's trace, not a copy, so UI notes and state notes land in one
    // list and their order against each other can be checked.
    explicit TraceUI(Trace& trace) : trace_(&trace) {}
    void Show() override {
        StateUI::Show();
        trace_->push_back("show");
    }
    void Pause() override {
        StateUI::Pause();
        trace_->push_back("ui pause");
    }

  private:
    Trace* trace_;
};

// In the scene, silent.
class PlainUI : public StateUI {};
// Never in the scene.
class AbsentUI : public StateUI {};

template <typename UI>
class TraceState : public GameState<UI> {
  public:
    // Null until Stack::add sets it. note() writes through it unchecked, so a state must have its
    // trace before its first transition.
    Trace* trace = nullptr;
    // Run inside the entry, as a screen's own set-up would.
    std::function<void()> onEnter;

    // The note is made before onEnter runs, so whatever a transition asked for in there does is
    // listed after this state's own "enter".
    void xOnEntered() override {
        note("enter");
        if (onEnter) onEnter();
    }
    void xExit0() override {
        note("exit");
        GameState<UI>::xExit0();
    }
    // Noted before the base call, because that call is what reaches the UI: for ShownState the
    // trace reads "pause ShownState", then "ui pause". Swapping the two lines would turn that
    // order round.
    void Pause() override {
        note("pause");
        GameState<UI>::Pause();
    }
    // Resume and tick are noted and nothing else; unlike exit and pause they hand nothing on to
    // GameState.
    void xresume() override { note("resume"); }
    void xTick() override { note("tick"); }

  private:
    // Makes entries such as "enter AState". The this-> is needed because ToString comes from a
    // base that depends on the template parameter.
    void note(const char* what) { trace->push_back(std::string(what) + " " + this->ToString()); }
};

// The class names are part of the tests: StartFrom looks for "MapState" as text, and the expected
// traces spell the names as ToString gives them. A rename has to reach those strings too.
class MapState : public TraceState<PlainUI> {};
class AState : public TraceState<PlainUI> {};
class BState : public TraceState<PlainUI> {};
// Its UI is missing: pause, resume and exit must not need it.
class CState : public TraceState<AbsentUI> {};
// Its UI writes into the trace as well, so it is left out of Stack's members and added by the one
// test that wants those notes.
class ShownState : public TraceState<TraceUI> {};

// Members are built in the order written, and that order matters: the harness exists before a UI
// is added to it, and the trace before the states that are given its address. The state pointers
// are plain views, since States takes ownership in add().
struct Stack {
    test::ScreenHarness harness;
    // One PlainUI serves the map, A and B, since all three name that type as their UI.
    PlainUI* plain = harness.addUI<PlainUI>("PlainUI");
    LogCapture log;
    Trace trace;
    States& states = States::Instance();
    MapState* map = add<MapState>();
    AState* a = add<AState>();
    BState* b = add<BState>();
    CState* c = add<CState>();

    // The stack's end exits the screens, which write into the trace: it goes first.
    ~Stack() { States::reset(); }

    template <typename S>
    S* add() {
        auto s = std::make_unique<S>();
        // Set before the move: afterwards s is empty and the state belongs to States.
        s->trace = &trace;
        return states.AddState(std::move(s));
    }
    // Starts from the map screen with the given screens pushed over it, and forgets that trace.
    void start(std::initializer_list<FSMState*> pushed = {}) {
        // The first state becomes the root and each pushed one pauses the one before it, so
        // start({a, b}) leaves B current with the map and A paused below.
        states.StartFrom("MapState");
        for (FSMState* s : pushed) states.Push(s);
        // Cleared last, so a case sees nothing of its own set-up. Pushing C, for one, logs a
        // warning about its missing UI, which would spoil a case that expects none.
        trace.clear();
        log.clear();
    }
};

TEST(ScreenStack, TransitionsRunInTheOrderTheScreensRelyOn) {
    struct Case {
        const char* name;
        std::function<void(Stack&)> run;
        Trace trace;
        const char* current;
        // Counts the paused states below the current one: 0 when the map stands alone, 2 for B
        // over A over the map.
        size_t depth;
        const char* warning;  // expected among the warnings, or null for none at all
    };
    const Case cases[] = {
        {"push of the current state exits and enters it again",
         [](Stack& s) {
             s.start({s.a});
             // A is replaced by itself, so the map below is neither resumed nor paused again and
             // the depth stays 1.
             s.states.Push(s.a);
         },
         {"exit AState", "enter AState"},
         "AState",
         1,
         nullptr},
        {"a push from an entry runs after it, a second one is dropped",
         [](Stack& s) {
             s.start();
             // Runs while the push of A is still under way. The push of B is kept for later, and
             // the push of C finds that place taken and is dropped with the warning.
             s.a->onEnter = [&s] {
                 s.states.Push(s.b);
                 s.states.Push(s.c);
             };
             s.states.Push(s.a);
         },
         {"pause MapState", "enter AState", "pause AState", "enter BState"},
         "BState",
         2,
         "Too many state switches"},
        {"a pending pop runs before a pending push",
         [](Stack& s) {
             s.start();
             s.a->onEnter = [&s] {
                 s.states.Push(s.b);
                 // Asked for after the push of B, yet it runs first: A leaves, the map comes back,
                 // and B is then pushed over the map. The depth is therefore 1, not the 2 that B
                 // over A would give.
                 s.states.Pop();
             };
             s.states.Push(s.a);
         },
         {"pause MapState", "enter AState", "exit AState", "resume MapState", "pause MapState",
          "enter BState"},
         "BState",
         1,
         nullptr},
        {"pop on the root only warns",
         [](Stack& s) {
             s.start();
             s.states.Pop();
         },
         {},
         "MapState",
         0,
         "Can't pop state. Current state is root state"},
        {"back to the map: exit, resume the middle, exit it, resume the map",
         [](Stack& s) {
             s.start({s.a, s.b});
             States::PopToMapState();
         },
         {"exit BState", "resume AState", "exit AState", "resume MapState"},
         "MapState",
         0,
         nullptr},
        {"switch over a stack pops it all, then leaves the root",
         [](Stack& s) {
             s.start({s.a, s.b});
             // Unlike a push, a switch leaves nothing paused: B, A and then the map exit, and C
             // becomes the new root at depth 0. C has no UI in the scene, hence the expected
             // warning, and it is entered all the same.
             s.states.Switch(s.c);
         },
         {"exit BState", "resume AState", "exit AState", "resume MapState", "exit MapState", "enter CState"},
         "CState",
         0,
         "Invalid UI. Current level : Main, gui : AbsentUI"},
        {"a second start does nothing",
         [](Stack& s) {
             s.start();
             // Both ways to start are tried, by name and by type; the map stays current and
             // neither leaves a trace entry or a warning.
             s.states.StartFrom("AState");
             s.states.StartFrom(States::Type::Initial);
         },
         {},
         "MapState",
         0,
         nullptr},
        {"a tick without a simulation runs only the screen's own",
         [](Stack& s) {
             s.start({s.a});
             s.states.Tick();
         },
         {"tick AState"},
         "AState",
         1,
         nullptr},
        {"a push of a paused state is refused",
         [](Stack& s) {
             s.start({s.c, s.b});
             // C already waits below B. The two pops after the refusal show that the stack is
             // still whole: C is resumed and exited once, and the map is reached.
             s.states.Push(s.c);
             s.states.Pop();
             s.states.Pop();
         },
         {"exit BState", "resume CState", "exit CState", "resume MapState"},
         "MapState",
         0,
         "push refused: CState is paused in the stack"},
        {"a flush asked for during a transition runs when it ends",
         [](Stack& s) {
             s.start({s.b});
             // The flush waits until A's entry is done, then unwinds down to the root, so B is
             // resumed on the way only to be exited.
             s.a->onEnter = [&s] { s.states.FlushToTop(); };
             s.states.Push(s.a);
         },
         {"pause BState", "enter AState", "exit AState", "resume BState", "exit BState", "resume MapState"},
         "MapState",
         0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stack for each case; its destructor resets the shared States, so no screen or
        // transition leaks into the next case.
        Stack s;
        c.run(s);
        // Compares the whole list, so a transition too many fails the case just as a missing or
        // misplaced one does.
        EXPECT_EQ(s.trace, c.trace);
        ASSERT_NE(s.states.currentState(), nullptr);
        EXPECT_EQ(s.states.currentState()->ToString(), c.current);
        EXPECT_EQ(s.states.stack().size(), c.depth);
        if (c.warning) {
            EXPECT_TRUE(s.log.contains(LogLevel::Warning, c.warning)) << c.warning;
        } else {
            EXPECT_FALSE(s.log.contains(LogLevel::Warning, "")) << "unexpected warning";
        }
    }
}

TEST(ScreenStack, AScreenOverAnotherKeepsBothWindowsAndItsUIIsHeldOnlyWhileEntered) {
    Stack s;
    // Has to be in the scene before the push below, since entering the state is what fetches its
    // UI.
    s.harness.addUI<TraceUI>("ShownUI", s.trace);
    ShownState* shown = s.add<ShownState>();
    s.start();
    s.states.Push(shown);
    ASSERT_NE(shown->ui, nullptr);
    EXPECT_TRUE(shown->ui->isActive());
    s.states.Push(s.a);  // pauses it: the UI goes inactive, the state keeps it
    EXPECT_FALSE(shown->ui->isActive());
    s.states.Pop();
    EXPECT_TRUE(shown->ui->isActive());
    s.states.Pop();
    // After the exit the state itself still exists, owned by States, but it has let go of its UI;
    // the pause by A above did not do that.
    EXPECT_EQ(shown->ui, nullptr);
    EXPECT_EQ(s.trace, (Trace{"pause MapState", "show", "enter ShownState", "pause ShownState", "ui pause",
                              "enter AState", "exit AState", "resume ShownState", "exit ShownState",
                              "resume MapState"}));
}

TEST(ScreenStack, FailuresAreLogLinesAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(Stack&)> run;
        LogLevel level;
        const char* message;
    };
    // Never passed to add(), so States has no object for this type and Change has nothing to
    // switch to.
    class Unregistered : public GameState<AbsentUI> {};
    const Case cases[] = {
        {"pop this of a state that is not current", [](Stack& s) { s.states.popThis(s.b); }, LogLevel::Error,
         "pop this error BState -> AState"},
        {"a type with no state", [](Stack&) { States::Change<Unregistered>(); }, LogLevel::Warning,
         "Can't find state Unregistered"},
        {"an event nothing handles", [](Stack& s) { s.states.SpawnEvent(7); }, LogLevel::Warning,
         "Unit FSM: Event 7 not handled"},
        {"a screen whose UI is not in the scene", [](Stack& s) { s.states.Push(s.c); }, LogLevel::Warning,
         "Invalid UI. Current level : Main, gui : AbsentUI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        // Every case starts with A over the map, which is why popThis(b) reports "BState ->
        // AState": the state asked for, then the one that is current.
        s.start({s.a});
        c.run(s);
        EXPECT_TRUE(s.log.contains(c.level, c.message)) << c.message;
    }
}

TEST(ScreenStack, EventTransitionsSwitchPushAndPop) {
    Stack s;
    s.states.AddTransition(1, s.map, s.c);
    s.states.AddGlobalPopupTransition(2, s.a, {s.a});
    s.start();
    s.states.SpawnEvent(2);  // map -> push A
    EXPECT_EQ(s.states.currentState(), s.a);
    s.states.SpawnEvent(2);  // A is current and the target: pop
    EXPECT_EQ(s.states.currentState(), s.map);
    // Fired from the map. This transition switches instead of pushing, so C takes the root's place
    // and the stack is empty afterwards.
    s.states.SpawnEvent(1);
    EXPECT_EQ(s.states.currentState(), s.c);
    EXPECT_EQ(s.states.stack().size(), 0u);
}

TEST(ScreenStack, TheTickerDrivesTheCurrentScreenFromTheEngineFixedStep) {
    Stack s;
    s.start({s.a});
    s.harness.advance(0.1);  // five fixed steps of the 50 Hz clock
    // start() cleared the trace, so the count covers just the 0.1 seconds above: 0.1 / 0.02 is 5.
    EXPECT_EQ(std::count(s.trace.begin(), s.trace.end(), "tick AState"), 5);
    EXPECT_EQ(s.harness.engine.scene().find("Ticker") != nullptr, true);
}

TEST(ScreenStack, ATickOfAnyScreenEndsWithTheSimulationsTick) {
    Stack s;
    // With a level present there is a simulation for Tick to run, unlike the table's case of a
    // tick without one.
    test::LevelHarness level;
    s.start({s.a});
    const double before = level.logic.lastTickTime();
    level.fixedClock.advance(0.6);  // one step due
    // Called directly and not through the harness clock, so exactly one tick of the screen is
    // expected in the trace.
    s.states.Tick();
    EXPECT_EQ(s.trace, Trace{"tick AState"});
    EXPECT_GT(level.logic.lastTickTime(), before);
}

}  // namespace
}  // namespace vh
