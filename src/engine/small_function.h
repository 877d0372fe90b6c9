#pragma once
// A move-only holder of a callable that keeps callables of up to Capacity bytes inside itself and
// puts only larger ones (or ones whose move may throw) on the heap. Engine records that are made
// and retired thousands of times a minute (tweens) hold their callbacks this way, so the usual
// lambda, a pointer or two, a handle, or a std::function handed on costs no allocation.
//
// It takes anything std::function<Signature> takes, including nullptr and an empty
// std::function (both give an empty holder), and calls through const as std::function does.
//
//     SmallFunction<void()> done = [self = Handle<Widget>(this), item] { ... };
//     if (done) done();
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace vh {

template <typename Signature, size_t Capacity = 32>
class SmallFunction;

namespace detail {
template <typename T>
inline constexpr bool kIsStdFunction = false;
template <typename S>
inline constexpr bool kIsStdFunction<std::function<S>> = true;
}  // namespace detail

template <typename R, typename... Args, size_t Capacity>
class SmallFunction<R(Args...), Capacity> {
  public:
    static constexpr size_t kCapacity = Capacity;

    SmallFunction() noexcept = default;
    SmallFunction(std::nullptr_t) noexcept {}  // NOLINT: reads like a std::function's nullptr

    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, SmallFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
        SmallFunction(F&& f) {  // NOLINT: converts from any callable, as std::function does
        using D = std::decay_t<F>;
        // Null pointers and empty std::functions give an empty holder (a function named as
        // such is never null).
        if constexpr (!std::is_function_v<std::remove_reference_t<F>> &&
                      (std::is_pointer_v<D> || std::is_member_pointer_v<D> || detail::kIsStdFunction<D>)) {
            if (!f) return;
        }
        if constexpr (storedInline<D>()) {
            ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
            ops_ = &kInlineOps<D>;
        } else {
            D* held = new D(std::forward<F>(f));
            ::new (static_cast<void*>(storage_)) D*(held);
            ops_ = &kHeapOps<D>;
        }
    }

    SmallFunction(SmallFunction&& other) noexcept { take(other); }
    SmallFunction& operator=(SmallFunction&& other) noexcept {
        if (this != &other) {
            reset();
            take(other);
        }
        return *this;
    }
    SmallFunction& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    SmallFunction(const SmallFunction&) = delete;
    SmallFunction& operator=(const SmallFunction&) = delete;
    ~SmallFunction() { reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    friend bool operator==(const SmallFunction& f, std::nullptr_t) noexcept { return !f; }

    // Calling an empty holder throws std::bad_function_call, as std::function does.
    R operator()(Args... args) const {
        if (!ops_) throw std::bad_function_call();
        return ops_->call(storage_, std::forward<Args>(args)...);
    }

    // Whether the callable lives inside the holder (false when empty); for tests and budgets.
    bool heldInline() const noexcept { return ops_ && ops_->isInline; }

    template <typename F>
    static constexpr bool storedInline() {
        return sizeof(F) <= Capacity && alignof(F) <= kAlign && std::is_nothrow_move_constructible_v<F>;
    }

  private:
    static constexpr size_t kAlign = alignof(void*);

    struct Ops {
        R (*call)(void* storage, Args&&... args);
        // Move-constructs the callable at `to` from the one at `from` and ends the one at `from`.
        void (*relocate)(void* from, void* to) noexcept;
        void (*destroy)(void* storage) noexcept;
        bool isInline;
    };

    template <typename D>
    static R invoke(D& callable, Args&&... args) {
        if constexpr (std::is_void_v<R>) {
            std::invoke(callable, std::forward<Args>(args)...);
        } else {
            return std::invoke(callable, std::forward<Args>(args)...);
        }
    }

    template <typename D>
    static constexpr Ops kInlineOps{
        [](void* s, Args&&... args) -> R { return invoke(*static_cast<D*>(s), std::forward<Args>(args)...); },
        [](void* from, void* to) noexcept {
            D* source = static_cast<D*>(from);
            ::new (to) D(std::move(*source));
            source->~D();
        },
        [](void* s) noexcept { static_cast<D*>(s)->~D(); }, true};

    template <typename D>
    static constexpr Ops kHeapOps{
        [](void* s, Args&&... args) -> R {
            return invoke(**static_cast<D**>(s), std::forward<Args>(args)...);
        },
        [](void* from, void* to) noexcept { ::new (to) D*(*static_cast<D**>(from)); },
        [](void* s) noexcept { delete *static_cast<D**>(s); }, false};

    void take(SmallFunction& other) noexcept {
        if (!other.ops_) return;
        other.ops_->relocate(other.storage_, storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }
    void reset() noexcept {
        if (ops_) {
            const Ops* ops = ops_;
            ops_ = nullptr;
            ops->destroy(storage_);
        }
    }

    const Ops* ops_ = nullptr;
    alignas(kAlign) mutable std::byte storage_[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
};

}  // namespace vh
