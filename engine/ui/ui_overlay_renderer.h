// UiOverlayRenderer: draws the interface's draw lists with OpenGL 3.3 core over whatever the
// bound framebuffer holds (call it after the 3D pass). It uploads the font atlas again when
// the atlas was rebuilt and loads sprite pictures on first use (stb_image, from the
// interface's data folder). GL state it changes (blend, depth, cull, scissor, program,
// vertex array, texture, viewport) is put back afterwards.
// Needs a current GL context when constructed, used and destroyed.
// Cost: one buffer upload per canvas and one draw call per texture or clip change.
#pragma once

#include <map>
#include <memory>

namespace ql {

class UiSystem;

class UiOverlayRenderer {
 public:
  UiOverlayRenderer();
  ~UiOverlayRenderer();
  UiOverlayRenderer(const UiOverlayRenderer&) = delete;
  UiOverlayRenderer& operator=(const UiOverlayRenderer&) = delete;

  // Builds the interface's draw lists and draws them at the interface's screen size.
  void Render(UiSystem& ui);

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
};

}  // namespace ql
