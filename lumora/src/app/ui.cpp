#include "app/ui.hpp"

#include <imgui_internal.h>

#include <string>

#include "app/fonts.hpp"

namespace lumora::app::ui {
namespace {

ItemLog* item_log = nullptr;

// Logged under the visible part of the text; a widget without one (a "##id" field) under its id.
void log_item(std::string_view text) {
  if (item_log == nullptr) return;
  if (text.starts_with("##")) text.remove_prefix(2);
  const bool disabled =
      (ImGui::GetCurrentContext()->LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
  (*item_log)[std::string(text.substr(0, text.find("##")))] = {ImGui::GetItemRectMin(),
                                                               ImGui::GetItemRectMax(), disabled};
}

const char* begin(std::string_view text) { return text.data(); }
const char* end(std::string_view text) { return text.data() + text.size(); }

// Widgets with a label need a terminated string.
std::string terminated(std::string_view text) {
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

void strong_label(std::string_view text) {
  note_text(text);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::TextUnformatted(begin(text), end(text));
  log_item(text);
  ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 1.0f, at.y), ImGui::GetColorU32(ImGuiCol_Text),
                                      begin(text), end(text));
}

void heading(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));
  strong_label(text);
  ImGui::PopStyleColor();
}

void small_text(std::string_view text) {
  note_text(text);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(begin(text), end(text));
  log_item(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void vertical_space(float points) { ImGui::Dummy(ImVec2(0.0f, points)); }

bool radio_button(std::string_view text, bool selected) {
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

bool drag_row(std::string_view row_label, const char* id, double& value, double speed, double min,
              double max, const char* format) {
  label(row_label);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1.0f);
  const bool changed =
      ImGui::DragScalar(id, ImGuiDataType_Double, &value, static_cast<float>(speed), &min, &max,
                        format, ImGuiSliderFlags_AlwaysClamp);
  log_item(id);
  return changed;
}

}  // namespace lumora::app::ui
