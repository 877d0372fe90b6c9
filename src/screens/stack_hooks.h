#pragma once
// What follows the screen stack from outside it: told after every switch, push or pop that ran,
// when what is on top may have changed (the bottom bar's layer follows the screen on top). The
// map's bottom bar installs it when it shows.
#include <functional>

namespace vh {
class FSM;
}

namespace vh::stack_hooks {

inline std::function<void(const FSM&)> onTransition;

}  // namespace vh::stack_hooks
