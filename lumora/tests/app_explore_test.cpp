// The explore view driven through its real panel in a Dear ImGui context without a screen, with
// the real pipeline: a sweep fills the heat map with the library's rows, a click on a cell loads
// that design, a cancel keeps what was finished, and the tolerance cloud holds every sample.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/explore_panel.hpp"
#include "app/heat_map.hpp"
#include "app_fixture.hpp"

namespace lumora::app {
namespace {

using namespace std::chrono_literals;
using spectrum_display::ChromaticitySpace;
using spectrum_explore::DesignFigures;
using testing::HeadlessUi;

std::vector<std::string> csv_rows(const std::vector<DesignFigures>& rows) {
  std::vector<std::string> out;
  for (const DesignFigures& row : rows) out.push_back(spectrum_explore::csv_row(row));
  return out;
}

std::size_t marker_count(const plot::Plot& p) {
  return static_cast<std::size_t>(std::count_if(p.items.begin(), p.items.end(), [](const auto& i) {
    return i.kind == plot::Item::Kind::marker;
  }));
}

class Explore : public ::testing::Test {
 protected:
  const Clock::time_point t0 = Clock::time_point{} + 1000s;
  HeadlessUi ui;
  LumoraApp app = LumoraApp::create(t0);

  // The default design computed, the explore view open, a 3 × 3 sweep set up, and a green
  // current of its own so that both currents must reach the sweep.
  void SetUp() override {
    ui.frame(app, t0);
    ASSERT_TRUE(app.compute_job.has_value());
    app.compute_job->rx.wait();
    ui.frame(app, t0 + 10ms);
    ASSERT_TRUE(app.has_current_report());
    app.design.green_current_ma = 25.0;
    app.explore.sweep.blue_peak_nm = {450, 454, 2};
    app.explore.sweep.green_peak_nm = {520, 526, 3};
    app.explore.threads = 2;
    ui.click(app, "探索", t0 + 1s);
    ASSERT_EQ(app.view, CentralView::explore);
  }

  // The same sweep written out by hand, as the library takes it.
  spectrum_explore::SweepSpec expected_spec() const {
    spectrum_explore::SweepSpec spec;
    spec.base = app.design;
    spec.blue_peak_nm = {450, 454, 2};
    spec.green_peak_nm = {520, 526, 3};
    spec.blue_current_ma = spectrum_explore::single(20.0);
    spec.green_current_ma = spectrum_explore::single(25.0);
    return spec;
  }

  // Frames until the running job has ended.
  void finish_job(Clock::time_point now) {
    while (app.explore.job) {
      app.explore.job->rx.wait();
      ui.frame(app, now);
    }
  }

  ImVec2 cell_centre(std::size_t blue, std::size_t green) const {
    const auto [min, max] =
        cell_rect(app.explore.cells_min, app.explore.cells_max, 3, 3, Cell{blue, green});
    return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  }
};

TEST_F(Explore, ASweepFillsTheHeatMapWithTheLibrarysRowsAndIdlesAfterwards) {
  const Clock::time_point t = t0 + 2s;
  ui.click(app, "开始扫描", t);
  ASSERT_TRUE(app.explore.sweep_result.has_value());
  // While it runs, frames follow each other so the progress shows.
  if (app.explore.job) {
    EXPECT_TRUE(ui.frame(app, t).kind == FrameRequest::Kind::at_once);
  }
  finish_job(t);
  const SweepResult& result = *app.explore.sweep_result;
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(csv_rows(result.rows), csv_rows(spectrum_explore::sweep_all(expected_spec(), 1)));
  ASSERT_EQ(result.rows.size(), 9u);
  EXPECT_TRUE(ui.frame(app, t + 1s).kind == FrameRequest::Kind::on_input);

  // Each cell reads out its own row: blue along x, green up y.
  for (const auto& [blue, green] : {std::pair<std::size_t, std::size_t>{0, 0}, {2, 0}, {1, 2}}) {
    ImGui::GetIO().MousePos = cell_centre(blue, green);
    ui.frame(app, t + 2s);
    const DesignFigures& row = result.rows[blue * 3 + green];
    EXPECT_EQ(row.point.blue_peak_nm, 450.0 + 2.0 * static_cast<double>(blue));
    EXPECT_EQ(row.point.green_peak_nm, 520.0 + 3.0 * static_cast<double>(green));
    EXPECT_TRUE(ui.shown(cell_readout(row, app.explore.sweep.figure)))
        << "cell " << blue << ", " << green;
  }
}

TEST_F(Explore, ClickingACellLoadsItsDesignAndComputesItAtOnce) {
  const Clock::time_point t = t0 + 2s;
  ui.click(app, "开始扫描", t);
  finish_job(t);
  ui.click_at(app, cell_centre(2, 1), t + 1s);
  EXPECT_EQ(app.design.blue_peak_nm, 454.0);
  EXPECT_EQ(app.design.green_peak_nm, 523.0);
  EXPECT_EQ(app.design.current_ma, 20.0);
  EXPECT_EQ(app.design.green_current_ma, 25.0);
  // The map stays in view; the new design is computed without the typing pause.
  EXPECT_EQ(app.view, CentralView::explore);
  EXPECT_TRUE(app.computing());
  app.compute_job->rx.wait();
  ui.frame(app, t + 1s);
  EXPECT_TRUE(app.has_current_report());
  EXPECT_TRUE(ui.shown("当前设计：蓝光 454 nm · 绿光 523 nm"));
  EXPECT_EQ(app.report->blue.peak_nm, 454.0);
}

TEST_F(Explore, CancelStopsTheSweepAndKeepsTheFinishedRows) {
  // The library's sweep, held after its fourth row until the test has pressed 取消.
  auto reached = std::make_shared<std::promise<void>>();
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> gate = release->get_future().share();
  app.explore.sweep_fn = [reached, gate](const auto& spec, unsigned threads, const auto& deliver,
                                         spectrum_work::Progress* progress) {
    return run_sweep(
        spec, threads,
        [&](std::size_t index, const DesignFigures& row) {
          const bool go_on = deliver(index, row);
          if (index == 3) {
            reached->set_value();
            gate.wait();
          }
          return go_on;
        },
        progress);
  };
  const Clock::time_point t = t0 + 2s;
  ui.click(app, "开始扫描", t);
  reached->get_future().wait();
  ui.click(app, "取消扫描", t + 1s);
  release->set_value();
  finish_job(t + 1s);

  const SweepResult& result = *app.explore.sweep_result;
  EXPECT_TRUE(result.cancelled);
  auto expected = spectrum_explore::sweep_all(expected_spec(), 1);
  expected.resize(4);
  EXPECT_EQ(csv_rows(result.rows), csv_rows(expected));
  EXPECT_TRUE(ui.shown("已取消：保留已完成的 4 / 9 点。"));
  EXPECT_FALSE(ui.item("开始扫描")->disabled);
}

// A result from before a change of the design is marked as such, not shown as the design's: the
// sweep by any input but the two peaks it maps, the tolerance analysis by any input at all.
TEST_F(Explore, ResultsOfAnEarlierDesignAreMarkedStale) {
  const std::string sweep_note = "⚠ 设计已改动：此图按改动前的设计计算，请重新扫描。";
  const std::string tolerance_note = "⚠ 设计已改动：以下结果按改动前的设计计算，请重新分析。";
  Clock::time_point t = t0 + 2s;
  ui.click(app, "开始扫描", t);
  finish_job(t);
  app.explore.tolerance.samples = 5;
  ui.click(app, "开始容差分析", t);
  finish_job(t);
  ui.frame(app, t);
  EXPECT_FALSE(ui.shown(sweep_note));
  EXPECT_FALSE(ui.shown(tolerance_note));

  // A cell's peaks: the map still holds, the tolerance analysis was of another design.
  app.design.blue_peak_nm = 452;
  ui.frame(app, t += 10ms);
  EXPECT_FALSE(sweep_is_stale(app));
  EXPECT_TRUE(tolerance_is_stale(app));
  EXPECT_FALSE(ui.shown(sweep_note));
  EXPECT_TRUE(ui.shown(tolerance_note));

  // A filter, a current, the target: both are of another design.
  const auto changes = std::to_array<void (*)(LumoraApp&)>({
      [](LumoraApp& a) { a.design.overrides.cf_b = std::vector<double>(401, 0.5); },
      [](LumoraApp& a) { a.design.current_ma = 21.0; },
      [](LumoraApp& a) { a.design.target.x = 0.28; },
  });
  for (const auto change : changes) {
    LumoraApp changed_app = LumoraApp::create(t0);
    changed_app.design = app.design;
    changed_app.explore.sweep_result = app.explore.sweep_result;
    changed_app.explore.tolerance_result = app.explore.tolerance_result;
    change(changed_app);
    EXPECT_TRUE(sweep_is_stale(changed_app));
    EXPECT_TRUE(tolerance_is_stale(changed_app));
  }
}

TEST_F(Explore, TheToleranceCloudHasOnePointPerSampleInBothPlanes) {
  app.explore.tolerance.samples = 40;
  app.explore.tolerance.seed = 7;
  const Clock::time_point t = t0 + 2s;
  ui.click(app, "开始容差分析", t);
  finish_job(t);
  ASSERT_TRUE(app.explore.tolerance_result.has_value());
  const ToleranceOutcome& outcome = *app.explore.tolerance_result;
  ASSERT_EQ(outcome.result.samples.size(), 40u);
  EXPECT_EQ(outcome.result.failed_runs, 0u);

  // The library's own answer for this design and spread, on one thread.
  spectrum_explore::ToleranceSpec spec;
  spec.nominal = app.design;
  spec.peak_nm = 1.5;
  spec.current_percent = 5;
  spec.filter_percent = 2;
  spec.seed = 7;
  spec.samples = 40;
  const auto direct = spectrum_explore::tolerance(spec, 1);
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(outcome.result.delta_uv.p95, direct->delta_uv.p95);
  EXPECT_EQ(outcome.result.target_hit_share, direct->target_hit_share);

  for (const auto space : {ChromaticitySpace::xy, ChromaticitySpace::uv}) {
    const auto points = cloud_points(outcome.result, space);
    ASSERT_EQ(points.size(), 40u);
    const auto& white = direct->samples[39].figures;
    EXPECT_EQ(points[39].x, space == ChromaticitySpace::xy ? white.white_x : white.white_u);
    ChromaticityOptions options;
    options.space = space;
    // Every sample a marker, and the nominal white once more on top of them.
    EXPECT_EQ(marker_count(tolerance_plot_items(outcome, options)),
              marker_count(chromaticity_plot_items(outcome.nominal, options)) + 40 + 1);
  }
  ui.frame(app, t + 1s);
  EXPECT_TRUE(ui.shown("40 个样本"));
  EXPECT_TRUE(ui.shown("白点偏移 Δu′v′"));
}

// A peak spread that neither the blue nor the green source takes holds the tolerance run back with
// a word why, as the command line refuses it; one channel that takes the peak lets it run.
TEST_F(Explore, APeakSpreadThatNoSourceTakesHoldsTheToleranceBack) {
  app.explore.tolerance.peak_nm = 1.5;
  EXPECT_FALSE(tolerance_blocker(app));
  spectrum_lumora::ChannelSources sources;
  sources.blue = spectrum_lumora::FixedSpectrum{std::vector<double>(401, 1.0)};
  sources.green = spectrum_lumora::GaussianBand{528, 30};
  app.design.channels = sources;
  EXPECT_EQ(tolerance_blocker(app), "蓝光与绿光的光源都不随峰值改变：请把峰值 ± 设为 0。");
  app.explore.tolerance.peak_nm = 0;
  EXPECT_FALSE(tolerance_blocker(app));
  app.explore.tolerance.peak_nm = 1.5;
  sources.green = spectrum_lumora::BuiltinModel{};
  app.design.channels = sources;
  EXPECT_FALSE(tolerance_blocker(app));
}

// A window that goes while a job runs cancels the job and waits for its end, so the job never
// reports to state that is gone.
TEST(ExploreJobLifetime, TheAppGoingCancelsItsJobAndWaitsForIt) {
  auto started = std::make_shared<std::promise<void>>();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    LumoraApp app;
    app.explore.sweep_fn = [started, ended](const auto&, unsigned, const auto&,
                                            spectrum_work::Progress* progress) -> std::size_t {
      started->set_value();
      while (!progress->cancelled()) std::this_thread::yield();
      ended->store(true);
      return 0;
    };
    start_sweep(app, ExploreClock::time_point{});
    ASSERT_TRUE(app.explore.job.has_value());
    started->get_future().wait();
    EXPECT_FALSE(ended->load());
  }
  EXPECT_TRUE(ended->load());
}

TEST(ExploreText, TimeLeftFollowsThePaceSoFar) {
  struct Case {
    std::size_t done, total;
    double elapsed_s;
    const char* text;
  };
  const auto t0 = spectrum_work::Progress::Clock::time_point{} + std::chrono::hours(1);
  for (const Case& c :
       {Case{0, 10, 5.0, "0 / 10"}, Case{5, 10, 10.0, "5 / 10 · 剩余约 10 s"},
        Case{3, 10, 1.0, "3 / 10 · 剩余约 3 s"}, Case{1, 100, 2.0, "1 / 100 · 剩余约 4 min"},
        Case{10, 10, 3.0, "10 / 10"}}) {
    spectrum_work::Progress progress;
    progress.start(c.total, t0);
    progress.done = c.done;
    const auto now = t0 + std::chrono::duration_cast<spectrum_work::Progress::Clock::duration>(
                              std::chrono::duration<double>(c.elapsed_s));
    EXPECT_EQ(progress_text(progress, now), c.text);
  }
}

TEST(HeatMap, CellsTileTheMapAndThePointerFindsEachOne) {
  const ImVec2 min(100, 50);
  const ImVec2 max(400, 250);
  for (std::size_t blue = 0; blue < 5; ++blue) {
    for (std::size_t green = 0; green < 4; ++green) {
      const auto [a, b] = cell_rect(min, max, 5, 4, {blue, green});
      EXPECT_FLOAT_EQ(b.x - a.x, 60.0f);
      EXPECT_FLOAT_EQ(b.y - a.y, 50.0f);
      const auto found = cell_under(min, max, 5, 4, ImVec2(a.x + 1, b.y - 1));
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->blue, blue);
      EXPECT_EQ(found->green, green);
    }
  }
  // Green grows upwards: the first green row is at the bottom.
  EXPECT_FLOAT_EQ(cell_rect(min, max, 5, 4, {0, 0})[1].y, 250.0f);
  EXPECT_FALSE(cell_under(min, max, 5, 4, ImVec2(99, 100)).has_value());
  EXPECT_FALSE(cell_under(min, max, 5, 4, ImVec2(200, 251)).has_value());
}

TEST(HeatMap, TheScaleSpansTheRowsThatRanAndEndsAtViridisEnds) {
  std::vector<DesignFigures> rows(3);
  rows[0].ok = true;
  rows[0].panel_bt2020_xy = 61.5;
  rows[1].ok = false;  // a failed run's figure is not part of the scale
  rows[1].panel_bt2020_xy = 99.0;
  rows[2].ok = true;
  rows[2].panel_bt2020_xy = 70.25;
  const auto range = value_range(rows, spectrum_explore::Figure::panel_bt2020_xy);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->first, 61.5);
  EXPECT_EQ(range->second, 70.25);
  EXPECT_FALSE(value_range({rows[1]}, spectrum_explore::Figure::panel_bt2020_xy).has_value());
  EXPECT_EQ(scale_colour(0.0), IM_COL32(68, 1, 84, 255));
  EXPECT_EQ(scale_colour(1.0), IM_COL32(253, 231, 37, 255));
  EXPECT_EQ(scale_colour(0.5), IM_COL32(33, 144, 141, 255));
}

}  // namespace
}  // namespace lumora::app
