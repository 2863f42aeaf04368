/*
 * Keeps one ImGui atlas in step with two sets: the characters that texts need and the pixel sizes
 * they are drawn at. Require and PrepareFrame raise dirty_ when a set changes, and Metrics,
 * FaceFor and PrepareFrame rebuild the whole atlas once it is raised. In a frame, Require and
 * NoteDrawSize should come before PrepareFrame, and FaceFor after it, so that the sizes are baked
 * when faces are picked. A rebuild destroys the old faces, so a face reference must not be kept
 * across a later call that may rebuild.
 */
#include "engine/ui/font_library.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace ql {

namespace {
// Must stay ascending, since BucketFor returns the first entry that fits.
constexpr std::array<float, 14> kBuckets = {12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128};
// Sizes baked at once at most; more distinct sizes in one frame reuse the nearest ones.
constexpr std::size_t kMaxBaked = 8;

const char* const kDefaultFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// An empty file counts as a failure. When the file cannot be opened, out keeps its old content.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}
}  // namespace

// A bad sequence costs one replacement mark and one byte, so decoding picks up again at the next
// valid lead byte. The cut-off pair E4 B8 yields two marks.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length; 0 marks a stray continuation byte or an
    // impossible lead.
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0 with length 2, which is below the minimum 0x80, so it is rejected.
    if (!ok || cp < kMin[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

// Expects a valid code point, as surrogates and too large values are not checked. U+4E2D takes the
// three-byte branch and gives E4 B8 AD.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

FontLibrary::FontLibrary(std::string fontPath) {
  if (!fontPath.empty()) {
    if (ReadFile(fontPath, fontData_)) {
      fontPath_ = fontPath;
    } else {
      Log::Warning("interface font \"{}\" cannot be read; using a default font", fontPath);
    }
  }
  // Stops at once when the requested font was loaded, so the defaults serve only as a fallback.
  for (const char* path : kDefaultFonts) {
    if (!fontData_.empty()) break;
    if (ReadFile(path, fontData_)) fontPath_ = path;
  }
  hasCjk_ = fontPath_.find("wqy") != std::string::npos;
  if (fontData_.empty()) {
    Log::Warning("no interface font found (install fonts-wqy-microhei); using the built-in face without Chinese glyphs");
  } else if (!hasCjk_) {
    Log::Warning("interface font {} has no Chinese glyphs (install fonts-wqy-microhei)", fontPath_);
  }
  // Printable ASCII, Latin-1, general punctuation and the Chinese and full-width punctuation.
  for (char32_t c = 0x20; c < 0x7F; ++c) codepoints_.insert(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) codepoints_.insert(c);
  for (char32_t c = 0x2010; c <= 0x2027; ++c) codepoints_.insert(c);
  for (char32_t c = 0x3000; c <= 0x3011; ++c) codepoints_.insert(c);
  for (char32_t c = 0xFF01; c <= 0xFF1F; ++c) codepoints_.insert(c);
  codepoints_.insert(0xFFFD);
}

FontLibrary::~FontLibrary() = default;

// Rounds up so that glyphs are shrunk rather than enlarged: 30 gives 32. Above the last bucket
// there is nothing larger, so 200 gives 128.
float FontLibrary::BucketFor(float pixels) {
  for (float b : kBuckets) {
    if (b >= pixels) return b;
  }
  return kBuckets.back();
}

void FontLibrary::Require(std::u32string_view text) {
  for (char32_t c : text) {
    // The atlas holds 16-bit characters; others draw as the replacement mark.
    if (c < 0x20 || c > 0xFFFF) continue;
    // Only marks the atlas, so many new texts in a row share one rebuild.
    if (codepoints_.insert(c).second) dirty_ = true;
  }
}

const ImFont& FontLibrary::Metrics() {
  if (dirty_ || !metrics_) Rebuild();
  return *metrics_;
}

void FontLibrary::NoteDrawSize(float pixels) { noted_.insert(BucketFor(pixels)); }

void FontLibrary::PrepareFrame() {
  bool missing = false;
  for (float b : noted_) missing |= baked_.count(b) == 0;
  if (missing) {
    // Sizes from earlier frames are kept while there is room, which avoids a rebuild each time a
    // size comes back.
    std::set<float> next = baked_;
    next.insert(noted_.begin(), noted_.end());
    // With 6 sizes baked and 3 new ones the union is 9, over the limit, so only this frame's sizes
    // stay. If those alone are too many, the smallest go first, because small text can still be
    // drawn from a larger face.
    if (next.size() > kMaxBaked) next = noted_;
    while (next.size() > kMaxBaked) next.erase(next.begin());
    baked_ = std::move(next);
    dirty_ = true;
  }
  noted_.clear();
  if (dirty_ || !metrics_) Rebuild();
}

const ImFont& FontLibrary::FaceFor(float pixels) {
  if (dirty_ || !metrics_) Rebuild();
  const ImFont* best = nullptr;
  const ImFont* largest = metrics_;
  for (const auto& [size, face] : faces_) {
    if (size >= pixels && (!best || size < best->FontSize)) best = face;
    if (size > largest->FontSize) largest = face;
  }
  // Reached when no face is large enough, so the largest one is stretched.
  if (!best) best = pixels <= kMetricsSize ? metrics_ : largest;
  return *best;
}

// Everything is built anew from codepoints_ and baked_. faces_ is emptied along with the atlas
// because its pointers die with the atlas's fonts.
void FontLibrary::Rebuild() {
  atlas_.Clear();
  faces_.clear();
  ranges_.clear();
  // Consecutive code points collapse into ranges.
  for (auto it = codepoints_.begin(); it != codepoints_.end();) {
    // The characters 41, 42, 43 and 50 (hex) become the pairs 41-43 and 50-50.
    char32_t first = *it, last = *it;
    for (++it; it != codepoints_.end() && *it == last + 1; ++it) last = *it;
    ranges_.push_back(static_cast<ImWchar>(first));
    ranges_.push_back(static_cast<ImWchar>(last));
  }
  // ImGui reads the list up to this zero. It also keeps the pointer until Build, so ranges_ must
  // not change after the first addFace.
  ranges_.push_back(0);

  auto addFace = [&](float size) -> ImFont* {
    ImFontConfig config;
    config.SizePixels = size;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = false;
    if (fontData_.empty()) {
      config.GlyphRanges = ranges_.data();
      return atlas_.AddFontDefault(&config);
    }
    // Otherwise the atlas would free memory that belongs to the vector.
    config.FontDataOwnedByAtlas = false;  // the bytes live in fontData_ across rebuilds
    config.FontNo = 0;
    return atlas_.AddFontFromMemoryTTF(fontData_.data(), static_cast<int>(fontData_.size()), size, &config,
                                       ranges_.data());
  };
  metrics_ = addFace(kMetricsSize);
  for (float size : baked_) {
    // The metrics face already covers this size and joins faces_ below.
    if (size == kMetricsSize) continue;
    faces_.push_back({size, addFace(size)});
  }
  faces_.push_back({kMetricsSize, metrics_});
  if (!atlas_.Build()) Log::Error("the interface font atlas could not be built");
  // Cleared even after a failed build, so the failure is not repeated on every call.
  dirty_ = false;
  ++version_;
}

}  // namespace ql
