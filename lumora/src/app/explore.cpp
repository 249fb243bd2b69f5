#include "app/explore.hpp"

#include <algorithm>
#include <cmath>

#include "app/state.hpp"
#include "spectrum_display/ucs.hpp"
#include "spectrum_lumora/api.hpp"
#include "spectrum_lumora/emitters.hpp"
#include "spectrum_text/format.hpp"

namespace lumora::app {

using spectrum_explore::DesignFigures;
using spectrum_work::Progress;

std::size_t run_sweep(const spectrum_explore::SweepSpec& spec, unsigned threads,
                      const std::function<bool(std::size_t, const DesignFigures&)>& deliver,
                      Progress* progress) {
  return spectrum_explore::sweep(spec, threads, deliver, progress);
}

std::expected<spectrum_explore::ToleranceResult, std::string> run_tolerance(
    const spectrum_explore::ToleranceSpec& spec, unsigned threads, Progress* progress) {
  return spectrum_explore::tolerance(spec, threads, progress);
}

spectrum_explore::SweepSpec sweep_spec_of(const LumoraApp& app) {
  spectrum_explore::SweepSpec spec;
  spec.base = app.design;
  spec.blue_peak_nm = app.explore.sweep.blue_peak_nm;
  spec.green_peak_nm = app.explore.sweep.green_peak_nm;
  spec.blue_current_ma = spectrum_explore::single(*app.design.current_ma);
  if (app.design.green_current_ma) {
    spec.green_current_ma = spectrum_explore::single(*app.design.green_current_ma);
  }
  return spec;
}

spectrum_explore::ToleranceSpec tolerance_spec_of(const LumoraApp& app) {
  const ToleranceSetup& setup = app.explore.tolerance;
  spectrum_explore::ToleranceSpec spec;
  spec.nominal = app.design;
  spec.peak_nm = setup.peak_nm;
  spec.current_percent = setup.current_percent;
  spec.filter_percent = setup.filter_percent;
  spec.spread = setup.spread;
  spec.samples = static_cast<std::size_t>(std::llround(setup.samples));
  spec.seed = static_cast<std::uint64_t>(std::llround(setup.seed));
  spec.coverage = app.explore.sweep.figure;
  return spec;
}

std::optional<std::string> sweep_blocker(const LumoraApp& app) {
  if (app.explore.job) return "另一项分析正在运行。";
  const spectrum_explore::SweepGrid grid = grid_of(sweep_spec_of(app));
  if (grid.blue_peaks.size() > max_axis_values || grid.green_peaks.size() > max_axis_values) {
    return "每个方向最多 " + std::to_string(max_axis_values) + " 个值：请加大步长。";
  }
  return std::nullopt;
}

namespace {

// Two designs ask the same when their request documents are the same text.
bool same_design(const spectrum_lumora::StudioInput& a, const spectrum_lumora::StudioInput& b) {
  return spectrum_lumora::request_json(a) == spectrum_lumora::request_json(b);
}

}  // namespace

bool sweep_is_stale(const LumoraApp& app) {
  if (!app.explore.sweep_result) return false;
  spectrum_lumora::StudioInput then = app.explore.sweep_result->spec.base;
  spectrum_lumora::StudioInput now = app.design;
  then.blue_peak_nm = now.blue_peak_nm = 0;
  then.green_peak_nm = now.green_peak_nm = 0;
  return !same_design(then, now);
}

bool tolerance_is_stale(const LumoraApp& app) {
  return app.explore.tolerance_result &&
         !same_design(app.explore.tolerance_result->spec.nominal, app.design);
}

std::optional<std::string> tolerance_blocker(const LumoraApp& app) {
  if (app.explore.job) return "另一项分析正在运行。";
  // The cloud is drawn over the nominal design's report, so that report must be the current one.
  if (app.computing() || app.pending_since || !app.has_current_report()) {
    return "请等当前设计计算完成。";
  }
  // As the command line refuses it: a peak spread that no channel's source takes.
  if (const auto& channels = app.design.channels; app.explore.tolerance.peak_nm > 0 && channels &&
                                                  !spectrum_lumora::takes_peak(channels->blue) &&
                                                  !spectrum_lumora::takes_peak(channels->green)) {
    return "蓝光与绿光的光源都不随峰值改变：请把峰值 ± 设为 0。";
  }
  return std::nullopt;
}

namespace {

void begin_job(LumoraApp& app, ExploreJob::Kind kind, ExploreClock::time_point now,
               std::function<void(Sender<ExploreMsg>, Progress*)> work) {
  auto [sender, receiver] = make_channel<ExploreMsg>(app.wake);
  // The job owns the sending end; its progress lives as long as either side needs it.
  auto body = [work = std::move(work), sender = std::move(sender)](Progress& progress) mutable {
    work(std::move(sender), &progress);
  };
  app.explore.job.emplace(
      ExploreJob{kind, now, std::move(receiver), start_job(std::move(body), "exploration")});
}

}  // namespace

void start_sweep(LumoraApp& app, ExploreClock::time_point now) {
  if (sweep_blocker(app)) return;
  SweepResult& result = app.explore.sweep_result.emplace();
  result.spec = sweep_spec_of(app);
  result.grid = grid_of(result.spec);
  result.rows.reserve(result.grid.size());
  begin_job(app, ExploreJob::Kind::sweep, now,
            [spec = result.spec, fn = app.explore.sweep_fn, threads = app.explore.threads](
                Sender<ExploreMsg> sender, Progress* progress) {
              fn(
                  spec, threads,
                  [&](std::size_t, const DesignFigures& figures) {
                    // A window that has gone wants no more rows.
                    return sender.send(SweepRow{figures});
                  },
                  progress);
              sender.send(SweepEnd{});
            });
}

void start_tolerance(LumoraApp& app, ExploreClock::time_point now) {
  if (tolerance_blocker(app)) return;
  ToleranceOutcome& outcome = app.explore.tolerance_result.emplace();
  outcome.spec = tolerance_spec_of(app);
  outcome.nominal = *app.report;
  app.explore.tolerance_error.reset();
  begin_job(app, ExploreJob::Kind::tolerance, now,
            [spec = outcome.spec, fn = app.explore.tolerance_fn, threads = app.explore.threads](
                Sender<ExploreMsg> sender, Progress* progress) {
              sender.send(ToleranceEnd{fn(spec, threads, progress)});
            });
}

void cancel_job(LumoraApp& app) {
  if (app.explore.job) app.explore.job->job.cancel();
}

std::optional<plot::Bounds> cloud_view_bounds(const ToleranceOutcome& outcome,
                                              spectrum_display::ChromaticitySpace space) {
  std::vector<plot::Point> points = cloud_points(outcome.result, space);
  const auto& target = outcome.nominal.target;
  for (const double dx : {-target.tolerance, target.tolerance}) {
    for (const double dy : {-target.tolerance, target.tolerance}) {
      const spectrum_colorimeter::Xy corner{target.x + dx, target.y + dy};
      if (space == spectrum_display::ChromaticitySpace::xy) {
        points.push_back({corner.x, corner.y});
      } else if (const auto uv = spectrum_display::uv_from_xy(corner)) {
        points.push_back({uv->u, uv->v});
      }
    }
  }
  if (points.empty()) return std::nullopt;
  plot::Bounds b{points[0].x, points[0].x, points[0].y, points[0].y};
  for (const plot::Point& p : points) {
    b.x_min = std::min(b.x_min, p.x);
    b.x_max = std::max(b.x_max, p.x);
    b.y_min = std::min(b.y_min, p.y);
    b.y_max = std::max(b.y_max, p.y);
  }
  const double margin = 0.25 * std::max(b.x_max - b.x_min, b.y_max - b.y_min) + 1e-4;
  return plot::Bounds{b.x_min - margin, b.x_max + margin, b.y_min - margin, b.y_max + margin};
}

void poll_explore(LumoraApp& app) {
  ExploreState& explore = app.explore;
  if (!explore.job) return;
  for (;;) {
    auto received = explore.job->rx.try_recv();
    if (std::holds_alternative<Empty>(received)) return;
    const bool cancelled = explore.job->job.progress().cancelled();
    if (std::holds_alternative<Disconnected>(received)) {
      // Only an exception inside the work ends a job without its last message.
      if (explore.job->kind == ExploreJob::Kind::tolerance) {
        explore.tolerance_result.reset();
        explore.tolerance_error = "后台分析线程异常退出。";
      } else if (explore.sweep_result) {
        explore.sweep_result->cancelled = true;
      }
      explore.job.reset();
      return;
    }
    ExploreMsg& message = std::get<ExploreMsg>(received);
    if (auto* row = std::get_if<SweepRow>(&message)) {
      if (explore.sweep_result) explore.sweep_result->rows.push_back(std::move(row->figures));
    } else if (std::holds_alternative<SweepEnd>(message)) {
      if (explore.sweep_result) {
        explore.sweep_result->cancelled =
            explore.sweep_result->rows.size() < explore.sweep_result->grid.size();
      }
      explore.job.reset();
      return;
    } else if (auto* end = std::get_if<ToleranceEnd>(&message)) {
      if (!end->result) {
        explore.tolerance_result.reset();
        explore.tolerance_error = end->result.error();
      } else if (explore.tolerance_result) {
        explore.tolerance_result->result = std::move(*end->result);
        explore.tolerance_result->cancelled = cancelled;
        explore.cloud_view.zoomed =
            cloud_view_bounds(*explore.tolerance_result, explore.cloud_space);
      }
      explore.job.reset();
      return;
    }
  }
}

std::string progress_text(const spectrum_work::Progress& progress,
                          spectrum_work::Progress::Clock::time_point now) {
  std::string text = std::to_string(progress.done) + " / " + std::to_string(progress.total);
  if (const auto left = progress.seconds_left(now)) {
    text += " · 剩余约 " + (*left < 90 ? spectrum_text::fixed(std::ceil(*left), 0) + " s"
                                       : spectrum_text::fixed(std::ceil(*left / 60), 0) + " min");
  }
  return text;
}

void load_design_point(LumoraApp& app, const spectrum_explore::DesignPoint& point,
                       ExploreClock::time_point now) {
  spectrum_lumora::StudioInput& design = app.design;
  design.blue_peak_nm = point.blue_peak_nm;
  design.green_peak_nm = point.green_peak_nm;
  design.current_ma = point.blue_current_ma;
  if (design.green_current_ma) design.green_current_ma = point.green_current_ma;
  app.range_note.reset();
  app.pending_since = now - debounce_delay;
}

std::vector<plot::Point> cloud_points(const spectrum_explore::ToleranceResult& result,
                                      spectrum_display::ChromaticitySpace space) {
  std::vector<plot::Point> points;
  points.reserve(result.samples.size());
  for (const auto& sample : result.samples) {
    const DesignFigures& f = sample.figures;
    if (!f.ok) continue;
    if (space == spectrum_display::ChromaticitySpace::xy) {
      points.push_back({f.white_x, f.white_y});
    } else {
      points.push_back({f.white_u, f.white_v});
    }
  }
  return points;
}

}  // namespace lumora::app
