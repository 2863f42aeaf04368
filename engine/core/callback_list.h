// CallbackList<Args...>: a multicast notification. Handlers are called in the order added;
// the same handler added twice is called twice; Remove takes out one registration (the
// latest) of that handler. A notification reaches exactly the handlers present when it
// started, even if handlers add or remove others (or themselves) while it runs.
// Cost: Invoke copies one shared pointer. Add appends in place and Remove searches from the
// latest handler and erases in place, except while the array is shared (a notification is
// running, or the list was copied): then they copy it first, so a handler that subscribes
// others pays for the whole array once per change.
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
    std::shared_ptr<const Entries> snapshot = entries_;  // handlers' changes go to a new array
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

  // The array to change: this list's own, or a private copy while someone else holds it.
  Entries& Writable() {
    if (!entries_) {
      entries_ = std::make_shared<Entries>();
    } else if (entries_.use_count() > 1) {
      entries_ = std::make_shared<Entries>(*entries_);
    }
    return *entries_;
  }

  void Push(Entry entry) { Writable().push_back(std::move(entry)); }

  void Erase(const CallbackKey& key) {
    if (!entries_) return;
    for (auto it = entries_->rbegin(); it != entries_->rend(); ++it) {
      if (it->key == key) {
        const auto index = std::distance(it, entries_->rend()) - 1;
        Entries& entries = Writable();
        entries.erase(entries.begin() + index);
        return;
      }
    }
  }

  // Shared with running notifications and copies of the list; never changed while shared.
  std::shared_ptr<Entries> entries_;
  std::uint64_t nextId_ = 0;
};

}  // namespace ql
