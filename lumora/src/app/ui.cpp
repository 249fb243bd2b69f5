/*
 * Wraps Dear ImGui calls so that each text is noted for the font book before it is drawn and, when
 * a log is set, recorded with its rectangle afterwards. Plain texts go to ImGui as a pair of
 * pointers, while captions pass through terminated, which notes and copies them. log_item reads
 * ImGui's last item, so it has to follow the widget it records before another item is submitted.
 * Style, font and wrap changes are undone within the function that made them.
 */
#include "app/ui.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/fonts.hpp"

namespace lumora::app::ui {
namespace {

// Not owned: the log must stay alive until set_item_log is given another one or null, which turns
// logging off.
ItemLog* item_log = nullptr;

// Logged under the visible part of the text; a widget without one (a "##id" field) under its id.
void log_item(std::string_view text) {
  if (item_log == nullptr) return;
  // Without this step the search for "##" below would match at once and leave an empty key.
  // "##current" is logged as "current", and "A##b" as "A"; items with the same key overwrite each
  // other, so the last one drawn stays.
  if (text.starts_with("##")) text.remove_prefix(2);
  const bool disabled =
      (ImGui::GetCurrentContext()->LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
  (*item_log)[std::string(text.substr(0, text.find("##")))] = {ImGui::GetItemRectMin(),
                                                               ImGui::GetItemRectMax(), disabled};
}

// A string_view need not end in a zero byte, so the end is passed to ImGui explicitly.
const char* begin(std::string_view text) { return text.data(); }
const char* end(std::string_view text) { return text.data() + text.size(); }

// Widgets with a label need a terminated string.
std::string terminated(std::string_view text) {
  // The returned copy lives until the end of the caller's full expression, long enough for the
  // c_str() handed to ImGui there.
  note_text(text);
  return std::string(text);
}

}  // namespace

void set_item_log(ItemLog* log) { item_log = log; }

ImU32 colour(Rgb rgb, unsigned char alpha) { return IM_COL32(rgb.r, rgb.g, rgb.b, alpha); }

ImVec4 colour_vec(Rgb rgb) { return ImGui::ColorConvertU32ToFloat4(colour(rgb)); }

void label(std::string_view text) {
  note_text(text);
  // Long texts (warnings, error messages, paths) wrap at the edge of the panel or table column.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(begin(text), end(text));
  ImGui::PopTextWrapPos();
  log_item(text);
}

void coloured_label(std::string_view text, Rgb rgb) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour(rgb));
  label(text);
  ImGui::PopStyleColor();
}

void cell_label(std::string_view text) {
  note_text(text);
  ImGui::TextUnformatted(begin(text), end(text));
  log_item(text);
}

void coloured_cell_label(std::string_view text, Rgb rgb) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour(rgb));
  cell_label(text);
  ImGui::PopStyleColor();
}

void heading(std::string_view text) {
  note_text(text);
  // With no heading font the current one stays in use, and the pop below is skipped to match.
  ImFont* font = heading_font();
  if (font != nullptr) ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));
  // Lowers the title to the text height of framed widgets, so a checkbox or button placed on the
  // same line stands level with it.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(begin(text), end(text));
  ImGui::PopStyleColor();
  if (font != nullptr) ImGui::PopFont();
  log_item(text);
}

void small_text(std::string_view text) {
  note_text(text);
  ImGui::PushStyleColor(ImGuiCol_Text, colour(secondary_grey));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(begin(text), end(text));
  log_item(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void tooltip(std::string_view text) {
  note_text(text);
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(begin(text), end(text));
  // Logged before EndTooltip, while the text is still the last item.
  log_item(text);
  ImGui::EndTooltip();
}

void spinner() {
  const float size = ImGui::GetTextLineHeight();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Reserves the square in the layout; the arc is painted over it by the draw list, which does not
  // move the cursor.
  ImGui::Dummy(ImVec2(size, size));
  const ImVec2 centre(at.x + size * 0.5f, at.y + size * 0.5f);
  // The angle grows by 6 radians a second, a little under one turn, and the arc spans 4.2 radians,
  // about 240°.
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.PathArcTo(centre, size * 0.35f, start, start + 4.2f, 16);
  draw.PathStroke(colour(computing_amber), ImDrawFlags_None, 2.5f);
}

void vertical_space(float points) { ImGui::Dummy(ImVec2(0.0f, points)); }

bool radio_button(std::string_view text, bool selected) {
  // ImGui does not change the selection here; the caller acts on the returned click.
  const bool clicked = ImGui::RadioButton(terminated(text).c_str(), selected);
  log_item(text);
  return clicked;
}

bool button(std::string_view text) {
  const bool clicked = ImGui::Button(terminated(text).c_str());
  log_item(text);
  return clicked;
}

bool small_button(std::string_view text) {
  const bool clicked = ImGui::SmallButton(terminated(text).c_str());
  log_item(text);
  return clicked;
}

bool checkbox(std::string_view text, bool& value) {
  const bool clicked = ImGui::Checkbox(terminated(text).c_str(), &value);
  log_item(text);
  return clicked;
}

bool begin_menu(std::string_view text) {
  // As with ImGui itself, the matching end call is due only when this returns true; the same holds
  // for begin_tab_item and begin_combo.
  const bool open = ImGui::BeginMenu(terminated(text).c_str());
  log_item(text);
  return open;
}

bool menu_item(std::string_view text, const char* shortcut, bool enabled) {
  const bool clicked = ImGui::MenuItem(terminated(text).c_str(), shortcut, false, enabled);
  log_item(text);
  return clicked;
}

bool collapsing_header(std::string_view text, bool open_by_default) {
  const bool open = ImGui::CollapsingHeader(terminated(text).c_str(),
                                            open_by_default ? ImGuiTreeNodeFlags_DefaultOpen : 0);
  log_item(text);
  return open;
}

bool begin_tab_item(std::string_view text, bool select) {
  // The null pointer means a tab without a close button.
  const bool open = ImGui::BeginTabItem(terminated(text).c_str(), nullptr,
                                        select ? ImGuiTabItemFlags_SetSelected : 0);
  log_item(text);
  return open;
}

bool begin_combo(const char* id, std::string_view preview) {
  const bool open = ImGui::BeginCombo(id, terminated(preview).c_str());
  log_item(id);
  return open;
}

bool selectable(std::string_view text, bool selected) {
  const bool clicked = ImGui::Selectable(terminated(text).c_str(), selected);
  log_item(text);
  return clicked;
}

NumberEdit number_row(std::string_view row_label, const char* id, double& value, double step,
                      double min, double max, const char* format, float trailing_width) {
  ImGui::AlignTextToFramePadding();
  label(row_label);
  // A fixed offset in font sizes lines up the fields of successive rows and grows with the font.
  ImGui::SameLine(ImGui::GetFontSize() * 5.5f);
  // A negative width is measured back from the right edge: 40 trailing points and a spacing of 8
  // give -48, so the field ends 48 points before it.
  ImGui::SetNextItemWidth(
      trailing_width > 0.0f ? -(trailing_width + ImGui::GetStyle().ItemSpacing.x) : -1.0f);
  // Writes to value during typing, so it can be outside the range until the edit is confirmed. The
  // larger step applies while Ctrl is held.
  ImGui::InputDouble(id, &value, step, step * 10.0, format);
  // The field and its buttons form one group: it is deactivated after an edit when Enter or a
  // click elsewhere ends the typing, or when a step button is released.
  NumberEdit edit;
  edit.confirmed = ImGui::IsItemDeactivatedAfterEdit();
  log_item(id);
  if (edit.confirmed) {
    // NaN would pass through clamp unchanged, so it becomes min. In a range of 1 to 5000, 6000
    // becomes 5000 with held set; NaN sets held too, as it compares unequal to everything.
    const double held = std::isnan(value) ? min : std::clamp(value, min, max);
    edit.held = held != value;
    value = held;
  }
  return edit;
}

}  // namespace lumora::app::ui
