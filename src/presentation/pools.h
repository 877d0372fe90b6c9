#pragma once
// Object pools for the map's short-lived views (effects, markers, floating texts).
//
// Free items are handed out oldest first. The scene-object pools keep their free lists as
// handles: an item whose object went meanwhile (with its parent, say) reads as none and is
// passed over, so a pool never hands out a destroyed object. Items handed out are not tracked.
// Once warmed up, taking and returning items allocates nothing.
#include <functional>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/handle.h"

namespace vh::presentation {

namespace detail {

// A first-in first-out queue on one growing ring buffer, so that a steady stream of pushes and
// pops never goes back to the heap.
template <typename T>
class Ring {
  public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    T& front() { return buffer_[head_]; }
    T& at(size_t i) { return buffer_[(head_ + i) % buffer_.size()]; }

    void push(T value) {
        if (size_ == buffer_.size()) grow();
        buffer_[(head_ + size_) % buffer_.size()] = std::move(value);
        ++size_;
    }
    T pop() {
        T value = std::move(buffer_[head_]);
        buffer_[head_] = T{};
        head_ = (head_ + 1) % buffer_.size();
        --size_;
        return value;
    }
    void clear() {
        for (size_t i = 0; i < size_; ++i) at(i) = T{};
        head_ = size_ = 0;
    }
    // Keeps the entries for which keep() is true, in their order.
    template <typename Keep>
    void retain(Keep keep) {
        size_t kept = 0;
        for (size_t i = 0; i < size_; ++i) {
            if (keep(at(i))) {
                if (kept != i) at(kept) = std::move(at(i));
                ++kept;
            }
        }
        for (size_t i = kept; i < size_; ++i) at(i) = T{};
        size_ = kept;
    }

  private:
    void grow() {
        std::vector<T> bigger(buffer_.empty() ? 8 : buffer_.size() * 2);
        for (size_t i = 0; i < size_; ++i) bigger[i] = std::move(at(i));
        buffer_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> buffer_;
    size_t head_ = 0;
    size_t size_ = 0;
};

// Out of line, so the templates do not pull in the log.
void logPoolError(const char* what);

// Destroyed, or going at the end of this frame with itself or one of its parents.
bool goingAway(const GameObject& object);

}  // namespace detail

template <typename T>
class IPool {
  public:
    virtual ~IPool() = default;
    virtual T Get() = 0;
    virtual void Put(T item) = 0;
};

// A pool of plain values; subclasses say how a new item is made.
template <typename T>
class Pool : public IPool<T> {
  public:
    T Get() override { return _items.empty() ? CreateNewItem() : _items.pop(); }
    void Put(T item) override { _items.push(std::move(item)); }

  protected:
    virtual T CreateNewItem() = 0;

    detail::Ring<T> _items;  // free items, oldest first
};

// A pool of components of type T (each on its own scene object).
template <typename T>
class PoolMono {
  public:
    using Factory = std::function<T*()>;
    explicit PoolMono(Factory createFn) : createFn(std::move(createFn)) {}

    // The oldest free item, its object left as it is; or a new one, its object deactivated.
    T* Get() { return take(false); }
    // The same, with the item's object activated.
    T* GetActive() { return take(true); }
    // Back into the free list; its object is deactivated.
    void Put(T* item) {
        if (!item || !item->alive()) {
            detail::logPoolError("pool put of a destroyed item");
            return;
        }
        item->gameObject().setActive(false);
        _items.push(Handle<T>(item));
    }
    // Free items whose objects still exist.
    int getSize() {
        prune();
        return static_cast<int>(_items.size());
    }
    // Destroys the objects of all free items; the pool is not used afterwards.
    void destroy() {
        while (!_items.empty()) {
            if (T* item = _items.pop().get()) item->gameObject().scene().destroy(&item->gameObject());
        }
    }

  private:
    static bool usable(const Handle<T>& h) {
        const T* item = h.get();
        return item && !detail::goingAway(item->gameObject());
    }
    void prune() {
        _items.retain([](const Handle<T>& h) { return usable(h); });
    }
    T* take(bool activate) {
        while (!_items.empty()) {
            Handle<T> h = _items.pop();
            if (!usable(h)) continue;
            T* item = h.get();
            if (activate) item->gameObject().setActive(true);
            return item;
        }
        T* item = createFn ? createFn() : nullptr;
        if (!item) {
            detail::logPoolError("pool could not make an item");
            return nullptr;
        }
        item->gameObject().setActive(activate);
        return item;
    }

    Factory createFn;
    detail::Ring<Handle<T>> _items;  // oldest first
};

// A pool of whole scene objects. Get hands them out active.
class PoolGameObject {
  public:
    using Factory = std::function<GameObject*()>;
    explicit PoolGameObject(Factory createFn) : createFn(std::move(createFn)) {}

    // The oldest stored object, activated; or a new one from createFn, activated.
    GameObject* Get();
    // Stores the object, deactivated. After destroy() the object is destroyed instead, so clips
    // still out when their pool ended do not linger as hidden objects.
    void Put(GameObject* object);
    // Destroys every stored object and forgets them.
    void destroy();

    size_t storedCount() const { return _items.size(); }
    bool destroyed() const { return destroyed_; }

  private:
    Factory createFn;
    detail::Ring<ObjectHandle> _items;  // oldest first
    bool destroyed_ = false;
};

}  // namespace vh::presentation
