// UiSystem: the interface service. Lays out every overlay canvas, hit-tests screen points,
// routes pointer, wheel and keyboard input to the widgets and builds the ImGui draw lists
// that the GL overlay renderer draws after the 3D pass.
//
// Screen space: pixels of the drawable area, origin at the bottom-left corner, y up (world
// positions under a root canvas are in it). FromWindow turns SDL window coordinates (top-left
// origin, y down, window points) into it.
//
// Guarantees: input is queued and handled at the start of the next frame (in order, inside
// the frame loop, so listeners may do anything a component may); hit tests and the
// over-interface query are immediate and see the current layout. Everything but the GL
// renderer runs headless.
// Does not: draw anything itself, or own the window.
// Cost: one walk of the interface hierarchies per layout, hit test and draw (each a few
// microseconds per hundred elements); text is laid out again only when it changes.
#pragma once

#include <imgui.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/font_library.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_text_field.h"

union SDL_Event;

namespace ql {

class UiCanvas;
struct Sprite;

class UiSystem : public WorldService {
 public:
  explicit UiSystem(World& world, std::string fontPath = {});
  ~UiSystem() override;

  // ---- screen ----
  void SetScreenSize(int pixelWidth, int pixelHeight, float pixelsPerPoint = 1);
  Vec2 ScreenSize() const { return screen_; }
  // SDL window coordinates (points, top-left origin) to screen pixels (bottom-left origin).
  Vec2 FromWindow(Vec2 windowPoint) const;

  // ---- input (queued; handled at the start of the next frame or by DispatchEvents) ----
  void PointerDown(std::int64_t pointerId, Vec2 screenPoint);
  void PointerMove(std::int64_t pointerId, Vec2 screenPoint);
  void PointerUp(std::int64_t pointerId, Vec2 screenPoint);
  void Wheel(Vec2 screenPoint, float notches);
  void TextInput(std::string_view utf8);
  void Key(UiKey key);
  // Feeds one SDL event (mouse button 0, motion, wheel, fingers, text input, editing keys).
  // Returns true when the interface takes it for itself (a key while a field is focused).
  bool HandleSdlEvent(const SDL_Event& event);
  void DispatchEvents();
  // Called with true when a text field takes the keyboard and false when it lets go (the
  // windowed driver starts and stops SDL text input with it).
  std::function<void(bool)> textInputHook;

  // ---- queries ----
  // The topmost interface element under a screen point that the pointer hits, or null.
  SceneObject* ElementAt(Vec2 screenPoint);
  // Whether a finger at this point is over the interface (an element is hit or an open
  // dropdown list covers the screen).
  bool IsOverInterface(Vec2 screenPoint);
  UiTextField* FocusedField() const { return focused_.Get(); }

  // ---- frame ----
  void Layout();
  // Draw lists of every visible canvas in drawing order, then the open dropdown list.
  // Valid until the next call. Texture ids: null is the font atlas, others are sprite
  // textures (see TexturePath).
  const ImDrawData& BuildDrawData();
  FontLibrary& Fonts() { return *fonts_; }
  // Where sprite pictures are read from.
  void SetDataDirectory(std::filesystem::path directory) { dataDirectory_ = std::move(directory); }
  const std::filesystem::path& DataDirectory() const { return dataDirectory_; }
  // The picture of a sprite texture id (1-based), empty for unknown ids.
  std::filesystem::path TexturePath(ImTextureID id) const;
  // Resolves a sprite's texture and UVs (reads the picture's header once).
  void ResolveSprite(Sprite& sprite);

  void OnFrameBegin(World&) override;
  void OnSceneUnloading(World&) override;

  // For widgets.
  void SetFocus(UiTextField* field);
  void OpenDropdown(UiDropdown* dropdown);
  UiDropdown* OpenDropdownList() const { return dropdown_.Get(); }
  World& GetWorld() const { return world_; }
  // The canvas registry: canvases add themselves when enabled and leave when disabled, so
  // no frame scans the world for them.
  void AddCanvas(UiCanvas& canvas);
  void RemoveCanvas(UiCanvas& canvas);
  // While Layout walks a hierarchy: the local rectangle ({min, max}, pivot at the origin) of
  // the object whose children are being laid out, after its own components' layout, so that
  // a child finds its anchors without walking up to the canvas. Null for any other object.
  const std::array<Vec2, 2>* LayoutRectOf(const SceneObject& object) const {
    return &object == layoutParent_ ? &layoutParentRect_ : nullptr;
  }

 private:
  friend struct UiLayoutWalk;
  struct Press {
    Ref<UiComponent> target;
    Ref<UiComponent> dragTarget;
    Vec2 pressPosition{0};
    Vec2 lastPosition{0};
    bool dragging = false;
  };
  struct Event {
    enum Kind { Down, Move, Up, WheelEvent, Text, KeyEvent } kind;
    std::int64_t pointer = 0;
    Vec2 position{0};
    float amount = 0;
    std::string text;
    UiKey key = UiKey::Enter;
  };
  struct Hit {
    SceneObject* object = nullptr;
    bool overDropdownList = false;
    int dropdownItem = -1;
  };

  // Live root canvases in drawing order (sortingOrder, then enabling order).
  const std::vector<UiCanvas*>& RootCanvases();
  Hit HitTest(Vec2 screenPoint);
  void HandleDown(const Event& e);
  void HandleMove(const Event& e);
  void HandleUp(const Event& e);
  void HandleWheel(const Event& e);
  UiComponent* PressTargetFor(SceneObject* hit) const;
  int DropdownItemAt(Vec2 screenPoint, UiDropdown& dropdown) const;

  World& world_;
  std::unique_ptr<FontLibrary> fonts_;
  Vec2 screen_{1080, 1920};
  float pixelsPerPoint_ = 1;
  std::vector<Event> queue_;
  std::map<std::int64_t, Press> presses_;
  Ref<UiTextField> focused_;
  Ref<UiDropdown> dropdown_;
  std::vector<std::unique_ptr<ImDrawList>> lists_;
  std::vector<ImDrawList*> listPointers_;
  std::unique_ptr<ImDrawListSharedData> sharedData_;
  ImDrawData drawData_;
  std::filesystem::path dataDirectory_;
  std::vector<std::filesystem::path> textures_;
  std::map<std::string, int> textureIds_;
  std::vector<Ref<UiCanvas>> canvases_;
  std::vector<UiCanvas*> roots_;
  std::vector<UiCanvas*> drawCanvases_;
  int rootsWalks_ = 0;
  const SceneObject* layoutParent_ = nullptr;
  std::array<Vec2, 2> layoutParentRect_{};
  bool mouseDown_ = false;
  Vec2 lastMouse_{0};
};

// Registers every interface component and the Sprite asset by name.
void RegisterUiTypes();

}  // namespace ql
