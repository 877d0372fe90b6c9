#pragma once
// The screen stack: a registry of screen states, the current one and the paused ones under it.
// Transitions never nest. While one runs, at most one further switch, one push and one pop are
// remembered and carried out when it ends (switch first, then the pops, then the push); any more
// are dropped with a warning. A flush asked for meanwhile runs when the transition ends too: run
// at once it would only queue pops and never see the stack shrink.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/log.h"

namespace vh {

class FSM;

// The readable class name of a type ("MapState"), without namespaces.
std::string stateTypeName(const std::type_info& type);

class FSMState {
  public:
    virtual ~FSMState() = default;

    FSM* fsm = nullptr;

    // "State Enter <name>", xEnter, then postEnter.
    void Enter();
    // "State Exit <name>", xExit0, then xExit.
    void Exit();

    virtual void postEnter() {}
    virtual void xEnter() {}
    virtual void xExit() {}
    virtual void xExit0() {}
    virtual void Pause() {}
    virtual void Resume() { xresume(); }
    virtual void xresume() {}
    virtual void Tick() { xTick(); }
    virtual void xTick() {}
    virtual void Update() {}

    // The class name, as the log lines show it.
    std::string ToString() const { return stateTypeName(typeid(*this)); }
};

class FSM {
  public:
    struct FSMTransition {
        int transition = 0;
        FSMState* from = nullptr;  // none: any state
        FSMState* to = nullptr;
    };

    FSM() = default;
    virtual ~FSM() = default;
    FSM(const FSM&) = delete;
    FSM& operator=(const FSM&) = delete;

    // The registry owns its states for its whole life.
    FSMState* RegisterState(std::unique_ptr<FSMState> state);
    template <typename T>
    T* AddState(std::unique_ptr<T> state) {
        T* raw = state.get();
        RegisterState(std::move(state));
        return raw;
    }
    const std::vector<std::unique_ptr<FSMState>>& states() const { return states_; }

    void Switch(FSMState* to);
    // Switches to the first registered state.
    void Start();
    void Push(FSMState* to);
    void Pop();
    // Pops until the root is current, forgetting the pending push and pops.
    void FlushToTop();
    // Exits every state, the current one first and then each paused one downwards, without
    // resuming any, and forgets what was pending: the stack's end before its level goes.
    void tearDown();
    // Pops when state is current; anything else is an error line and changes nothing.
    void popThis(FSMState* state);

    template <typename T>
    T* State() const {
        for (const auto& s : states_) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        vh::Log::warningF("Can't find state {0}", stateTypeName(typeid(T)));
        return nullptr;
    }
    template <typename T>
    void Push() {
        if (T* s = State<T>()) Push(s);
    }

    void Tick();
    void Update();
    void Log(const std::string& text);
    const std::string& log() const { return log_; }

    // --- event transitions
    void AddTransition(int event, FSMState* from, FSMState* to);
    void AddPopupTransition(int event, FSMState* from, FSMState* to);
    // One transition from every registered state not in exclude.
    void AddGlobalTransition(int event, FSMState* to, const std::vector<FSMState*>& exclude = {});
    void AddGlobalPopupTransition(int event, FSMState* to, const std::vector<FSMState*>& exclude = {});
    void SpawnEvent(int event);

    FSMState* currentState() const { return currentState_; }
    // Paused states, the root first.
    const std::vector<FSMState*>& stack() const { return queue_; }
    bool isSwitching() const { return isSwitching_; }
    // True when the state is paused somewhere under the current one.
    bool isPaused(const FSMState* state) const;

  private:
    // What was asked for during the transition that just ended.
    void runPending();

    std::vector<std::unique_ptr<FSMState>> states_;
    std::string log_;
    FSMState* currentState_ = nullptr;
    std::vector<FSMTransition> transitions_;
    std::vector<FSMTransition> popupTransitions_;
    FSMState* nextState_ = nullptr;
    FSMState* nextStateToPush_ = nullptr;
    int popQueue_ = 0;
    bool flushPending_ = false;
    std::vector<FSMState*> queue_;
    bool isSwitching_ = false;
};

}  // namespace vh
