#include "app/fonts.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <fstream>
#include <iterator>
#include <sstream>

static_assert(sizeof(ImWchar) == sizeof(unsigned short), "FontBook keeps 16-bit ranges");

namespace lumora::app {
namespace {

// ImGui's own font covers 0x20..0xFF; everything above comes from the merged fonts.
constexpr unsigned latin1_last = 0xFF;

bool read_whole_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  bytes = std::move(buffer).str();
  return !bytes.empty();
}

FontBook* installed_book() { return static_cast<FontBook*>(ImGui::GetIO().UserData); }

}  // namespace

std::vector<FontFile> cjk_font_candidates() {
  return {
      {"C://Windows//Fonts//msyh.ttc", 0},
      {"C://Windows//Fonts//msyh.ttf", 0},
      {"C://Windows//Fonts//simhei.ttf", 0},
      {"C://Windows//Fonts//Deng.ttf", 0},
      {"C://Windows//Fonts//simsun.ttc", 0},
      {"C://Windows//Fonts//simkai.ttf", 0},
      // Debian fonts-noto-cjk: face 2 of the collection is the Simplified Chinese one.
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
      {"/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc", 2},
      {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2},
      // fonts-wqy-microhei, fonts-wqy-zenhei, fonts-arphic-ukai, fonts-droid-fallback.
      {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
      {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
      {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 0},
      {"/usr/share/fonts/truetype/arphic/ukai.ttc", 0},
      // macOS.
      {"/System/Library/Fonts/PingFang.ttc", 0},
      {"/System/Library/Fonts/STHeiti Light.ttc", 0},
      {"/System/Library/Fonts/Hiragino Sans GB.ttc", 0},
      {"/Library/Fonts/Arial Unicode.ttf", 0},
  };
}

std::vector<FontFile> symbol_font_candidates() {
  return {
      {"C://Windows//Fonts//seguisym.ttf", 0},
      {"C://Windows//Fonts//segoeui.ttf", 0},
      // Debian fonts-dejavu-core.
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
      {"/usr/share/fonts/dejavu/DejaVuSans.ttf", 0},
      {"/System/Library/Fonts/Apple Symbols.ttf", 0},
      {"/Library/Fonts/Arial Unicode.ttf", 0},
  };
}

FontBook FontBook::load(const std::vector<FontFile>& cjk, const std::vector<FontFile>& symbols) {
  FontBook book;
  for (const FontFile& file : cjk) {
    if (read_whole_file(file.path, book.cjk_bytes_)) {
      book.cjk_path_ = file.path;
      book.cjk_face_ = file.face;
      break;
    }
  }
  for (const FontFile& file : symbols) {
    if (read_whole_file(file.path, book.symbol_bytes_)) {
      book.symbol_face_ = file.face;
      break;
    }
  }
  return book;
}

void FontBook::note(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned c = 0;
    const int used = ImTextCharFromUtf8(&c, p, end);
    if (used <= 0) break;
    p += used;
    if (c > latin1_last && c <= IM_UNICODE_CODEPOINT_MAX && wanted_.insert(c).second) {
      dirty_ = true;
    }
  }
}

void FontBook::build(ImFontAtlas& atlas) {
  atlas.Clear();
  heading_ = nullptr;

  // Latin-1 always, then the noted characters; consecutive code points collapse into one range.
  ranges_.assign({0x20, static_cast<ImWchar>(latin1_last)});
  for (const unsigned c : wanted_) {
    if (ranges_.back() + 1u == c) {
      ranges_.back() = static_cast<ImWchar>(c);
    } else {
      ranges_.push_back(static_cast<ImWchar>(c));
      ranges_.push_back(static_cast<ImWchar>(c));
    }
  }
  ranges_.push_back(0);

  // The atlas borrows the bytes (FontDataOwnedByAtlas off): the book outlives every rebuild.
  auto add = [&](float size_px, const char* name) {
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    cfg.FontNo = cjk_face_;
    // Horizontal oversampling keeps Latin glyph spacing even; snapping keeps stems on pixels.
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    ImFormatString(cfg.Name, IM_ARRAYSIZE(cfg.Name), "%s", name);
    ImFont* font =
        atlas.AddFontFromMemoryTTF(cjk_bytes_.data(), static_cast<int>(cjk_bytes_.size()),
                                   size_px * scale_, &cfg, ranges_.data());
    if (!symbol_bytes_.empty()) {
      ImFontConfig merge = cfg;
      merge.MergeMode = true;
      merge.FontNo = symbol_face_;
      atlas.AddFontFromMemoryTTF(symbol_bytes_.data(), static_cast<int>(symbol_bytes_.size()),
                                 size_px * scale_, &merge, ranges_.data());
    }
    return font;
  };
  add(font_size_px, "body");
  heading_ = add(heading_size_px, "heading");
  atlas.Build();
  dirty_ = false;
}

void install_cjk_fonts(ImGuiIO& io, FontBook& book) {
  if (!book.has_cjk()) return;
  io.UserData = &book;
  book.build(*io.Fonts);
}

void note_text(std::string_view text) {
  if (FontBook* book = installed_book()) book->note(text);
}

ImFont* heading_font() {
  const FontBook* book = installed_book();
  return book != nullptr ? book->heading() : nullptr;
}

}  // namespace lumora::app
