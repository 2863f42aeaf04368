/*
 * Owns the scene objects of a running game and drives them frame by frame. Objects enter through
 * creation or copying; RefreshLive then takes their components through Awake, OnEnable and a
 * queued Start into the per-phase lists that Step walks. Destroy queues a request that
 * FlushDestroyed carries out late in the frame, and a scene change likewise waits in
 * pendingScene_. Hooks may call back into this code at many points, so state flags are set before
 * the hook runs, and queues are swapped out before they are walked.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/log.h"

namespace ql {
namespace {
World* g_current = nullptr;
// Upper bound on how often one repeating call may fire in a single RunTimedCalls walk after a long
// frame.
constexpr int kMaxCatchUpCalls = 16;

// Children come before their parent in the result, so teardown that follows this order reaches the
// leaves first.
void CollectPostOrder(SceneObject& object, std::vector<SceneObject*>& out) {
  for (Transform* child : object.GetTransform().Children()) CollectPostOrder(child->Object(), out);
  out.push_back(&object);
}
}  // namespace

World::World() {
  // Worlds nest: with A current, constructing B makes B current, and destroying B puts A back.
  previousCurrent_ = g_current;
  g_current = this;
}

World::~World() {
  // Components get their disable and destroy hooks while the services still stand.
  FlushDestroyed();
  // Takes every root, including those marked keepAcrossLoads_, which would survive a scene load.
  for (SceneObject* root : Roots()) DestroyNow(*root);
  EraseReleased();
  // Emptied by hand because members are destroyed in reverse order of declaration: services_ is
  // declared after objects_ and would otherwise go first.
  objects_.clear();
  templates_.clear();
  timedCalls_.clear();
  // Newest first: a service may hold on to the ones added before it.
  while (!services_.empty()) services_.pop_back();
  if (g_current == this) g_current = previousCurrent_;
}

World* World::Current() {
  return g_current;
}

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  // A child of a template must itself be a template, or a live object would hang in a tree that is
  // never woken.
  if (parent && parent->isTemplate_) return CreateTemplateObject(std::move(name), parent);
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *object;
  objects_.push_back(std::move(object));
  // Attaching at ChildCount puts the new object last among its siblings.
  if (parent) ref.transform_.Attach(&parent->transform_, parent->transform_.ChildCount());
  ref.RefreshSuspended();
  ref.RefreshActive();
  return ref;
}

// Stored in templates_, which the lookups, Roots, ObjectCount and SetPaused do not walk. The
// active state is not refreshed here, so nothing is woken.
SceneObject& World::CreateTemplateObject(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *object;
  ref.isTemplate_ = true;
  templates_.push_back(std::move(object));
  if (parent) ref.transform_.Attach(&parent->transform_, parent->transform_.ChildCount());
  return ref;
}

// First pass of a copy: builds the objects and components of the whole tree and records each
// original with its copy in remap. Declared fields wait for CopyFields, because a field may refer
// to an object further down the tree that has no copy yet.
SceneObject& World::CopyTree(const SceneObject& original, SceneObject* parent, bool asTemplate,
                             RefRemap& remap, CopyList& copies) {
  auto object = std::make_unique<SceneObject>(*this, original.name_);
  SceneObject& copy = *object;
  copy.isTemplate_ = asTemplate;
  (asTemplate ? templates_ : objects_).push_back(std::move(object));
  copy.tag_ = original.tag_;
  copy.layer_ = original.layer_;
  copy.activeSelf_ = original.activeSelf_;
  copy.transform_.localPosition_ = original.transform_.localPosition_;
  copy.transform_.localRotation_ = original.transform_.localRotation_;
  copy.transform_.localScale_ = original.transform_.localScale_;
  if (parent) {
    copy.transform_.Attach(&parent->transform_, parent->transform_.ChildCount());
    copy.suspendedInHierarchy_ = parent->suspendedInHierarchy_;  // before anything goes live
  }
  remap[&original] = &copy;
  for (const auto& source : original.components_) {
    // A component already marked for destruction is not copied and gets no entry in remap.
    if (source->destroyRequested_) continue;
    const ComponentType& type = *source->type_;
    // A type without a default constructor has an empty create function. Its component is logged
    // and left out, while the rest of the tree is still copied.
    if (!type.create) {
      Log::Error("Cannot copy component of \"{}\": its type has no default constructor",
                 original.name_);
      continue;
    }
    std::unique_ptr<Component> component = type.create();
    Component& c = *component;
    // Owner and type are set by hand because the factory makes a bare component; CopyFields later
    // reads the type to find the fields.
    c.owner_ = &copy;
    c.SetType(type);
    c.enabled_ = source->enabled_;
    copy.components_.push_back(std::move(component));
    remap[source.get()] = &c;
    copies.emplace_back(&c, source.get());
  }
  // Each child attaches behind the ones copied before it, so sibling order is kept.
  for (Transform* child : original.transform_.children_) {
    CopyTree(child->Object(), &copy, asTemplate, remap, copies);
  }
  return copy;
}

// Second pass, run when all copies exist. For each field the value is copied first and remapped
// after: a reference from A to its child B first arrives pointing at the original B, then is
// turned to the copy of B. The other way round, the copy would overwrite the remapped reference.
void World::CopyFields(const CopyList& copies, const RefRemap& remap) {
  for (const auto& [copy, source] : copies) {
    for (const FieldInfo& field : copy->type_->fields) {
      field.copy(copy, source);
      if (field.remap) field.remap(copy, remap);
    }
  }
}

// The two passes must share one remap and run in this order. The result is still asleep; callers
// that want it live call RefreshActive afterwards.
SceneObject& World::Copy(const SceneObject& original, SceneObject* parent, bool asTemplate) {
  RefRemap remap;
  CopyList copies;
  SceneObject& root = CopyTree(original, parent, asTemplate, remap, copies);
  CopyFields(copies, remap);
  return root;
}

SceneObject& World::Instantiate(const SceneObject& original, SceneObject* parent) {
  // The copy becomes a template when its parent is one; with no parent it is an ordinary object.
  SceneObject& root = Copy(original, parent, parent && parent->isTemplate_);
  root.RefreshActive();  // Awake and OnEnable, parents first
  return root;
}

SceneObject& World::Instantiate(const SceneObject& original, const Vec3& position,
                                const Quat& rotation, SceneObject* parent) {
  SceneObject& root = Copy(original, parent, parent && parent->isTemplate_);
  // Placed before it is activated, so Awake and OnEnable already see the final position and
  // rotation.
  root.transform_.SetPositionAndRotation(position, rotation);
  root.RefreshActive();
  return root;
}

std::vector<SceneObject*> World::InstantiateAll(const std::vector<const SceneObject*>& originals) {
  RefRemap remap;
  CopyList copies;
  std::vector<SceneObject*> roots;
  for (const SceneObject* original : originals)
    roots.push_back(&CopyTree(*original, nullptr, false, remap, copies));
  CopyFields(copies, remap);
  // Activation waits until the fields of all trees are filled in, since an Awake in the first tree
  // may follow a reference into the last one.
  for (SceneObject* root : roots) root->RefreshActive();
  return roots;
}

SceneObject& World::CopyAsTemplate(const SceneObject& original, SceneObject* parent) {
  return Copy(original, parent, true);
}

void World::DestroyTemplate(SceneObject& root) {
  // Live objects are left alone here, because they need their hooks and go through Destroy.
  if (!root.isTemplate_) return;
  std::vector<SceneObject*> order;
  CollectPostOrder(root, order);
  root.transform_.Detach();
  // The links of the whole tree are cut before any object is freed, so no transform is left
  // pointing at a freed relative. The set makes the membership test in the erase below cheap.
  std::unordered_set<SceneObject*> doomed(order.begin(), order.end());
  for (SceneObject* o : order) {
    for (Transform* child : o->transform_.children_) child->parent_ = nullptr;
    o->transform_.children_.clear();
    o->transform_.parent_ = nullptr;
  }
  std::erase_if(templates_, [&](const auto& t) { return doomed.count(t.get()) > 0; });
}

void World::Destroy(SceneObject& object, float delay) {
  // A repeated request is ignored, so an object is queued once. Templates are refused, as they
  // have their own way out in DestroyTemplate.
  if (object.destroyRequested_ || object.isTemplate_) return;
  if (delay > 0) {
    Ref<SceneObject> target(&object);
    // The call has no owner, so destroying a component does not cancel it. It holds a Ref rather
    // than a pointer, because the object may be gone by then. Several delayed requests may
    // coexist; the first to fire does the work. Timed calls run before FlushDestroyed in Step, so
    // the object goes in the same frame the delay ends.
    CallAfter(
        nullptr, delay, 0,
        [this, target] {
          if (SceneObject* o = target.Get()) Destroy(*o);
        },
        false);
    return;
  }
  destroyQueue_.emplace_back(&object);
  // From here the lookups skip the object, but its components stay in the phase lists until the
  // flush and can still be updated this frame.
  object.destroyRequested_ = true;
}

void World::Destroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  componentDestroyQueue_.emplace_back(&component);
}

void World::KeepAcrossLoads(SceneObject& object) {
  if (object.transform_.Parent()) {
    Log::Warning("Only root objects can be kept across loads; keeping the root of \"{}\"",
                 object.name_);
  }
  // The mark goes on the root because UnloadScene looks at roots alone; a mark on a child would
  // have no effect.
  object.transform_.Root()->Object().keepAcrossLoads_ = true;
}

// ---------------------------------------------------------------- lookups

SceneObject* World::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  // The callback returns true to end the walk, so this gives the first match in creation order;
  // FindAllWithTag returns false to see them all.
  ForEachLiveObject(false, [&](SceneObject& o) {
    if (o.tag_ == tag) found = &o;
    return found != nullptr;
  });
  return found;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachLiveObject(false, [&](SceneObject& o) {
    if (o.tag_ == tag) out.push_back(&o);
    return false;
  });
  return out;
}

SceneObject* World::FindByName(std::string_view name, bool includeInactive) const {
  SceneObject* found = nullptr;
  ForEachLiveObject(includeInactive, [&](SceneObject& o) {
    if (o.name_ == name) found = &o;
    return found != nullptr;
  });
  return found;
}

std::vector<SceneObject*> World::Roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_) {
    if (!o->destroyRequested_ && !o->transform_.Parent()) out.push_back(o.get());
  }
  return out;
}

std::size_t World::ObjectCount() const {
  // Counts inactive objects too, but not those waiting for destruction, which drop out as soon as
  // they are marked.
  return static_cast<std::size_t>(std::count_if(
      objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyRequested_; }));
}

// ---------------------------------------------------------------- lifecycle

void World::RefreshLive(Component& c) {
  SceneObject& owner = *c.owner_;
  // An object destroyed while it is being woken (a second singleton destroying itself in
  // Awake) never goes live: no OnEnable, no Start, nothing left subscribed.
  if (!c.live_ && owner.DestroyPending()) return;
  // Awake depends on the object being active, not on the component being enabled, so a disabled
  // component on an active object is still awakened. The flag is set before the call so that a
  // refresh from inside Awake cannot run it twice.
  if (owner.activeInHierarchy_ && !c.awakened_ && !c.destroyRequested_) {
    c.awakened_ = true;
    c.Awake();
    if (owner.DestroyPending()) return;
  }
  // Brings live_ in line with the wanted state and calls a hook only on a change, so refreshing
  // twice in a row does nothing the second time.
  const bool live = owner.activeInHierarchy_ && c.enabled_ && !c.destroyRequested_;
  if (live && !c.live_) {
    MakeLive(c);
  } else if (!live && c.live_) {
    MakeNotLive(c);
  }
}

void World::MakeLive(Component& c) {
  // Set before OnEnable so that a component disabling itself there is seen as live and gets its
  // matching OnDisable.
  c.live_ = true;
  c.OnEnable();
  if (!c.live_) return;  // disabled itself
  // A component that has started goes straight back into the phase lists. One that has not is
  // queued, and startQueued_ keeps it from being queued twice when it is switched off and on
  // before its Start.
  if (c.started_) {
    Register(c);
  } else if (!c.startQueued_) {
    c.startQueued_ = true;
    pendingStart_.emplace_back(&c);
  }
}

void World::RefreshSuspended(Component& c) {
  if (!c.live_) return;  // it learns the state when it goes live
  // Suspension takes the component out of the phase lists but leaves live_ alone, so OnDisable and
  // OnEnable are not called.
  if (c.owner_->suspendedInHierarchy_) {
    Unregister(c);
    c.OnSuspend();
  } else {
    if (c.started_) Register(c);  // otherwise its Start registers it
    c.OnResume();
  }
}

void World::MakeNotLive(Component& c) {
  c.live_ = false;
  Unregister(c);
  c.OnDisable();
}

// The slot is the component's index in that phase's list, or negative when it is not in it. It
// lets Unregister find the entry without a search.
int& World::SlotOf(Component& c, Phase phase) {
  switch (phase) {
    case kUpdate:
      return c.updateSlot_;
    case kLateUpdate:
      return c.lateUpdateSlot_;
    default:
      return c.fixedUpdateSlot_;
  }
}

void World::Register(Component& c) {
  if (c.owner_->suspendedInHierarchy_) return;  // RefreshSuspended registers it on resume
  // The order must match the Phase enum, because the loop uses the phase number as index. Phases
  // whose hook the type does not override get no entry.
  const bool wants[kPhaseCount] = {c.type_->hasUpdate, c.type_->hasLateUpdate,
                                   c.type_->hasFixedUpdate};
  for (int p = 0; p < kPhaseCount; ++p) {
    int& slot = SlotOf(c, static_cast<Phase>(p));
    // A slot already taken is kept, so registering twice does not make a hook run twice per walk.
    if (!wants[p] || slot >= 0) continue;
    slot = static_cast<int>(phases_[p].items.size());
    phases_[p].items.push_back(&c);
  }
}

void World::Unregister(Component& c) {
  for (int p = 0; p < kPhaseCount; ++p) {
    int& slot = SlotOf(c, static_cast<Phase>(p));
    if (slot < 0) continue;
    // The entry is blanked, not erased: erasing would shift later entries under a running walk and
    // make their stored slots wrong.
    phases_[p].items[static_cast<std::size_t>(slot)] = nullptr;
    phases_[p].hasHoles = true;
    slot = -1;
  }
}

void World::CompactPhase(Phase phase) {
  PhaseList& list = phases_[phase];
  std::size_t out = 0;
  // Closes the holes in place and keeps the order. With A, null, B the write index is 1 when B is
  // reached, so B moves from slot 2 to slot 1. The write index never passes the read position, so
  // no unread entry is overwritten.
  for (Component* c : list.items) {
    if (!c) continue;
    SlotOf(*c, phase) = static_cast<int>(out);
    list.items[out++] = c;
  }
  list.items.resize(out);
  list.hasHoles = false;
}

void World::RunPhase(Phase phase) {
  PhaseList& list = phases_[phase];
  // Compacting moves entries, so it waits while an outer walk of the same phase is under way.
  if (list.hasHoles && list.walking == 0) CompactPhase(phase);
  ++list.walking;
  // Entries added during the walk wait for the next one; removed ones read as null.
  const std::size_t count = list.items.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Read by index each time, because a hook that registers a component may make the vector
    // reallocate.
    Component* c = list.items[i];
    if (!c) continue;
    switch (phase) {
      case kUpdate:
        c->Update();
        break;
      case kLateUpdate:
        c->LateUpdate();
        break;
      default:
        c->FixedUpdate();
        break;
    }
  }
  --list.walking;
}

void World::RunPendingStarts() {
  // A Start may create objects that need a Start themselves. They land in the emptied queue and
  // are handled by the next round, before this returns.
  while (!pendingStart_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    for (const Ref<Component>& ref : batch) {
      Component* c = ref.Get();
      if (!c) continue;
      // Cleared even when the Start is skipped, so a component disabled in the meantime can be
      // queued again when it is next enabled.
      c->startQueued_ = false;
      if (!c->live_ || c->started_) continue;
      c->started_ = true;
      c->Start();
      // Start may have disabled the component, so it joins the phase lists only if still live.
      if (c->live_) Register(*c);
    }
  }
}

// ---------------------------------------------------------------- destruction

void World::FlushDestroyed() {
  // Refs in the queues read empty once their target went down with an ancestor.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Each queue is swapped into a local list because the hooks run below may queue more; the
    // outer loop goes on until both are empty.
    std::vector<Ref<Component>> components;
    components.swap(componentDestroyQueue_);
    for (const Ref<Component>& ref : components) {
      if (Component* c = ref.Get()) DestroyComponentNow(*c);
    }
    std::vector<Ref<SceneObject>> objects;
    objects.swap(destroyQueue_);
    for (const Ref<SceneObject>& ref : objects) {
      if (SceneObject* o = ref.Get(); o && !o->released_) DestroyNow(*o);
    }
  }
  // Memory of released objects is freed after the queues are drained, so object pointers used in
  // the loop stay valid.
  EraseReleased();
}

void World::EraseReleased() {
  // The flag spares a scan of all objects in frames where nothing was released.
  if (!hasReleased_) return;
  hasReleased_ = false;
  std::erase_if(objects_, [](const auto& o) { return o->released_; });
}

void World::DestroyComponentNow(Component& c) {
  SceneObject& owner = *c.owner_;
  if (c.live_) MakeNotLive(c);
  routines_.StopAll(&c);
  if (c.awakened_) c.OnDestroy();
  CancelCalls(&c);
  // Stopped a second time because OnDestroy may have started a routine.
  routines_.StopAll(&c);
  Unregister(c);
  // Refs must be emptied before the erase below frees the component. The search comes this late
  // because hooks may have changed the component list.
  c.InvalidateRefs();
  auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                         [&](const auto& p) { return p.get() == &c; });
  if (it != owner.components_.end()) owner.components_.erase(it);
}

// Runs the hooks and unlinks the tree, but frees nothing: objects stay in objects_ until
// EraseReleased, so callers can keep walking a list of roots.
void World::DestroyNow(SceneObject& root) {
  std::vector<SceneObject*> handled;
  std::unordered_set<SceneObject*> seen;
  // Hooks may add children to the dying tree; repeat until the tree holds nothing new.
  for (;;) {
    std::vector<SceneObject*> order;
    CollectPostOrder(root, order);
    std::vector<SceneObject*> fresh;
    for (SceneObject* o : order) {
      // Objects handled in an earlier round are filtered out, so their hooks do not run again. If
      // an OnDestroy adds child X, the next round's fresh list holds just X and the round after
      // that is empty.
      if (seen.insert(o).second) fresh.push_back(o);
    }
    if (fresh.empty()) break;
    // The whole batch is marked before the first hook, so a lookup made from a hook does not
    // return a dying object.
    for (SceneObject* o : fresh) o->destroyRequested_ = true;
    // Disable, then destroy, children first.
    for (SceneObject* o : fresh) {
      o->activeInHierarchy_ = false;
      // Walked by index because OnDisable may add components to the object.
      for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.live_) MakeNotLive(c);
        routines_.StopAll(&c);
      }
    }
    // A separate pass, so the batch has finished its OnDisable calls before the first OnDestroy
    // runs.
    for (SceneObject* o : fresh) {
      for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        c.destroyRequested_ = true;
        // A component that was never awakened, for instance on an object that was never active,
        // gets no OnDestroy.
        if (c.awakened_) c.OnDestroy();
        CancelCalls(&c);
        routines_.StopAll(&c);
        Unregister(c);
      }
      handled.push_back(o);
    }
  }
  for (SceneObject* o : handled) ReleaseObject(*o);
}

void World::ReleaseObject(SceneObject& object) {
  object.released_ = true;
  hasReleased_ = true;
  object.transform_.Detach();
  for (Transform* child : object.transform_.children_) child->parent_ = nullptr;
  object.transform_.children_.clear();
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(int buildIndex) {
  // Only noted here; Step loads it at the end of the frame. A later request in the same frame
  // replaces this one, and a negative index means no request.
  pendingScene_ = buildIndex;
}

void World::UnloadScene() {
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i].service->OnSceneUnloading(*this);
  FlushDestroyed();
  for (SceneObject* root : Roots()) {
    // A hook may have moved a later root under a tree that was just destroyed. It is then already
    // released and must not be destroyed again.
    if (!root->keepAcrossLoads_ && !root->released_) DestroyNow(*root);
  }
  FlushDestroyed();
}

void World::LoadSceneNow(int buildIndex) {
  // Cleared first, so a LoadScene made by a hook or the builder during this load is kept for the
  // next frame.
  pendingScene_ = -1;
  UnloadScene();
  // Set before the builder runs, so code woken by it already reads the new index.
  activeScene_ = buildIndex;
  if (sceneBuilder_) sceneBuilder_(*this, buildIndex);
  sceneLoaded.Invoke(buildIndex);
}

// ---------------------------------------------------------------- timed calls

std::uint64_t World::CallAfter(Component* owner, float delay, float period,
                               std::function<void()> call, bool realTime) {
  const double now = realTime ? clock_.UnscaledTime() : clock_.Time();
  const std::uint64_t id = ++nextCallId_;
  // A negative delay counts as zero. A call added while RunTimedCalls is walking waits for the
  // next walk, even when it is already due.
  timedCalls_.push_back(
      {id, owner, now + std::max(0.0f, delay), period, realTime, false, std::move(call)});
  return id;
}

void World::CancelCall(std::uint64_t id) {
  for (TimedCall& call : timedCalls_) {
    // Only flagged, since the call may be the one now running; RunTimedCalls removes it later. An
    // unknown id changes nothing.
    if (call.id == id) call.cancelled = true;
  }
}

void World::CancelCalls(const Component* owner) {
  // Calls without an owner must not match here, or they would all be cancelled together.
  if (!owner) return;
  for (TimedCall& call : timedCalls_) {
    if (call.owner == owner) call.cancelled = true;
  }
}

void World::RunTimedCalls() {
  ++timedCallWalk_;
  const std::size_t count = timedCalls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A deque keeps this reference valid while calls add more.
    TimedCall& call = timedCalls_[i];
    for (int fired = 0; fired < kMaxCatchUpCalls && !call.cancelled; ++fired) {
      const double now = call.realTime ? clock_.UnscaledTime() : clock_.Time();
      if (now < call.due) break;
      if (call.period <= 0) {
        call.cancelled = true;  // done before it runs, so it cannot run twice
      } else {
        // Counted from the due time, not from now, so the rhythm does not drift. With period 0.5,
        // due 1.0 and now 2.2, it fires for 1.0, 1.5 and 2.0 and is next due at 2.5. What exceeds
        // the catch-up limit stays due for the next walk.
        call.due += call.period;
      }
      call.call();
    }
  }
  --timedCallWalk_;
  // Entries are removed only when no walk is left running, as removal would shift the indices and
  // break held references.
  if (timedCallWalk_ == 0) {
    while (!timedCalls_.empty() && timedCalls_.front().cancelled) timedCalls_.pop_front();
    // Cancelled entries behind a waiting one are not reached from the front, so a longer list gets
    // a full sweep.
    if (timedCalls_.size() > 64)
      std::erase_if(timedCalls_, [](const TimedCall& c) { return c.cancelled; });
  }
}

// ---------------------------------------------------------------- frame loop

void World::SetPaused(bool paused) {
  // Setting the same state again sends no second notification.
  if (paused_ == paused) return;
  paused_ = paused;
  for (const auto& object : objects_) {
    if (!object->activeInHierarchy_) continue;
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
      if (object->components_[i]->live_) object->components_[i]->OnApplicationPause(paused);
    }
  }
}

void World::Step(float realDelta) {
  // While paused neither clock moves, and a requested scene load waits too.
  if (paused_) return;
  inStep_ = true;
  // With a maximum of 0.1, a two-second stall counts as 0.1. The unscaled time adds this clamped
  // value as well, so it can fall behind the wall clock.
  const float unscaled = std::clamp(realDelta, 0.0f, clock_.maximumDeltaTime_);
  clock_.unscaledDeltaTime_ = unscaled;
  clock_.deltaTime_ = unscaled * clock_.timeScale_;
  clock_.unscaledTime_ += unscaled;
  clock_.time_ += clock_.deltaTime_;
  ++clock_.frameCount_;

  for (std::size_t i = 0; i < services_.size(); ++i) services_[i].service->OnFrameBegin(*this);
  RunPendingStarts();

  clock_.fixedAccumulator_ += clock_.deltaTime_;
  int steps = 0;
  // With a fixed step of 0.02 and 0.05 accumulated, two steps run and about 0.01 carries over to
  // the next frame.
  while (clock_.fixedAccumulator_ >= clock_.fixedDeltaTime_) {
    if (steps == clock_.maxFixedStepsPerFrame_) {
      clock_.fixedAccumulator_ = 0;  // drop the backlog rather than spiral
      break;
    }
    ++steps;
    clock_.fixedAccumulator_ -= clock_.fixedDeltaTime_;
    clock_.fixedTime_ += clock_.fixedDeltaTime_;
    clock_.fixedUnscaledTime_ = clock_.unscaledTime_;
    clock_.inFixedStep_ = true;
    RunPhase(kFixedUpdate);
    for (std::size_t i = 0; i < services_.size(); ++i)
      services_[i].service->OnFixedStep(*this, clock_.fixedDeltaTime_);
    routines_.ResumeFixedStep();
    clock_.inFixedStep_ = false;
  }

  // Objects created during the fixed steps get their Start here, ahead of the Update below.
  RunPendingStarts();
  RunPhase(kUpdate);
  routines_.ResumeFrame();
  RunTimedCalls();
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i].service->OnAfterUpdate(*this);
  RunPhase(kLateUpdate);

  FlushDestroyed();
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i].service->OnEndOfFrame(*this);
  // Comes after the flush and before OnRender, so the services already render the new scene in
  // this frame.
  if (pendingScene_ >= 0) LoadSceneNow(pendingScene_);
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i].service->OnRender(*this);
  inStep_ = false;
}

}  // namespace ql
