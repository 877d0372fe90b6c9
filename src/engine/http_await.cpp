#include "engine/http_await.h"

namespace vh {

HttpAwaiter::~HttpAwaiter() {
    // A suspended routine whose frame is destroyed takes its awaiter with it: the transfer stops,
    // and the completion (which holds only the shared state) finds nobody waiting.
    if (id_ != 0 && !state_->done && !alive_.expired()) client_.cancel(id_);
}

bool HttpAwaiter::await_ready() {
    id_ = client_.send(std::move(request_), [state = state_](HttpResult r) {
        state->result = std::move(r);
        state->done = true;
    });
    return state_->done;
}

void HttpAwaiter::await_suspend(Routine::Handle h) {
    detail::RoutineDriver* d = h.promise().driver;
    d->wait = Wait{};
    d->wait.kind = Wait::Kind::Condition;
    d->wait.until = [state = state_] { return state->done; };
    d->leaf = h;
}

}  // namespace vh
