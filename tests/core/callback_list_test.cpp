/*
 * Checks how a list of int handlers counts, removes and calls its registrations, also when it is
 * changed during a call. Each call goes into a shared log as name plus value, so one comparison
 * covers who ran, with what and in which order. A handler is either an object with a method,
 * removed by naming the same pair, or a lambda, removed by the key Add returned.
 */
#include "engine/core/callback_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

struct Listener {
  std::vector<std::string>* log;
  std::string name;
  // Needed by RemoveSelf; tests that register OnValue alone may leave it null.
  CallbackList<int>* list = nullptr;
  void OnValue(int v) { log->push_back(name + std::to_string(v)); }
  void RemoveSelf(int v) {
    log->push_back(name + std::to_string(v));
    list->Remove(this, &Listener::RemoveSelf);
  }
};

TEST(CallbackList, SameHandlerTwiceIsCalledTwiceAndRemoveTakesOneRegistration) {
  std::vector<std::string> log;
  Listener a{&log, "a"};
  CallbackList<int> list;
  list.Add(&a, &Listener::OnValue);
  list.Add(&a, &Listener::OnValue);
  list.Invoke(1);
  list.Remove(&a, &Listener::OnValue);
  list.Invoke(2);
  list.Remove(&a, &Listener::OnValue);
  list.Remove(&a, &Listener::OnValue);  // nothing left: harmless
  list.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a1", "a2"}));
}

TEST(CallbackList, HandlerRemovingItselfDuringNotificationStillLetsOthersRun) {
  std::vector<std::string> log;
  CallbackList<int> list;
  Listener a{&log, "a", &list}, b{&log, "b", &list};
  list.Add(&a, &Listener::RemoveSelf);
  list.Add(&b, &Listener::OnValue);
  list.Invoke(1);
  list.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(CallbackList, NotificationReachesExactlyTheHandlersPresentWhenItStarted) {
  std::vector<std::string> log;
  CallbackList<int> list;
  // Captured by reference, as the first handler is written before the second one's key exists.
  CallbackKey second;
  list.Add([&](int v) {
    log.push_back("first" + std::to_string(v));
    list.Add([&](int w) { log.push_back("added" + std::to_string(w)); });
    list.Remove(second);
  });
  second = list.Add([&](int v) { log.push_back("second" + std::to_string(v)); });
  list.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1"}));
  log.clear();
  // One added handler is in the list by now and second is gone, giving first2, added2.
  list.Invoke(2);
  EXPECT_EQ(log[0], "first2");
  EXPECT_EQ(log[1], "added2");
}

TEST(CallbackList, DistinctObjectsWithTheSameMethodAreDistinctHandlers) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  CallbackList<int> list;
  list.Add(&a, &Listener::OnValue);
  list.Add(&b, &Listener::OnValue);
  list.Remove(&a, &Listener::OnValue);
  list.Invoke(7);
  EXPECT_EQ(log, (std::vector<std::string>{"b7"}));
}

// Lists change in place while nobody shares their handlers; a copy (as the bus takes one to
// raise an event) must still keep exactly what it had, whichever side changes next.
TEST(CallbackList, CopiesKeepTheirHandlersWhenEitherSideChanges) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
  CallbackList<int> original;
  original.Add(&a, &Listener::OnValue);
  original.Add(&b, &Listener::OnValue);
  CallbackList<int> copy = original;
  // From here original holds b and c while copy keeps a and b: 1 gives a1 b1, 2 gives b2 c2. After
  // copy swaps b for c, 3 still gives b3 c3 and 4 gives a4 c4.
  original.Add(&c, &Listener::OnValue);
  original.Remove(&a, &Listener::OnValue);
  copy.Invoke(1);
  original.Invoke(2);
  copy.Remove(&b, &Listener::OnValue);
  copy.Add(&c, &Listener::OnValue);
  original.Invoke(3);
  copy.Invoke(4);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2", "c2", "b3", "c3", "a4", "c4"}));
}

}  // namespace
}  // namespace ql
