// Ref<T>: a reference to a scene object or component that reads as empty once its target
// is destroyed. Holding a Ref is safe across frames; holding a raw pointer is not.
// Cost: one shared control block per referenced target (made on first use), one atomic
// increment per copy. Reading is two loads and a compare (interface targets too: their cast
// is made once, when referenced).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace ql {

class Referenceable;

namespace detail {
struct RefBlock {
  Referenceable* target;
};
}  // namespace detail

// Base of everything a Ref can point at. Destroying the object clears the block.
class Referenceable {
 public:
  Referenceable() = default;
  Referenceable(const Referenceable&) = delete;
  Referenceable& operator=(const Referenceable&) = delete;

  const std::shared_ptr<detail::RefBlock>& RefBlockOf() const {
    if (!refBlock_) {
      refBlock_ =
          std::make_shared<detail::RefBlock>(detail::RefBlock{const_cast<Referenceable*>(this)});
    }
    return refBlock_;
  }

 protected:
  virtual ~Referenceable() { InvalidateRefs(); }
  void InvalidateRefs() {
    if (refBlock_) refBlock_->target = nullptr;
    refBlock_.reset();
  }

 private:
  mutable std::shared_ptr<detail::RefBlock> refBlock_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (!target) return;
    if constexpr (std::is_base_of_v<Referenceable, T>) {
      block_ = static_cast<const Referenceable*>(target)->RefBlockOf();
    } else if (auto* referenceable = dynamic_cast<const Referenceable*>(target)) {
      block_ = referenceable->RefBlockOf();
      target_ = target;
    }
  }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (!block_ || !block_->target) return nullptr;
    if constexpr (std::is_base_of_v<Referenceable, T>) {
      return static_cast<T*>(block_->target);
    } else {
      // An interface beside the Referenceable base (a component seen as a target): its
      // place in the object never changes, so the cast made when referenced holds.
      return target_;
    }
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsEmpty() const { return Get() == nullptr; }
  void Reset() {
    block_.reset();
    target_ = nullptr;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  std::shared_ptr<detail::RefBlock> block_;
  // Interface targets only: the target as T (read only while the block is live).
  T* target_ = nullptr;
};

}  // namespace ql
