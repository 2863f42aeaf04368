// Lookups by type answer what dynamic_cast answers, for every shape of class the game uses:
// plain components, deep chains, a second interface base, and components added under a
// type that is not their own.
#include "engine/core/component_cast.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace ql::test {
namespace {

class Shape : public Component {};
class Round : public Shape {
 public:
  int radius = 1;
};
class Target {
 public:
  virtual ~Target() = default;
  virtual int Points() const = 0;
};
// The interface sits beside the component base, so its pointer is offset from the object's.
class Medal : public Round, public Target {
 public:
  int Points() const override { return 5; }
};
class Plain : public Component {};

template <class T>
void ExpectSameAsDynamicCast(Component* c) {
  EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << typeid(T).name();
  // Asked again: the kept answer, not a new one.
  EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << typeid(T).name();
  const Component* constant = c;
  EXPECT_EQ(ComponentCast<T>(constant), dynamic_cast<const T*>(constant)) << typeid(T).name();
}

TEST(ComponentCast, AnswersWhatDynamicCastAnswers) {
  World world;
  SceneObject& o = world.CreateObject("o");
  std::vector<Component*> components = {&o.AddComponent<Plain>(), &o.AddComponent<Round>(),
                                        &o.AddComponent<Medal>()};
  // Added under its base's type: still the right answers.
  components.push_back(&o.AddComponent(std::make_unique<Medal>(), TypeRegistry::TypeOf<Shape>()));
  EXPECT_EQ(components[3]->ExactTypeIndex(), -1);
  EXPECT_GE(components[2]->ExactTypeIndex(), 0);
  for (Component* c : components) {
    SCOPED_TRACE(typeid(*c).name());
    ExpectSameAsDynamicCast<Component>(c);
    ExpectSameAsDynamicCast<Shape>(c);
    ExpectSameAsDynamicCast<Round>(c);
    ExpectSameAsDynamicCast<Medal>(c);
    ExpectSameAsDynamicCast<Target>(c);
    ExpectSameAsDynamicCast<Plain>(c);
  }
  EXPECT_EQ(ComponentCast<Target>(static_cast<Component*>(nullptr)), nullptr);
  // Through the object's lookups: the interface of the first medal, and every round thing.
  ASSERT_NE(o.Get<Target>(), nullptr);
  EXPECT_EQ(o.Get<Target>()->Points(), 5);
  EXPECT_EQ(o.Get<Target>(), dynamic_cast<Target*>(components[2]));
  EXPECT_EQ(o.GetAll<Round>().size(), 3u);
  EXPECT_EQ(world.FindAll<Target>().size(), 2u);
  EXPECT_EQ(world.FindFirst<Plain>(), components[0]);
}

}  // namespace
}  // namespace ql::test
