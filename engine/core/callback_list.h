// CallbackList<Args...>: a multicast notification. Handlers are called in the order added;
// the same handler added twice is called twice; Remove takes out one registration (the
// latest) of that handler. A notification reaches exactly the handlers present when it
// started, even if handlers add or remove others (or themselves) while it runs.
// Cost: Invoke copies one shared pointer; Add and Remove copy the handler array, so lists
// that change every frame should be avoided.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ql {

// Identifies one handler so that it can be removed: an object and a member function, or the
// id returned by Add for a free-standing function.
struct CallbackKey {
  const void* object = nullptr;
  unsigned char method[2 * sizeof(void*)] = {};
  std::uint64_t id = 0;

  friend bool operator==(const CallbackKey& a, const CallbackKey& b) {
    return a.object == b.object && a.id == b.id &&
           std::memcmp(a.method, b.method, sizeof a.method) == 0;
  }
};

template <class... Args>
class CallbackList {
 public:
  using Function = std::function<void(Args...)>;

  // Adds a member-function handler; it is removed with Remove(object, method).
  template <class T>
  void Add(T* object, void (T::*method)(Args...)) {
    Push({KeyOf(object, method), [object, method](Args... args) { (object->*method)(args...); }});
  }
  template <class T>
  void Remove(T* object, void (T::*method)(Args...)) {
    Erase(KeyOf(object, method));
  }

  // Adds a function; the returned key removes it.
  CallbackKey Add(Function function) {
    CallbackKey key;
    key.id = ++nextId_;
    Push({key, std::move(function)});
    return key;
  }
  void Remove(const CallbackKey& key) { Erase(key); }

  void Clear() { entries_.reset(); }
  bool Empty() const { return !entries_ || entries_->empty(); }
  std::size_t Count() const { return entries_ ? entries_->size() : 0; }

  void Invoke(Args... args) const {
    auto snapshot = entries_;  // changes made by handlers build a new array
    if (!snapshot) return;
    for (const Entry& entry : *snapshot) entry.function(args...);
  }

 private:
  struct Entry {
    CallbackKey key;
    Function function;
  };
  using Entries = std::vector<Entry>;

  template <class T, class M>
  static CallbackKey KeyOf(T* object, M method) {
    static_assert(sizeof(M) <= sizeof(CallbackKey::method));
    CallbackKey key;
    key.object = object;
    std::memcpy(key.method, &method, sizeof(M));
    return key;
  }

  void Push(Entry entry) {
    auto next = entries_ ? std::make_shared<Entries>(*entries_) : std::make_shared<Entries>();
    next->push_back(std::move(entry));
    entries_ = std::move(next);
  }

  void Erase(const CallbackKey& key) {
    if (!entries_) return;
    for (auto it = entries_->rbegin(); it != entries_->rend(); ++it) {
      if (it->key == key) {
        auto next = std::make_shared<Entries>(*entries_);
        next->erase(next->begin() + (std::distance(it, entries_->rend()) - 1));
        entries_ = std::move(next);
        return;
      }
    }
  }

  std::shared_ptr<const Entries> entries_;
  std::uint64_t nextId_ = 0;
};

}  // namespace ql
