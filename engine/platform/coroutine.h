// The standard coroutine types. The web toolchain's standard library (libc++ 13) lacks
// <coroutine> although its compiler implements coroutines, so there they are supplied here
// on the compiler's builtins, with the standard names the compiler looks up.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <functional>
#include <memory>

namespace std {

// Left empty so that a return type without a promise_type gives no error inside this template; the
// constrained specialization below takes over when the type has one.
template <class R, class... Args>
struct coroutine_traits {};

template <class R, class... Args>
requires requires {
  typename R::promise_type;
}
struct coroutine_traits<R, Args...> {
  using promise_type = typename R::promise_type;
};

// The void default makes coroutine_handle<> the handle that works for any promise type.
template <class Promise = void>
struct coroutine_handle;

// Holds just the frame pointer, without owning it: copies refer to the same coroutine, and
// destroying it through one leaves the others dangling. Only the null test, address() and
// comparison may be used on an empty handle.
template <>
struct coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle handle;
    handle.frame_ = address;
    return handle;
  }
  constexpr void* address() const noexcept { return frame_; }
  constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
  // Meaningful only while the coroutine is suspended; it is true at the final suspend point.
  bool done() const noexcept { return __builtin_coro_done(frame_); }
  void operator()() const { resume(); }
  void resume() const { __builtin_coro_resume(frame_); }
  void destroy() const { __builtin_coro_destroy(frame_); }
  friend bool operator==(coroutine_handle a, coroutine_handle b) noexcept {
    return a.frame_ == b.frame_;
  }

 protected:
  void* frame_ = nullptr;
};

// Adds no data to the base, so converting to coroutine_handle<> loses only the promise's type.
template <class Promise>
struct coroutine_handle : coroutine_handle<> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle handle;
    handle.frame_ = address;
    return handle;
  }
  static coroutine_handle from_promise(Promise& promise) noexcept {
    coroutine_handle handle;
    // The last argument gives the direction: true goes from promise to frame, false, as in
    // promise() below, from frame to promise. The alignment is passed because the distance between
    // them depends on it.
    handle.frame_ = __builtin_coro_promise(std::addressof(promise), alignof(Promise), true);
    return handle;
  }
  Promise& promise() const noexcept {
    return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
  }
};

struct noop_coroutine_promise {};

template <>
struct coroutine_handle<noop_coroutine_promise> : coroutine_handle<> {
  noop_coroutine_promise& promise() const noexcept {
    return *static_cast<noop_coroutine_promise*>(
        __builtin_coro_promise(frame_, alignof(noop_coroutine_promise), false));
  }
  // These hide the base versions, which are not virtual; a call through coroutine_handle<> reaches
  // the builtins on the no-op frame instead.
  constexpr bool done() const noexcept { return false; }
  constexpr void resume() const noexcept {}
  constexpr void destroy() const noexcept {}

 private:
  friend coroutine_handle noop_coroutine() noexcept;
  // Private, so that a new handle comes from noop_coroutine() and is never null.
  coroutine_handle() noexcept { frame_ = __builtin_coro_noop(); }
};

using noop_coroutine_handle = coroutine_handle<noop_coroutine_promise>;

inline noop_coroutine_handle noop_coroutine() noexcept {
  return noop_coroutine_handle();
}

struct suspend_never {
  // Ready at once, so the coroutine runs on and await_suspend is not called.
  constexpr bool await_ready() const noexcept { return true; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

struct suspend_always {
  // Not ready, so the coroutine suspends; the void await_suspend then hands control back to its
  // caller or resumer.
  constexpr bool await_ready() const noexcept { return false; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

template <class Promise>
struct hash<coroutine_handle<Promise> > {
  // Hashes the address that operator== compares, so equal handles hash alike.
  size_t operator()(const coroutine_handle<Promise>& handle) const noexcept {
    return hash<void*>()(handle.address());
  }
};

}  // namespace std
#endif
