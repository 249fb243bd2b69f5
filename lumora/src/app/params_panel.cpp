/*
 * Draws the input controls with Dear ImGui and writes what the user does straight into app.design,
 * which the widgets read again on the next frame. The small setters and field helpers return
 * whether an edit counts as a change. Their callers gather these results in a local flag and date
 * the change once through app.pending_since. File loads and the restore of the built-in assets
 * date themselves, because a blocking file dialog makes the frame's own time stale. Loads also
 * share app.status_message, which params_panel draws last. design.current_ma and design.panel are
 * dereferenced unchecked, so both must hold a value before the panel is drawn.
 */
#include "app/params_panel.hpp"

#include <imgui.h>

#include "app/export.hpp"
#include "app/file_dialog.hpp"
#include "app/results_panel.hpp"
#include "app/ui.hpp"
#include "spectrum_batch/error.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_display/gamut_coverage.hpp"
#include "spectrum_files/instrument.hpp"
#include "spectrum_files/spectrum_file.hpp"
#include "spectrum_grid/model_limits.hpp"
#include "spectrum_lumora/assets.hpp"
#include "spectrum_text/format.hpp"
#include "spectrum_text/system_error.hpp"
#include "tool/files.hpp"

namespace lumora::app {

// The coordinates are rounded to two decimals, but the tolerance is printed in its shortest form.
// A box target of 0.2746, 0.2600 with tolerance 0.005 therefore reads "0.27, 0.26 ± 0.005", and a
// circle shows the same number after "Δu′v′ ≤".
std::string auto_mode_label(const spectrum_lumora::TargetWhitePoint& target) {
  const bool circle = target.space == spectrum_lumora::TargetSpace::uv;
  return "自动寻优（" + spectrum_text::fixed(target.x, 2) + ", " +
         spectrum_text::fixed(target.y, 2) + (circle ? "，Δu′v′ ≤ " : " ± ") +
         spectrum_text::shortest(target.tolerance) + "）";
}

// The field of an asset row is a pointer to a member of the overrides. The same row index thus
// gives both the name and the optional to test, and a held value means that a file replaced the
// built-in asset.
std::string asset_row_label(const LumoraApp& app, std::size_t row) {
  const bool replaced = (app.design.overrides.*asset_rows[row].field).has_value();
  return std::string(asset_rows[row].name) + (replaced ? "（已替换）" : "（内置）");
}

// Switches between automatic and manual shares without losing the weights: they are put in
// shares_aside on leaving manual mode and brought back on return. The result is true even when the
// mode already matched, so a caller can't use it to tell whether the mode differed.
bool select_mode(LumoraApp& app, bool manual) {
  auto& mode = app.design.mode;
  if (const auto* shares = std::get_if<spectrum_lumora::ManualMode>(&mode)) {
    if (manual) return true;
    // The weights must be copied out before the next assignment, which destroys the ManualMode
    // that shares points into.
    app.shares_aside = shares->ratio;
    mode = spectrum_lumora::AutoMode{};
  } else if (manual) {
    mode = spectrum_lumora::ManualMode{app.shares_aside};
  }
  return true;
}

// Puts back the coordinates of a default-constructed target and nothing else: the tolerance, the
// target space and the choice of backlight or panel white stay as the user set them.
bool reset_target(LumoraApp& app) {
  const spectrum_lumora::TargetWhitePoint standard;
  app.design.target.x = standard.x;
  app.design.target.y = standard.y;
  return true;
}

// In automatic mode there are no weights in the design, so nothing is written and shares_aside
// keeps its values. The result is true in either case.
bool reset_shares(LumoraApp& app) {
  if (auto* manual = std::get_if<spectrum_lumora::ManualMode>(&app.design.mode)) {
    manual->ratio = {1.0, 1.0, 1.0};
  }
  return true;
}

namespace {

// Sets the figures that the instrument wrote into the file's metadata beside those computed from
// the same spectrum. It gives nothing when the metadata holds no such figure or when the
// computation fails, so the caller needs no error path.
std::optional<InstrumentReading> instrument_reading(const std::string& path,
                                                    const spectrum_files::GridSpectrum& spectrum) {
  const auto theirs = spectrum_files::instrument_figures(spectrum.metadata);
  if (!theirs.any()) return std::nullopt;
  // The comparison is tied to this observer and does not follow design.observer. The table's title
  // names the same one, so the two must be changed together.
  constexpr auto observer = spectrum_colorimeter::Observer::cie1931_1nm;
  auto ours = spectrum_batch::emitter_figures(spectrum.values, false, observer);
  if (!ours) return std::nullopt;
  // The comparison reads *ours, so it has to be made before *ours is moved into the result below.
  auto comparison =
      spectrum_batch::compare_with_instrument(theirs, *ours, spectrum.values, observer);
  return InstrumentReading{path, std::move(*ours), std::move(comparison)};
}

}  // namespace

// Replaces one asset by the spectrum in a file. A failed read changes only the status message and
// returns early, so the previous override, the instrument reading and pending_since survive it.
void import_asset_file(LumoraApp& app, std::size_t row, const std::string& path,
                       Clock::time_point now) {
  // The red row is read as an emitter and every other row as a transmission, which decides how the
  // reader treats the values.
  const std::string name = asset_rows[row].name;
  // Any spectral file an engineer has: CSV/TSV/text, TM-27 XML, JSON or a workbook, on any grid.
  auto spectrum = spectrum_files::read_spectrum_file(
      path, asset_rows[row].field == &spectrum_lumora::AssetOverrides::red
                ? spectrum_files::SpectrumKind::emitter
                : spectrum_files::SpectrumKind::transmission);
  if (!spectrum) {
    const spectrum_files::FileError& error = spectrum.error();
    // A file that could not be read at all is reported with the system's error text. Any other
    // fault concerns the contents and gets the reader's own message.
    if (const auto* unreadable = std::get_if<spectrum_files::FileUnreadable>(&error.fault)) {
      app.status_message =
          "导入失败（" + name + "）：" + spectrum_text::system_error_text(unreadable->error);
      return;
    }
    app.status_message =
        "导入失败（" + name + "）：你的文件未被接受：" + spectrum_files::message(error);
    return;
  }
  app.design.overrides.*asset_rows[row].field =
      std::vector<double>(spectrum->values.begin(), spectrum->values.end());
  // This assignment also clears: a red file without usable instrument figures yields nullopt, so
  // the table of the previous red file disappears. Imports into other rows leave the reading
  // alone.
  if (asset_rows[row].field == &spectrum_lumora::AssetOverrides::red) {
    app.instrument_reading = instrument_reading(path, *spectrum);
  }
  // The reader's notes are appended to the success message, so two notes give
  // "已替换…：path；note；note".
  std::string status = "已替换" + name + "：" + path;
  // What the reader did on the way (a filter's ends held, percent to fraction) is said.
  for (const auto& note : spectrum->warnings) status += "；" + spectrum_files::message(note);
  app.status_message = std::move(status);
  app.pending_since = now;
}

namespace {

// The channel's source in the design, which then has "channels".
spectrum_lumora::EmitterSource& channel_source(LumoraApp& app, spectrum_lumora::Channel channel) {
  // Calling this creates the channels entry, so it is meant for writing. Code that only displays a
  // source must not use it, or drawing would alter the design. The returned reference lasts until
  // design.channels is reset.
  if (!app.design.channels) app.design.channels.emplace();
  return channel == spectrum_lumora::Channel::green ? app.design.channels->green
                                                    : app.design.channels->blue;
}

}  // namespace

// Gives one LED channel a source read from a file, and the use decides whether the values become a
// template or a fixed spectrum. As with the assets, a failed read leaves the design and
// pending_since untouched. The other channel keeps its source, or gets the default one if the
// design had no channels yet.
void load_channel_source(LumoraApp& app, spectrum_lumora::Channel channel, ChannelFileUse use,
                         const std::string& path, Clock::time_point now) {
  const std::string name = channel == spectrum_lumora::Channel::green ? "绿通道" : "蓝通道";
  auto spectrum = spectrum_files::read_spectrum_file(path, spectrum_files::SpectrumKind::emitter);
  if (!spectrum) {
    const spectrum_files::FileError& error = spectrum.error();
    if (const auto* unreadable = std::get_if<spectrum_files::FileUnreadable>(&error.fault)) {
      app.status_message =
          "载入失败（" + name + "）：" + spectrum_text::system_error_text(unreadable->error);
      return;
    }
    app.status_message =
        "载入失败（" + name + "）：你的文件未被接受：" + spectrum_files::message(error);
    return;
  }
  std::vector<double> values(spectrum->values.begin(), spectrum->values.end());
  if (use == ChannelFileUse::template_led) {
    channel_source(app, channel) = spectrum_lumora::TemplateLed{std::move(values)};
    app.status_message = name + "以模板载入：" + path;
  } else {
    channel_source(app, channel) = spectrum_lumora::FixedSpectrum{std::move(values)};
    app.status_message = name + "以固定光谱载入：" + path;
  }
  app.pending_since = now;
}

// The label is picked by the variant's index, so the list must follow the order of the
// alternatives in EmitterSource.
std::string channel_source_label(const spectrum_lumora::EmitterSource& source) {
  constexpr const char* labels[] = {"内置模型",         "模板（文件）", "多电流实测",
                                    "固定光谱（文件）", "高斯谱带",     "分裂高斯谱带"};
  // This catches an alternative added or removed without its label, but not two that swap places,
  // since only the counts are compared.
  static_assert(std::size(labels) == std::variant_size_v<spectrum_lumora::EmitterSource>);
  return labels[source.index()];
}

// Clears every override and the instrument reading, which belonged to a replaced red asset. The
// LED channel sources are kept in design.channels and are not affected.
void restore_builtin_assets(LumoraApp& app, Clock::time_point now) {
  app.design.overrides = {};
  app.instrument_reading.reset();
  app.status_message = "已恢复全部内置资产。";
  app.pending_since = now;
}

namespace {

// Every kind of file the spectrum reader takes (spectrum_files): delimited text, workbooks,
// JSON and TM-27 XML.
constexpr const char* spectral_file_extensions = "csv;tsv;txt;dat;asc;xlsx;ods;json;xml;spdx";

// The note of a value held to [min, max], under its field until the field is next confirmed.
void range_note_row(LumoraApp& app, const std::string& field, const ui::NumberEdit& edit,
                    double min, double max, const char* unit) {
  // The app holds a single note. A value held in another field takes its place, while a value
  // confirmed within range clears the note only if it belongs to that same field.
  if (edit.confirmed) {
    if (edit.held) {
      app.range_note = RangeNote{field, range_note_text(min, max, unit)};
    } else if (app.range_note && app.range_note->field == field) {
      app.range_note.reset();
    }
  }
  if (app.range_note && app.range_note->field == field) {
    ui::coloured_label(app.range_note->text, ui::warning_amber);
  }
}

// Draws one labelled number with its range note and returns whether an edit was confirmed in this
// frame. The value is edited in place, so it must outlive the call.
bool number_field(LumoraApp& app, std::string_view label, const char* id, double& value,
                  double step, double min, double max, const char* format, const char* unit) {
  const ui::NumberEdit edit = ui::number_row(label, id, value, step, min, max, format);
  // The note is keyed by the id without its leading "##", so "##blue_peak_nm" becomes
  // "blue_peak_nm". An id must therefore begin with those two characters, and the rest must differ
  // from field to field.
  range_note_row(app, std::string(id).substr(2), edit, min, max, unit);
  return edit.confirmed;
}

// The green current: its own field, or greyed showing the blue current while "同蓝光" is ticked.
bool green_current_row(LumoraApp& app) {
  const char* follow = "同蓝光";
  const ImGuiStyle& style = ImGui::GetStyle();
  // The width of the tick box with its text, handed to number_row so that the toggle has room on
  // the same line.
  const float toggle_width =
      ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize(follow).x;
  double& current_ma = *app.design.current_ma;
  std::optional<double>& green_current_ma = app.design.green_current_ma;
  bool follows = !green_current_ma.has_value();
  double shown = current_ma;
  // While the green follows, the field works on the local copy, so the blue current can't be
  // altered through it. Otherwise the reference points into the optional and must not be used
  // after the reset below.
  double& value = follows ? shown : *green_current_ma;
  ImGui::BeginDisabled(follows);
  const ui::NumberEdit edit =
      ui::number_row("绿光电流", "##green_current_ma", value, 1.0, spectrum_grid::min_current_ma,
                     spectrum_grid::max_current_ma, "%.1f mA", toggle_width);
  // The disabled scope has to end before the toggle. Inside it a following green current could not
  // be set free again.
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  bool changed = false;
  if (ui::checkbox(follow, follows)) {
    // Set free, the green starts from the current it had while it followed.
    if (follows) {
      // An empty optional is what means "same as blue". The green's own current is dropped here,
      // and unticking later starts from the blue current of that moment.
      green_current_ma.reset();
    } else {
      green_current_ma = current_ma;
    }
    changed = true;
  }
  // The note comes after the toggle because it is a line of its own; drawn earlier, it would come
  // between the field and the tick box.
  range_note_row(app, "green_current_ma", edit, spectrum_grid::min_current_ma,
                 spectrum_grid::max_current_ma, " mA");
  return changed || edit.confirmed;
}

// Toggles which reference gamuts are shown. The state lives in app.chromaticity and not in the
// design, so nothing is returned and no change is dated. The switches are matched to the gamuts by
// index.
void reference_switches(LumoraApp& app) {
  ui::label("参考色域");
  const auto& references = spectrum_display::reference_gamuts;
  for (std::size_t i = 0; i < references.size(); ++i) {
    // Odd entries join the line of the one before them at half the width, which gives two columns:
    // 0 and 1 share a line, then 2 and 3.
    if (i % 2 == 1) ImGui::SameLine(ImGui::GetContentRegionAvail().x * 0.5f);
    bool shown = app.chromaticity.references[i];
    if (ui::checkbox(references[i].name, shown)) app.chromaticity.references[i] = shown;
  }
}

// The instrument's figures beside Lumora's, at the digits the batch report gives them, and
// whether they agree within its tolerances.
void instrument_reading_table(const InstrumentReading& reading) {
  using spectrum_text::fixed;
  const auto& theirs = reading.comparison.instrument;
  const auto& ours = reading.lumora;
  struct Line {
    const char* label;
    std::optional<double> instrument;
    std::optional<double> lumora;
    int decimals;
  };
  // The computed colour temperature may be missing. Both values taken from it are then empty and
  // show as a dash if the instrument gave its own.
  const std::optional<double> cct =
      ours.cct ? std::optional<double>(ours.cct->cct_k) : std::nullopt;
  const std::optional<double> duv = ours.cct ? std::optional<double>(ours.cct->duv) : std::nullopt;
  const Line lines[] = {
      {"x", theirs.x, ours.xy.x, 5},
      {"y", theirs.y, ours.xy.y, 5},
      {"u′", theirs.u_prime, ours.uv.u, 5},
      {"v′", theirs.v_prime, ours.uv.v, 5},
      {"CCT (K)", theirs.cct_k, cct, 0},
      {"Duv", theirs.duv, duv, 5},
      {"照度 (lx)", theirs.illuminance_lx, reading.comparison.illuminance_lx, 1},
  };
  ui::small_text("红粉文件中的仪器读数（CIE 1931 1 nm）");
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 1.0f));
  if (ImGui::BeginTable(
          "instrument", 3,
          ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg | ImGuiTableFlags_NoPadOuterX)) {
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    const char* headers[] = {"", "仪器", "Lumora"};
    for (int c = 0; c < 3; ++c) {
      ImGui::TableSetColumnIndex(c);
      ui::cell_label(headers[c]);
    }
    for (const Line& line : lines) {
      if (!line.instrument) continue;  // only what the instrument wrote
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ui::cell_label(line.label);
      ImGui::TableSetColumnIndex(1);
      // The instrument's number is shown in shortest form rather than padded to the digits of
      // Lumora's column, which would suggest a precision the file did not have.
      ui::cell_label(spectrum_text::shortest(*line.instrument));
      ImGui::TableSetColumnIndex(2);
      ui::cell_label(line.lumora ? fixed(*line.lumora, line.decimals) : "—");
    }
    // Dear ImGui wants EndTable only after a BeginTable that returned true, while the style pushed
    // before it must be popped in either case.
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  const auto& apart = reading.comparison.disagreements;
  if (apart.empty()) {
    ui::coloured_label("✓ 与仪器读数一致（在容差内）", ui::pass_green);
  } else {
    ui::coloured_label("✗ " + spectrum_batch::message(spectrum_batch::BatchNote{
                                  spectrum_batch::InstrumentDisagrees{apart}}),
                       ui::fail_red);
  }
}

// Lists the assets with an import button each, then the instrument table if the red file brought
// one. It returns nothing because the import and the restore set pending_since themselves.
void asset_section(LumoraApp& app, Clock::time_point now) {
  if (!ui::collapsing_header("资产替换", false)) return;
  ui::small_text("四键 JSON：{name, description, wavelengths, intensities}");
  for (std::size_t row = 0; row < asset_rows.size(); ++row) {
    // Each row has a button with the same text, so the row number is pushed to give them different
    // ids.
    ImGui::PushID(static_cast<int>(row));
    ImGui::AlignTextToFramePadding();
    ui::label(asset_row_label(app, row));
    ImGui::SameLine();
    if (ui::small_button("导入")) {
      const std::string name = asset_rows[row].name;
      if (auto path = open_file_dialog("导入替换" + name, "光谱文件", spectral_file_extensions)) {
        // The dialog blocked the frame; date the change from when it closed.
        import_asset_file(app, row, *path, Clock::now());
      }
    }
    ImGui::PopID();
  }
  if (app.instrument_reading) instrument_reading_table(*app.instrument_reading);
  if (ui::button("全部恢复内置")) restore_builtin_assets(app, now);
}

// Each LED channel's source, each filter's thickness, the white the target is, and the observer.
void parts_section(LumoraApp& app, Clock::time_point now) {
  if (!ui::collapsing_header("器件与观察者", false)) return;
  spectrum_lumora::StudioInput& design = app.design;
  bool changed = false;
  using spectrum_lumora::Channel;
  for (const Channel channel : {Channel::blue, Channel::green}) {
    ImGui::PushID(static_cast<int>(channel));
    const bool green = channel == Channel::green;
    const spectrum_lumora::EmitterSource builtin;
    // A design without channels is shown through a local default source, so drawing the section
    // does not create the entry.
    const spectrum_lumora::EmitterSource& source = !design.channels ? builtin
                                                   : green          ? design.channels->green
                                                                    : design.channels->blue;
    ImGui::AlignTextToFramePadding();
    ui::label(std::string(green ? "绿通道：" : "蓝通道：") + channel_source_label(source));
    const std::string title = green ? "绿通道" : "蓝通道";
    if (ui::small_button("载入模板")) {
      if (auto path = open_file_dialog(title + "的模板", "光谱文件", spectral_file_extensions)) {
        load_channel_source(app, channel, ChannelFileUse::template_led, *path, Clock::now());
      }
    }
    ImGui::SameLine();
    if (ui::small_button("载入固定光谱")) {
      if (auto path = open_file_dialog(title + "的光谱", "光谱文件", spectral_file_extensions)) {
        load_channel_source(app, channel, ChannelFileUse::fixed_spectrum, *path, Clock::now());
      }
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(std::holds_alternative<spectrum_lumora::BuiltinModel>(source));
    if (ui::small_button("内置")) {
      channel_source(app, channel) = spectrum_lumora::BuiltinModel{};
      // Once both channels equal the default, the entry is dropped and the design is again one
      // without channels. With a file still loaded for green, restoring blue keeps it. The source
      // reference may point into what is reset here, so it must not be read afterwards.
      if (*design.channels == spectrum_lumora::ChannelSources{}) design.channels.reset();
      changed = true;
    }
    ImGui::EndDisabled();
    ImGui::PopID();
  }
  ImGui::PushID("cf_thickness");
  changed |= number_field(app, "CF_R 厚度", "##cf_thickness_r", design.cf_thickness.r, 0.05,
                          min_cf_thickness, max_cf_thickness, "%.2f ×", " ×");
  changed |= number_field(app, "CF_G 厚度", "##cf_thickness_g", design.cf_thickness.g, 0.05,
                          min_cf_thickness, max_cf_thickness, "%.2f ×", " ×");
  changed |= number_field(app, "CF_B 厚度", "##cf_thickness_b", design.cf_thickness.b, 0.05,
                          min_cf_thickness, max_cf_thickness, "%.2f ×", " ×");
  ImGui::PopID();
  ui::label("目标白点");
  using spectrum_lumora::TargetWhite;
  if (ui::radio_button("背光白", design.target.of == TargetWhite::backlight)) {
    // The old value has to be compared before it is overwritten. A click on the button already
    // chosen then counts as no change.
    changed |= design.target.of != TargetWhite::backlight;
    design.target.of = TargetWhite::backlight;
  }
  ImGui::SameLine();
  if (ui::radio_button("面板白", design.target.of == TargetWhite::panel)) {
    changed |= design.target.of != TargetWhite::panel;
    design.target.of = TargetWhite::panel;
  }
  ui::label("目标区域（容差为）");
  using spectrum_lumora::TargetSpace;
  if (ui::radio_button("xy 方框（±Δx, ±Δy）", design.target.space == TargetSpace::xy)) {
    changed |= set_target_space(app, TargetSpace::xy);
  }
  if (ui::radio_button("u′v′ 圆（半径 Δu′v′）", design.target.space == TargetSpace::uv)) {
    changed |= set_target_space(app, TargetSpace::uv);
  }
  ui::label("观察者");
  constexpr const char* observer_names[] = {"CIE 1931 2°（5 nm）", "CIE 1931 2°（1 nm）",
                                            "CIE 1964 10°（1 nm）"};
  // Names and observers are paired by index, so their order must match as well; this checks the
  // counts alone.
  static_assert(std::size(observer_names) == std::size(spectrum_colorimeter::all_observers));
  for (std::size_t i = 0; i < std::size(observer_names); ++i) {
    const auto observer = spectrum_colorimeter::all_observers[i];
    if (ui::radio_button(observer_names[i], design.observer == observer)) {
      changed |= design.observer != observer;
      design.observer = observer;
    }
  }
  if (changed) app.pending_since = now;
}

}  // namespace

// Changes how the target region is measured and reports whether it differed. The tolerance keeps
// its number, so 0.005 as a half-width of the xy box becomes a radius of 0.005 in u′v′.
bool set_target_space(LumoraApp& app, spectrum_lumora::TargetSpace space) {
  if (app.design.target.space == space) return false;
  app.design.target.space = space;
  return true;
}

// Sets the reference white, or removes it with nullopt, and returns whether the design differs.
// The choice is remembered before the early return, and nullopt leaves the remembered one alone,
// so switching the figure off and on brings back the same white.
bool set_white_reference(LumoraApp& app,
                         std::optional<spectrum_display::ReferenceWhite> reference) {
  if (reference) app.reference_white_aside = *reference;
  if (app.design.panel->white_reference == reference) return false;
  app.design.panel->white_reference = reference;
  return true;
}

// Draws the switches for the optional panel figures and dates a change once if any of them altered
// the design.
void datasheet_switches(LumoraApp& app, Clock::time_point now) {
  spectrum_lumora::PanelOptions& panel = *app.design.panel;
  bool changed = false;
  changed |= ui::checkbox("色彩体积与色域环（CIELAB）", panel.colour_volume);
  changed |= ui::checkbox("α-opic（CIE S 026，褪黑素 DER/EDL）", panel.alpha_opic);
  changed |= ui::checkbox("蓝光比例（Blue Light Ratio）", panel.blue_ratios);
  // The tick box works on a local copy, because the design stores this switch as the presence of a
  // reference white and not as a flag.
  bool tolerance = panel.white_reference.has_value();
  if (ui::checkbox("白点容差（Δu′v′、JNCD）", tolerance)) {
    changed |= set_white_reference(
        app, tolerance ? std::optional(app.reference_white_aside) : std::nullopt);
  }
  ImGui::AlignTextToFramePadding();
  ui::label("参照白");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 7.0f);
  // The list shows the remembered white and not the design's, so it has something to show and can
  // be used while the tolerance is switched off.
  if (ui::begin_combo("##reference_white", reference_white_label(app.reference_white_aside))) {
    for (const auto& white : spectrum_display::reference_whites()) {
      if (ui::selectable(reference_white_label(white.id), white.id == app.reference_white_aside)) {
        app.reference_white_aside = white.id;
        // With the tolerance off, a pick is just remembered and asks for no new calculation; it
        // reaches the design when the box is ticked.
        if (panel.white_reference) changed |= set_white_reference(app, white.id);
      }
    }
    ImGui::EndCombo();
  }
  ui::small_text("勾选的数据随每次计算给出，列在下方；每项都使计算稍慢。");
  if (changed) app.pending_since = now;
}

// The unit is appended as it stands, so it brings its own leading space, as in " nm". An empty
// unit gives "已限制在 0.05–0.85" for the target coordinates.
std::string range_note_text(double min, double max, std::string_view unit) {
  return "已限制在 " + spectrum_text::shortest(min) + "–" + spectrum_text::shortest(max) +
         std::string(unit);
}

// Draws the whole panel for one frame. now is the frame's time and dates the edits made in it.
void params_panel(LumoraApp& app, Clock::time_point now) {
  bool changed = false;
  spectrum_lumora::StudioInput& design = app.design;

  ui::heading("输入参数");
  using namespace spectrum_grid;
  // The fields are joined with |= because it evaluates its right side every time. With a
  // short-circuiting || the fields after a changed one would not be drawn in that frame.
  changed |= number_field(app, "蓝光峰值", "##blue_peak_nm", design.blue_peak_nm, 0.5, min_peak_nm,
                          max_peak_nm, "%.1f nm", " nm");
  changed |= number_field(app, "绿光峰值", "##green_peak_nm", design.green_peak_nm, 0.5,
                          min_peak_nm, max_peak_nm, "%.1f nm", " nm");
  changed |= number_field(app, "蓝光电流", "##current_ma", *design.current_ma, 1.0, min_current_ma,
                          max_current_ma, "%.1f mA", " mA");
  changed |= green_current_row(app);
  changed |=
      number_field(app, "显示亮度", "##panel_luminance", design.panel->luminance_cd_m2, 10.0,
                   min_panel_luminance_cd_m2, max_panel_luminance_cd_m2, "%.0f cd/m²", " cd/m²");
  ui::small_text("低于 20 mA 时结果含外推警告；显示亮度用于蓝光辐亮度 L_B。");
  ImGui::Separator();

  ui::heading("占比模式");
  auto* manual = std::get_if<spectrum_lumora::ManualMode>(&design.mode);
  // Dear ImGui forms the id from "###" onwards. The visible text changes with the target, and
  // without the fixed part the button would become a different widget whenever the target is
  // edited.
  if (ui::radio_button(auto_mode_label(design.target) + "###auto", manual == nullptr)) {
    changed |= select_mode(app, false);
  }
  if (ui::radio_button("手动占比", manual != nullptr)) changed |= select_mode(app, true);
  // The clicks above may have changed the mode.
  manual = std::get_if<spectrum_lumora::ManualMode>(&design.mode);
  // The pointer read again above decides which fields appear, so a click on a mode shows its
  // fields within the same frame.
  if (manual == nullptr) {
    ImGui::PushID("target");
    changed |= number_field(app, "目标 x", "##x", design.target.x, 0.001, 0.05, 0.85, "%.4f", "");
    changed |= number_field(app, "目标 y", "##y", design.target.y, 0.001, 0.05, 0.85, "%.4f", "");
    // The same field is the circle's radius when the target is a u′v′ circle.
    const bool circle = design.target.space == spectrum_lumora::TargetSpace::uv;
    changed |= number_field(app, circle ? "目标半径 Δu′v′" : "目标容差", "##tolerance",
                            design.target.tolerance, 0.001, min_target_tolerance,
                            max_target_tolerance, "%.4f", "");
    if (ui::small_button("恢复 (0.27, 0.26)")) changed |= reset_target(app);
    ImGui::PopID();
  } else {
    ImGui::PushID("manual");
    static constexpr std::array<const char*, 3> letters{"B", "G", "R"};
    for (std::size_t i = 0; i < letters.size(); ++i) {
      // The letter makes each id distinct and also keys the range note, as in "share_B". The
      // string must live through the call, which takes its raw pointer.
      const std::string id = std::string("##share_") + letters[i];
      // The order of the letters fixes the meaning of the array: ratio[0] is blue, ratio[1] green
      // and ratio[2] red. Weights are held to 0 to 10 each and need not add up to 1.
      changed |= number_field(app, std::string(letters[i]) + " 权重", id.c_str(), manual->ratio[i],
                              0.05, 0.0, 10.0, "%.2f", "");
    }
    if (ui::small_button("恢复 1 : 1 : 1")) changed |= reset_shares(app);
    ImGui::PopID();
  }
  ImGui::Separator();

  ui::heading("色度图");
  reference_switches(app);
  ImGui::Separator();

  asset_section(app, now);

  ui::vertical_space(4.0f);
  // Export is open only while the app has a current report.
  ImGui::BeginDisabled(!app.has_current_report());
  if (ui::button("导出白光 JSON")) export_report(app);
  ImGui::EndDisabled();
  // Below the export button, which keeps its place in the panel.
  ImGui::Separator();
  parts_section(app, now);

  if (changed) app.pending_since = now;

  // Drawn after the sections that can set it, so the outcome of an import or export shows in the
  // same frame.
  if (app.status_message) {
    ui::vertical_space(4.0f);
    ui::small_text(*app.status_message);
  }
}

}  // namespace lumora::app
