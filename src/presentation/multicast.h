#pragma once
// A callback list that several listeners join and leave: the map camera's cell taps and held-touch
// drawing, which the map window and the edit modes follow. Listeners are told in the order they
// joined. One may join or leave while the list is being told (an edit mode leaving on a tap):
// a listener that left is not told again, one that joined waits for the next call.
#include <functional>
#include <utility>
#include <vector>

namespace vh::presentation {

template <typename... Args>
class Multicast {
  public:
    using Listener = std::function<void(Args...)>;
    using Id = int;

    // Returns the id to leave with.
    Id add(Listener listener) {
        listeners_.push_back({next_, std::move(listener)});
        return next_++;
    }
    void remove(Id id) {
        for (Entry& e : listeners_) {
            if (e.id == id) e.id = 0;
        }
        if (calling_ == 0) compact();
    }
    void clear() {
        for (Entry& e : listeners_) e.id = 0;
        if (calling_ == 0) compact();
    }
    bool empty() const {
        for (const Entry& e : listeners_) {
            if (e.id != 0) return false;
        }
        return true;
    }
    size_t size() const {
        size_t n = 0;
        for (const Entry& e : listeners_) n += e.id != 0 ? 1 : 0;
        return n;
    }

    void operator()(Args... args) {
        ++calling_;
        const size_t count = listeners_.size();  // joined meanwhile: next time
        for (size_t i = 0; i < count; ++i) {
            if (listeners_[i].id == 0) continue;
            // A copy: the listener may leave, and the list may grow, while it runs.
            const Listener fn = listeners_[i].fn;
            fn(args...);
        }
        if (--calling_ == 0) compact();
    }

  private:
    struct Entry {
        Id id;
        Listener fn;
    };
    void compact() {
        std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
    }

    std::vector<Entry> listeners_;
    Id next_ = 1;
    int calling_ = 0;
};

}  // namespace vh::presentation
