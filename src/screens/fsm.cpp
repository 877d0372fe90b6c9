/*
 * Runs a stack of states in which one is current and the paused ones wait in queue_, the next to
 * resume at the back. Switch(), Push() and Pop() call the states' enter, exit, pause and resume
 * steps with isSwitching_ set. A request made from inside such a step is only stored, and
 * runPending() carries it out once the step is over. The machine owns its registered states; the
 * stack, the pending slots and the event tables hold plain pointers to them.
 */
#include "screens/fsm.h"
#include "screens/stack_hooks.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace vh {

namespace {
constexpr const char* kTooMany = "Too many state switches";
}

std::string stateTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is freed here after the copy; freeing
    // null on failure is harmless.
    std::free(demangled);
    // Template arguments carry namespaces of their own; only the outer name's are dropped.
    const size_t bracket = name.find('<');
    // Searching back from the bracket turns vh::Foo<vh::Bar> into Foo<vh::Bar>.
    const size_t colon = name.rfind("::", bracket == std::string::npos ? std::string::npos : bracket);
    if (colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

void FSMState::Enter() {
    vh::Log::infoF("State Enter {0}", ToString());
    xEnter();
    postEnter();
}

void FSMState::Exit() {
    vh::Log::infoF("State Exit {0}", ToString());
    xExit0();
    xExit();
}

// States sit behind unique pointers, so the returned address stays valid as the list grows. The
// first state registered is the one Start() enters.
FSMState* FSM::RegisterState(std::unique_ptr<FSMState> state) {
    if (!state) return nullptr;
    state->fsm = this;
    states_.push_back(std::move(state));
    return states_.back().get();
}

bool FSM::isPaused(const FSMState* state) const {
    return std::find(queue_.begin(), queue_.end(), state) != queue_.end();
}

// Unwinds the whole stack before entering the target. With A, B and C stacked, C exits, B resumes
// and exits, then A resumes and exits. A null target leaves no current state.
void FSM::Switch(FSMState* to) {
    if (isSwitching_) {
        if (nextState_) {
            vh::Log::warning(kTooMany);
        } else {
            nextState_ = to;
        }
        return;
    }
    nextStateToPush_ = nullptr;
    popQueue_ = 0;
    while (!queue_.empty()) Pop();
    // Set only after the unwinding: with the flag up, Pop() would merely store its request and the
    // loop above would never end.
    isSwitching_ = true;
    if (currentState_) currentState_->Exit();
    currentState_ = to;
    if (to) to->Enter();
    isSwitching_ = false;
    // The flag is already down here, so a request made by the hook runs at once instead of being
    // stored.
    if (stack_hooks::onTransition) stack_hooks::onTransition(*this);
    runPending();
}

void FSM::Start() {
    if (!states_.empty()) Switch(states_.front().get());
}

void FSM::Push(FSMState* to) {
    if (!to) return;
    if (isSwitching_) {
        if (nextStateToPush_) {
            vh::Log::warning(kTooMany);
        } else {
            nextStateToPush_ = to;
        }
        return;
    }
    // A second copy of a paused state would share its one set of UI and listeners with the
    // first; the first's resume would then find them gone.
    if (isPaused(to)) {
        vh::Log::warningF("push refused: {0} is paused in the stack", to->ToString());
        runPending();
        return;
    }
    isSwitching_ = true;
    // Pushing the current state restarts it in place with an exit and an enter, and the stack
    // doesn't grow.
    if (to == currentState_) {
        to->Exit();
    } else {
        if (currentState_) {
            currentState_->Pause();
            queue_.push_back(currentState_);
        }
        currentState_ = to;
    }
    to->Enter();
    isSwitching_ = false;
    if (stack_hooks::onTransition) stack_hooks::onTransition(*this);
    runPending();
}

void FSM::Pop() {
    if (isSwitching_) {
        if (popQueue_ > 0) {
            vh::Log::warning(kTooMany);
        } else {
            ++popQueue_;
        }
        return;
    }
    if (queue_.empty()) {
        vh::Log::warning("Can't pop state. Current state is root state");
        // A push asked for alongside still runs.
        runPending();
        return;
    }
    isSwitching_ = true;
    if (currentState_) currentState_->Exit();
    currentState_ = queue_.back();
    queue_.pop_back();
    currentState_->Resume();
    isSwitching_ = false;
    if (stack_hooks::onTransition) stack_hooks::onTransition(*this);
    runPending();
}

// Pops until only the bottom state is left, resumed and current. Stored pushes and pops are
// dropped first so they can't rebuild the stack on the way down.
void FSM::FlushToTop() {
    if (isSwitching_) {
        flushPending_ = true;
        return;
    }
    nextStateToPush_ = nullptr;
    popQueue_ = 0;
    while (!queue_.empty()) Pop();
}

// Runs stored requests by rank: switch, flush, pop, push. Each slot is cleared before its call,
// because that call ends in runPending() again and would otherwise repeat it. A pop and a push
// stored together both run, the pop first, which replaces the top state.
void FSM::runPending() {
    if (nextState_) {
        FSMState* to = nextState_;
        nextState_ = nullptr;
        flushPending_ = false;
        Switch(to);
    } else if (flushPending_) {
        flushPending_ = false;
        FlushToTop();
    } else if (popQueue_ > 0) {
        while (popQueue_ > 0) {
            --popQueue_;
            Pop();
        }
    } else if (nextStateToPush_) {
        FSMState* to = nextStateToPush_;
        nextStateToPush_ = nullptr;
        Push(to);
    }
}

// Exits each state from the top down without resuming the paused ones. The raised flag makes
// requests from Exit() land in the pending slots, which are then cleared, so no state is entered
// during the teardown.
void FSM::tearDown() {
    nextState_ = nullptr;
    nextStateToPush_ = nullptr;
    popQueue_ = 0;
    flushPending_ = false;
    isSwitching_ = true;
    while (currentState_ != nullptr) {
        FSMState* leaving = currentState_;
        if (queue_.empty()) {
            currentState_ = nullptr;
        } else {
            currentState_ = queue_.back();
            queue_.pop_back();
        }
        leaving->Exit();
    }
    isSwitching_ = false;
    nextState_ = nullptr;
    nextStateToPush_ = nullptr;
    popQueue_ = 0;
    flushPending_ = false;
}

void FSM::popThis(FSMState* state) {
    // Guards against a late caller closing a state that has since come on top of its own.
    if (state != currentState_) {
        vh::Log::errorF("pop this error {0} -> {1}", state ? state->ToString() : "null",
                        currentState_ ? currentState_->ToString() : "null");
        return;
    }
    Pop();
}

void FSM::Tick() {
    if (currentState_) currentState_->Tick();
}

void FSM::Update() {
    if (currentState_) currentState_->Update();
}

void FSM::Log(const std::string& text) {
    if (!log_.empty()) log_ += "\n";
    log_ += text;
}

void FSM::AddTransition(int event, FSMState* from, FSMState* to) {
    transitions_.push_back({event, from, to});
}

void FSM::AddPopupTransition(int event, FSMState* from, FSMState* to) {
    popupTransitions_.push_back({event, from, to});
}

namespace {
bool excluded(const std::vector<FSMState*>& exclude, const FSMState* s) {
    return std::find(exclude.begin(), exclude.end(), s) != exclude.end();
}
}  // namespace

void FSM::AddGlobalTransition(int event, FSMState* to, const std::vector<FSMState*>& exclude) {
    // Expands into one entry per state registered so far; states registered later don't get the
    // transition.
    for (const auto& s : states_) {
        if (!excluded(exclude, s.get())) AddTransition(event, s.get(), to);
    }
}

void FSM::AddGlobalPopupTransition(int event, FSMState* to, const std::vector<FSMState*>& exclude) {
    for (const auto& s : states_) {
        if (!excluded(exclude, s.get())) AddPopupTransition(event, s.get(), to);
    }
}

// Takes the first match in the order added, plain transitions before popups, with a null source
// matching any state. It returns right after acting, so one event causes at most one change.
void FSM::SpawnEvent(int event) {
    for (const FSMTransition& t : transitions_) {
        if (t.transition == event && (!t.from || t.from == currentState_)) {
            Switch(t.to);
            return;
        }
    }
    for (const FSMTransition& t : popupTransitions_) {
        if (t.transition != event) continue;
        if (!t.from || t.from == currentState_) {
            Push(t.to);
            return;
        }
        // The event that opens a popup also closes it when it is sent again while that popup is
        // current.
        if (t.to == currentState_) {
            Pop();
            return;
        }
    }
    vh::Log::warning("Unit FSM: Event " + std::to_string(event) + " not handled");
}

}  // namespace vh
