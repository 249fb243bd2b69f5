// The product's own spectra through the batch: a CSV of the built-in filters and the default
// design's channels and white, measured under the backlight white, gives the numbers
// `lumora --json '{"panel": {}}'` reports for them (the panel analysis: each filter under the
// whole white is a panel primary), to the last bit.

#include <gtest/gtest.h>

#include <span>

#include "spectrum_batch/batch.hpp"
#include "spectrum_files/write.hpp"
#include "spectrum_lumora/assets.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace spectrum_batch {
namespace {

std::span<const double, spectrum_grid::count> on_grid(const std::vector<double>& values) {
  return std::span<const double, spectrum_grid::count>(values.data(), spectrum_grid::count);
}

TEST(BuiltIn, FiltersUnderTheBacklightWhiteAreThePanelPrimariesAndTheWhiteIsTheBacklight) {
  spectrum_lumora::StudioInput input;
  input.panel = spectrum_lumora::PanelOptions{};
  const auto report = spectrum_lumora::run(input);
  ASSERT_TRUE(report.has_value());
  const auto cf_r = spectrum_lumora::builtin_cf_r().value().intensities;
  const auto cf_g = spectrum_lumora::builtin_cf_g().value().intensities;
  const auto cf_b = spectrum_lumora::builtin_cf_b().value().intensities;
  const std::vector<spectrum_files::NamedValues> columns = {
      {"CF_R", on_grid(cf_r)},
      {"CF_G", on_grid(cf_g)},
      {"CF_B", on_grid(cf_b)},
      {"LED blue", on_grid(report->blue.intensities)},
      {"LED green", on_grid(report->green.intensities)},
      {"KSF red", on_grid(report->red_normalized)},
      {"white", on_grid(report->white_spectrum)},
  };
  const auto csv = spectrum_files::write_csv(columns);
  ASSERT_TRUE(csv.has_value());

  BatchOptions options;
  options.illuminant = default_backlight_white().value();
  options.eye_comfort = true;
  const std::vector<InputFile> files = {{"builtin.csv", *csv, {}}};
  const BatchReport batch = run_batch(files, options);
  ASSERT_EQ(batch.rows.size(), 7u);

  const auto& panel = *report->panel;
  const spectrum_display::PanelPrimary* primaries[] = {&panel.r, &panel.g, &panel.b};
  for (std::size_t i = 0; i < 3; ++i) {
    const Row& row = batch.rows[i];
    ASSERT_TRUE(row.filter.has_value()) << row.column << ": " << row.error;
    EXPECT_EQ(row.filter->xy.x, primaries[i]->xy->x) << row.column;
    EXPECT_EQ(row.filter->xy.y, primaries[i]->xy->y) << row.column;
    EXPECT_EQ(row.filter->uv.u, primaries[i]->uv->u) << row.column;
    EXPECT_EQ(row.filter->uv.v, primaries[i]->uv->v) << row.column;
  }
  // The panel's efficiency is the three filters' luminous transmittances, averaged.
  const double mean =
      (batch.rows[0].filter->luminous_transmittance + batch.rows[1].filter->luminous_transmittance +
       batch.rows[2].filter->luminous_transmittance) /
      3;
  EXPECT_NEAR(mean, panel.cf_efficiency, 1e-15);

  const Row& white = batch.rows[6];
  ASSERT_TRUE(white.emitter.has_value()) << white.error;
  EXPECT_EQ(white.emitter->xy.x, panel.backlight.xy.x);
  EXPECT_EQ(white.emitter->xy.y, panel.backlight.xy.y);
  EXPECT_EQ(white.emitter->cct->cct_k, panel.backlight.cct->cct_k);
  EXPECT_EQ(white.emitter->cct->duv, panel.backlight.cct->duv);
  EXPECT_EQ(*white.emitter->ler_lm_per_w, panel.backlight.ler_lm_per_w);
  EXPECT_EQ(*white.emitter->kb_w_per_lm, panel.backlight.kb_w_per_lm);
  EXPECT_EQ(white.emitter->eye_comfort->passed_count, report->check.passed_count);
  EXPECT_EQ(white.emitter->eye_comfort->passed, report->check.passed);

  EXPECT_EQ(batch.rows[3].emitter->peak_nm, 460);
  EXPECT_EQ(batch.rows[4].emitter->peak_nm, 530);
  EXPECT_EQ(batch.rows[5].emitter->peak_nm, 630);  // the strongest KSF line
}

}  // namespace
}  // namespace spectrum_batch
