#pragma once
// The widgets the panels draw with: thin wrappers over Dear ImGui that note every text in the
// font book (fonts.hpp) and give the window's few text styles one definition each.

#include <imgui.h>

#include <map>
#include <string>
#include <string_view>

namespace lumora::app::ui {

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Colours with one meaning across the window.
inline constexpr Rgb blue_channel{24, 95, 165};
inline constexpr Rgb green_channel{59, 109, 17};
inline constexpr Rgb red_channel{163, 45, 45};
inline constexpr Rgb pass_green{20, 120, 40};
inline constexpr Rgb fail_red{160, 30, 30};
inline constexpr Rgb warning_amber{150, 100, 0};
inline constexpr Rgb computing_amber{180, 120, 0};
inline constexpr Rgb quad_purple{120, 60, 190};
// Secondary text: notes and units, dark enough to read at the interface size.
inline constexpr Rgb secondary_grey{75, 75, 75};

// Where each text and widget of the last frames was drawn, keyed by its text, and whether it was
// disabled. Off unless a log is set; the tests use it to find what to click and what is shown.
struct LoggedItem {
  ImVec2 min, max;
  bool disabled = false;
};
using ItemLog = std::map<std::string, LoggedItem, std::less<>>;
void set_item_log(ItemLog* log);

ImU32 colour(Rgb rgb, unsigned char alpha = 255);
ImVec4 colour_vec(Rgb rgb);

// Text that wraps at the edge of the panel.
void label(std::string_view text);
void coloured_label(std::string_view text, Rgb rgb);
// Text on one line, for table cells (whose width follows their content).
void cell_label(std::string_view text);
void coloured_cell_label(std::string_view text, Rgb rgb);
// A section title, in the larger heading font.
void heading(std::string_view text);
// Secondary text, wrapped, in a dark grey.
void small_text(std::string_view text);
// A tooltip by the pointer (logged under its text).
void tooltip(std::string_view text);
// A turning arc one text line high, for work in progress (drawn while frames follow each other).
void spinner();
void vertical_space(float points);

// The widgets report a click or a change of value by the user in this frame.
bool radio_button(std::string_view text, bool selected);
bool button(std::string_view text);
bool small_button(std::string_view text);
bool checkbox(std::string_view text, bool& value);
bool begin_menu(std::string_view text);
bool menu_item(std::string_view text, const char* shortcut = nullptr, bool enabled = true);
bool collapsing_header(std::string_view text, bool open_by_default);
// A tab of the current tab bar, made the selected one when `select`; true while it is shown.
bool begin_tab_item(std::string_view text, bool select = false);
// A drop-down list showing `preview`, and one of its entries.
bool begin_combo(const char* id, std::string_view preview);
bool selectable(std::string_view text, bool selected);
// A row: the label, then a number field on `value` with step buttons (`step` a click). Typed text
// applies as it is typed; Enter, leaving the field or a step button confirms it, and a confirmed
// value outside [min, max] is held to the nearer end. True once a value has been confirmed;
// `held` then tells whether it had to be held. `trailing_width` points are left free at the
// right end for a widget on the same line.
struct NumberEdit {
  bool confirmed = false;
  bool held = false;
};
NumberEdit number_row(std::string_view row_label, const char* id, double& value, double step,
                      double min, double max, const char* format, float trailing_width = 0.0f);

}  // namespace lumora::app::ui
