// MoveUpAndFade: a label that flies and fades each time it is shown (a "+1", a kill text):
// it starts at targetInitPoint fully opaque, moves to moveTo and fades to fadeTo; when the
// longer of the two ends, the target is hidden and (by default) destroyed. Shown again before
// the end (a quick second kill), it starts over: the run it cuts short never ends it.
#pragma once

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rich_text_label.h"

namespace ql {

class MoveUpAndFade : public Component {
 public:
  Ref<SceneObject> target;  // defaults to its own object
  Vec2 targetInitPoint{0};
  Vec2 moveTo{0, 100};
  float moveTime = 1;
  float fadeTo = 0;
  float fadeTime = 1;
  bool disableOnDone = true;
  bool destroyOnDone = true;
  Ref<RichTextLabel> label;

  void Awake() override {
    label = Get<RichTextLabel>();
    if (!target) target = &Object();
  }
  void OnEnable() override { doWork(); }

  void doWork() {
    RichTextLabel* text = label.Get();
    SceneObject* moved = target.Get();
    TweenSystem* tweens = GetWorld().Service<TweenSystem>();
    if (!text || !moved || !tweens) return;
    fade_.Kill();
    move_.Kill();
    text->SetAlpha(1);
    Transform& t = moved->GetTransform();
    t.SetLocalPosition(Vec3(targetInitPoint, 0));
    fade_ = tweens->Fade(*text, fadeTo, fadeTime);
    move_ = tweens->MoveLocal(t, Vec3(moveTo, 0), moveTime);
    Tween& last = fadeTime > moveTime ? fade_ : move_;
    last.SetOwner(*this).OnComplete([this] { OnDone(); });
  }

  static void DeclareFields(FieldList<MoveUpAndFade>& f) {
    f.Add("target", &MoveUpAndFade::target)
        .Add("targetInitPoint", &MoveUpAndFade::targetInitPoint)
        .Add("moveTo", &MoveUpAndFade::moveTo)
        .Add("moveTime", &MoveUpAndFade::moveTime)
        .Add("fadeTo", &MoveUpAndFade::fadeTo)
        .Add("fadeTime", &MoveUpAndFade::fadeTime)
        .Add("disableOnDone", &MoveUpAndFade::disableOnDone)
        .Add("destroyOnDone", &MoveUpAndFade::destroyOnDone);
  }

 private:
  Tween fade_;
  Tween move_;

  void OnDone() {
    SceneObject* done = target.Get();
    if (!done) return;
    if (disableOnDone) done->SetActive(false);
    if (destroyOnDone) GetWorld().Destroy(*done);
  }
};

}  // namespace ql
