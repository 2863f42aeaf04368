// FontLibrary: the interface's font atlas (ImGui's, built on the CPU with stb_truetype).
// It holds one metrics face at a fixed size, used for every text layout so that layout does
// not depend on the window size, and faces baked at the pixel sizes drawn in the current
// frame (rounded up to a small set of sizes), so text is sampled near 1:1 and stays crisp at
// every window size. The glyph set grows on demand: a text with characters not yet in the
// atlas triggers a rebuild, so any Latin or Chinese text that the font has is drawable.
//
// The font is WenQuanYi Micro Hei (fonts-wqy-microhei) when installed; otherwise DejaVu Sans
// and finally ImGui's built-in face, with a warning (no Chinese glyphs then).
// Cost: a rebuild rasterises every glyph at every baked size (a few milliseconds for the
// game's texts); it happens when new characters or sizes first appear.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

class FontLibrary {
 public:
  static constexpr float kMetricsSize = 64;

  // fontPath empty: the first installed of the default fonts.
  explicit FontLibrary(std::string fontPath = {});
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Makes sure these characters are in the atlas (rebuilds now if some are new).
  void Require(std::u32string_view codepoints);
  // The face used for layout, at kMetricsSize pixels.
  const ImFont& Metrics();
  // Notes that text is drawn at this pixel size this frame.
  void NoteDrawSize(float pixels);
  // Rebuilds the atlas when the noted sizes are not all baked; then clears the notes.
  void PrepareFrame();
  // The baked face closest above the pixel size (or the largest).
  const ImFont& FaceFor(float pixels);
  ImFontAtlas& Atlas() { return atlas_; }
  // Bumped on every rebuild: the GL side re-uploads the texture then.
  unsigned Version() const { return version_; }
  const std::string& FontPath() const { return fontPath_; }
  bool HasChineseGlyphs() const { return hasCjk_; }
  bool Contains(char32_t codepoint) const { return codepoints_.count(codepoint) != 0; }

  static float BucketFor(float pixels);

 private:
  void Rebuild();

  ImFontAtlas atlas_;
  std::vector<unsigned char> fontData_;
  std::string fontPath_;
  bool hasCjk_ = false;
  std::set<char32_t> codepoints_;
  std::vector<ImWchar> ranges_;
  std::set<float> baked_;
  std::set<float> noted_;
  std::vector<std::pair<float, ImFont*>> faces_;
  ImFont* metrics_ = nullptr;
  bool dirty_ = true;
  unsigned version_ = 0;
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace ql
