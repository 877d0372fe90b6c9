#pragma once
// Awaiting an HTTP request in a routine:
//
//     Routine load() {
//         const HttpResult r = co_await awaitHttp(platform().http(), HttpRequest::get(url));
//         ...
//     }
//
// The routine goes on in the frame whose pump() delivers the completion (the engine pumps before
// it runs routines). When the routine ends before that, because its host was destroyed or it was
// stopped, the request is cancelled and nothing of the routine runs any more.
#include <memory>

#include "engine/routine.h"
#include "platform/http_client.h"

namespace vh {

class [[nodiscard]] HttpAwaiter {
  public:
    HttpAwaiter(HttpClient& client, HttpRequest request)
        : client_(client), alive_(client.lifetime()), request_(std::move(request)) {}
    ~HttpAwaiter();
    HttpAwaiter(const HttpAwaiter&) = delete;
    HttpAwaiter& operator=(const HttpAwaiter&) = delete;

    // Sends the request; a completion never comes at once, so the routine always waits.
    bool await_ready();
    void await_suspend(Routine::Handle h);
    HttpResult await_resume() { return std::move(state_->result); }

  private:
    struct State {
        bool done = false;
        HttpResult result;
    };

    HttpClient& client_;
    std::weak_ptr<void> alive_;
    HttpRequest request_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    HttpRequestId id_ = 0;
};

inline HttpAwaiter awaitHttp(HttpClient& client, HttpRequest request) {
    return HttpAwaiter(client, std::move(request));
}

}  // namespace vh
