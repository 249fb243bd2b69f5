// The debounced background computation of the window, driven through the real panels in a Dear
// ImGui context without a screen, with the clock injected and the pipeline replaced by a stand-in
// whose answers and timing the test controls.

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>

#include "app/params_panel.hpp"
#include "app_fixture.hpp"

namespace lumora::app {
namespace {

using namespace std::chrono_literals;
using testing::HeadlessUi;
using testing::sample_report;

// Stands in for the pipeline: records each request, waits for the test's go-ahead when gated,
// then answers with the next planned outcome (or throws when the plan says so).
struct StandIn {
  std::mutex mutex;
  std::vector<spectrum_lumora::StudioInput> requests;
  std::vector<std::optional<Outcome>> plan;  // nullopt: the computation dies with an exception
  std::shared_future<void> gate;

  void ungate() {
    std::lock_guard lock(mutex);
    gate = {};
  }
  std::size_t request_count() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
};

ComputeFn stand_in(std::shared_ptr<StandIn> s) {
  return [s](const spectrum_lumora::StudioInput& input) -> Outcome {
    std::optional<Outcome> next;
    std::shared_future<void> gate;
    {
      std::lock_guard lock(s->mutex);
      next = s->plan.at(s->requests.size());
      s->requests.push_back(input);
      gate = s->gate;
    }
    if (gate.valid()) gate.wait();
    if (!next) throw std::runtime_error("fault inside the computation");
    return *next;
  };
}

Outcome report_outcome() { return Outcome(std::in_place_index<0>, sample_report()); }
Outcome error_outcome(const char* text) { return Outcome(std::in_place_index<1>, text); }

// Blocks until the running worker has sent its outcome or gone.
void wait_for_worker(LumoraApp& app) {
  ASSERT_TRUE(app.compute_job.has_value());
  app.compute_job->rx.wait();
}

class WindowState : public ::testing::Test {
 protected:
  const Clock::time_point t0 = Clock::time_point{} + 1000s;
  HeadlessUi ui;
  std::shared_ptr<StandIn> pipeline = std::make_shared<StandIn>();
  LumoraApp app = make_app();

  LumoraApp make_app() {
    LumoraApp a = LumoraApp::create(t0);
    a.compute = stand_in(pipeline);
    return a;
  }

  // Runs the first computation to its end and leaves the app idle with its outcome.
  void settle_first(Outcome outcome) {
    pipeline->plan.push_back(std::move(outcome));
    ui.frame(app, t0);
    wait_for_worker(app);
    ui.frame(app, t0 + 10ms);
    ASSERT_FALSE(app.computing());
    ASSERT_FALSE(app.pending_since.has_value());
  }
};

TEST_F(WindowState, FirstFrameComputesTheDefaultsAndShowsTheReport) {
  pipeline->plan.push_back(report_outcome());
  EXPECT_TRUE(ui.frame(app, t0).kind == FrameRequest::Kind::at_once);
  EXPECT_TRUE(app.computing());
  EXPECT_TRUE(ui.shown("计算中……"));
  wait_for_worker(app);
  ASSERT_EQ(pipeline->request_count(), 1u);
  const auto& request = pipeline->requests[0];
  EXPECT_EQ(request.blue_peak_nm, 460.0);
  EXPECT_EQ(request.green_peak_nm, 530.0);
  EXPECT_EQ(request.current_ma, std::optional<double>(20.0));
  EXPECT_TRUE(std::holds_alternative<spectrum_lumora::AutoMode>(request.mode));
  EXPECT_EQ(request.target.x, 0.27);
  EXPECT_EQ(request.target.y, 0.26);
  EXPECT_EQ(request.target.tolerance, 0.005);
  EXPECT_FALSE(request.overrides.red || request.overrides.cf_r || request.overrides.cf_g ||
               request.overrides.cf_b);
  // The window always asks for the panel analysis, at the default display luminance.
  ASSERT_TRUE(request.panel.has_value());
  EXPECT_EQ(request.panel->luminance_cd_m2, spectrum_display::default_luminance_cd_m2);
  EXPECT_FALSE(request.panel->transmission.has_value());

  // The outcome is taken on the next frame; then the window is idle and draws only on input.
  EXPECT_TRUE(ui.frame(app, t0 + 20ms).kind == FrameRequest::Kind::on_input);
  EXPECT_FALSE(app.computing());
  EXPECT_TRUE(ui.shown("计算结果"));
  EXPECT_TRUE(ui.shown("TUV 莱茵四项判定"));
  EXPECT_TRUE(ui.shown("面板分析"));
  EXPECT_FALSE(ui.item("导出白光 JSON")->disabled);
  EXPECT_EQ(pipeline->request_count(), 1u);
  // The busy line gives way to the time the computation took.
  EXPECT_FALSE(ui.shown("计算中……"));
  ASSERT_TRUE(app.last_compute_time.has_value());
  EXPECT_NE(ui.shown_starting("上次计算用时 "), "");
}

TEST_F(WindowState, AChangeStartsOneSecondLaterAndASecondChangePostponesIt) {
  settle_first(report_outcome());
  pipeline->plan.push_back(report_outcome());
  const Clock::time_point t = t0 + 5s;

  ui.click(app, "手动占比", t);
  EXPECT_EQ(app.pending_since, t);
  EXPECT_TRUE(ui.shown("停止输入 1 秒后自动重算"));
  // Idle mouse and keyboard: the loop is told to come back at t + 1 s by itself.
  FrameRequest request = ui.frame(app, t + 100ms);
  EXPECT_TRUE(request.kind == FrameRequest::Kind::at);
  EXPECT_EQ(request.deadline, t + 1s);

  ui.click(app, "手动占比", t + 500ms);
  request = ui.frame(app, t + 1s);
  EXPECT_FALSE(app.computing());
  EXPECT_EQ(request.deadline, t + 1500ms);
  ui.frame(app, t + 1499ms);
  EXPECT_FALSE(app.computing());
  ui.frame(app, t + 1500ms);
  EXPECT_TRUE(app.computing());
  wait_for_worker(app);
  ASSERT_EQ(pipeline->request_count(), 2u);
  const auto* manual = std::get_if<spectrum_lumora::ManualMode>(&pipeline->requests[1].mode);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->ratio, (std::array<double, 3>{1.0, 1.0, 1.0}));
}

TEST_F(WindowState, ReclickingTheSelectedModeRecomputesWithUnchangedInputs) {
  settle_first(report_outcome());
  pipeline->plan.push_back(report_outcome());
  const Clock::time_point t = t0 + 5s;
  ui.click(app, "自动寻优（0.27, 0.26 ± 0.005）", t);
  EXPECT_TRUE(std::holds_alternative<spectrum_lumora::AutoMode>(app.design.mode));
  EXPECT_EQ(app.pending_since, t);
  ui.frame(app, t + 1s);
  wait_for_worker(app);
  ASSERT_EQ(pipeline->request_count(), 2u);
  EXPECT_TRUE(std::holds_alternative<spectrum_lumora::AutoMode>(pipeline->requests[1].mode));
  EXPECT_EQ(pipeline->requests[1].blue_peak_nm, 460.0);
}

TEST_F(WindowState, OverlayCheckBoxNeverStartsAComputation) {
  settle_first(report_outcome());
  ui.click(app, "叠加 B/G/R 通道", t0 + 5s);
  EXPECT_TRUE(app.show_channel_overlay);
  EXPECT_FALSE(app.pending_since.has_value());
  EXPECT_TRUE(ui.frame(app, t0 + 60s).kind == FrameRequest::Kind::on_input);
  EXPECT_FALSE(app.computing());
  EXPECT_EQ(pipeline->request_count(), 1u);
}

TEST_F(WindowState, AChangeDuringAComputationIsComputedNext) {
  std::promise<void> release;
  pipeline->gate = release.get_future().share();
  pipeline->plan = {report_outcome(), error_outcome("第二次")};
  ui.frame(app, t0);
  ASSERT_TRUE(app.computing());

  const Clock::time_point t = t0 + 200ms;
  ui.click(app, "手动占比", t);
  EXPECT_TRUE(app.computing());
  EXPECT_EQ(app.pending_since, t);
  EXPECT_TRUE(std::holds_alternative<spectrum_lumora::ManualMode>(app.design.mode));
  EXPECT_TRUE(ui.shown("计算中……"));
  // A second computation never starts while the first runs, however old the change.
  ui.frame(app, t + 3s);
  EXPECT_TRUE(app.computing());
  EXPECT_EQ(app.pending_since, t);

  pipeline->ungate();
  release.set_value();
  wait_for_worker(app);
  // The first outcome is shown, and since the change is already a second old the same frame
  // starts the next computation.
  ui.frame(app, t + 4s);
  EXPECT_TRUE(app.report.has_value());
  EXPECT_TRUE(app.computing());
  EXPECT_FALSE(app.pending_since.has_value());
  wait_for_worker(app);
  EXPECT_EQ(pipeline->request_count(), 2u);
  EXPECT_TRUE(std::holds_alternative<spectrum_lumora::ManualMode>(pipeline->requests[1].mode));
}

TEST_F(WindowState, AnOutcomeBeforeTheSecondHasPassedLeavesTheChangePending) {
  std::promise<void> release;
  pipeline->gate = release.get_future().share();
  pipeline->plan = {report_outcome(), report_outcome()};
  ui.frame(app, t0);
  const Clock::time_point t = t0 + 200ms;
  ui.click(app, "手动占比", t);
  release.set_value();
  wait_for_worker(app);
  ui.frame(app, t + 300ms);
  EXPECT_FALSE(app.computing());
  EXPECT_EQ(app.pending_since, t);
  ui.frame(app, t + 1s);
  EXPECT_TRUE(app.computing());
}

TEST_F(WindowState, AnErrorKeepsTheLastReportUnderItAndDisablesTheExport) {
  settle_first(report_outcome());
  EXPECT_FALSE(ui.item("导出白光 JSON")->disabled);
  pipeline->plan.push_back(error_outcome("输入非法: 手动占比不能全为 0。"));
  pipeline->plan.push_back(report_outcome());
  ui.click(app, "手动占比", t0 + 5s);
  ui.frame(app, t0 + 6s);
  wait_for_worker(app);
  ui.frame(app, t0 + 6100ms);
  EXPECT_TRUE(ui.shown("计算失败：输入非法: 手动占比不能全为 0。"));
  // The last good report stays on screen (dimmed) under the message.
  ASSERT_TRUE(app.report.has_value());
  EXPECT_EQ(app.report->shares, sample_report().shares);
  EXPECT_TRUE(ui.shown("计算结果"));
  EXPECT_TRUE(ui.shown("白光光谱"));
  EXPECT_TRUE(ui.item("导出白光 JSON")->disabled);
  // The disabled button does nothing when clicked.
  ui.click(app, "导出白光 JSON", t0 + 7s);
  EXPECT_FALSE(app.status_message.has_value());

  // The next good outcome clears the message and enables the export again.
  ui.click(app, "手动占比", t0 + 8s);
  ui.frame(app, t0 + 9s);
  wait_for_worker(app);
  ui.frame(app, t0 + 9100ms);
  EXPECT_FALSE(app.error.has_value());
  EXPECT_EQ(ui.shown_starting("计算失败"), "");
  EXPECT_FALSE(ui.item("导出白光 JSON")->disabled);
}

TEST_F(WindowState, AWorkerThatEndsWithoutSendingIsReportedAndTheAppRecovers) {
  pipeline->plan = {std::nullopt, report_outcome()};
  ui.frame(app, t0);
  wait_for_worker(app);
  ui.frame(app, t0 + 10ms);
  EXPECT_FALSE(app.computing());
  EXPECT_TRUE(ui.shown("计算失败：后台计算线程异常退出。"));
  EXPECT_FALSE(app.report.has_value());
  EXPECT_TRUE(ui.item("导出白光 JSON")->disabled);

  ui.click(app, "手动占比", t0 + 1s);
  ui.frame(app, t0 + 2s);
  wait_for_worker(app);
  ui.frame(app, t0 + 2100ms);
  EXPECT_TRUE(app.report.has_value());
  EXPECT_FALSE(app.error.has_value());
}

TEST_F(WindowState, TypedValuesApplyWhenConfirmedAndAreHeldToTheirRangesWithANote) {
  settle_first(report_outcome());
  const Clock::time_point t = t0 + 5s;
  // Typing alone changes the value but starts nothing; Enter confirms and holds it to the range.
  ui.type_into(app, "blue_peak_nm", "600", t);
  EXPECT_EQ(app.design.blue_peak_nm, 600.0);
  EXPECT_FALSE(app.pending_since.has_value());
  ui.press_enter(app, t);
  EXPECT_EQ(app.design.blue_peak_nm, 540.0);
  EXPECT_EQ(app.pending_since, t);
  EXPECT_TRUE(ui.shown("已限制在 440–540 nm"));

  // Leaving the field confirms too; the note follows the field that was held last.
  ui.type_into(app, "current_ma", "0", t);
  ui.type_into(app, "green_peak_nm", "525.5", t);
  EXPECT_EQ(app.design.current_ma, 1.0);
  EXPECT_TRUE(ui.shown("已限制在 1–500 mA"));
  EXPECT_FALSE(ui.shown("已限制在 440–540 nm"));
  ui.press_enter(app, t);
  EXPECT_EQ(app.design.green_peak_nm, 525.5);
  EXPECT_TRUE(ui.shown("已限制在 1–500 mA"));

  // A value inside the range clears its own field's note.
  ui.type_into(app, "current_ma", "35", t);
  ui.press_enter(app, t);
  EXPECT_EQ(app.design.current_ma, 35.0);
  EXPECT_EQ(ui.shown_starting("已限制在"), "");

  ui.type_into(app, "x", "0.2745", t);
  ui.press_enter(app, t);
  EXPECT_EQ(app.design.target.x, 0.2745);  // the field keeps every digit typed
  EXPECT_TRUE(ui.shown("自动寻优（0.27, 0.26 ± 0.005）"));

  ui.type_into(app, "panel_luminance", "9000", t);
  ui.press_enter(app, t);
  EXPECT_EQ(app.design.panel->luminance_cd_m2, max_panel_luminance_cd_m2);

  ui.click(app, "手动占比", t);
  ui.type_into(app, "share_B", "12", t);
  ui.press_enter(app, t);
  ui.type_into(app, "share_G", "-1", t);
  ui.press_enter(app, t);
  EXPECT_EQ(std::get<spectrum_lumora::ManualMode>(app.design.mode).ratio,
            (std::array<double, 3>{10.0, 0.0, 1.0}));
}

// The tolerance field edits the request's own tolerance: typed, held to its range with a note,
// named in the automatic mode's label and sent to the pipeline.
TEST_F(WindowState, TheToleranceFieldEditsTheTargetToleranceOfTheRequest) {
  settle_first(report_outcome());
  pipeline->plan.push_back(report_outcome());
  const Clock::time_point t = t0 + 5s;
  ui.type_into(app, "tolerance", "0.2", t);
  ui.press_enter(app, t);
  EXPECT_EQ(app.design.target.tolerance, max_target_tolerance);
  EXPECT_TRUE(ui.shown("已限制在 0–0.05"));
  ui.type_into(app, "tolerance", "0.0125", t);
  ui.press_enter(app, t);
  EXPECT_EQ(ui.shown_starting("已限制在"), "");
  EXPECT_TRUE(ui.shown("自动寻优（0.27, 0.26 ± 0.0125）"));
  ui.frame(app, t + 1s);
  wait_for_worker(app);
  ASSERT_EQ(pipeline->request_count(), 2u);
  EXPECT_EQ(pipeline->requests[1].target.tolerance, 0.0125);
}

// The manual shares survive a trip through the automatic mode, whose request has no ratio.
TEST_F(WindowState, ManualSharesComeBackAfterTheAutomaticMode) {
  settle_first(report_outcome());
  pipeline->plan.push_back(report_outcome());
  const Clock::time_point t = t0 + 5s;
  ui.click(app, "手动占比", t);
  ui.type_into(app, "share_R", "2.5", t);
  ui.press_enter(app, t);
  ui.click(app, "自动寻优（0.27, 0.26 ± 0.005）", t);
  EXPECT_TRUE(std::holds_alternative<spectrum_lumora::AutoMode>(app.design.mode));
  ui.click(app, "手动占比", t);
  ui.frame(app, t + 1s);
  wait_for_worker(app);
  ASSERT_EQ(pipeline->request_count(), 2u);
  const auto* manual = std::get_if<spectrum_lumora::ManualMode>(&pipeline->requests[1].mode);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->ratio, (std::array<double, 3>{1.0, 1.0, 2.5}));
}

TEST(WindowChannel, SendAfterTheReceiverIsGoneIsDroppedAndDisconnectFollowsTheQueue) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_TRUE(std::holds_alternative<Empty>(rx.try_recv()));
  EXPECT_TRUE(tx.send(7));
  { auto gone = std::move(tx); }
  // Messages sent before the sender went are still delivered, then the disconnection.
  EXPECT_EQ(std::get<int>(rx.try_recv()), 7);
  EXPECT_TRUE(std::holds_alternative<Disconnected>(rx.try_recv()));

  int woken = 0;
  auto [tx2, rx2] = make_channel<int>([&woken] { ++woken; });
  { auto gone = std::move(rx2); }
  EXPECT_FALSE(tx2.send(1));
  EXPECT_EQ(woken, 0);
}

}  // namespace
}  // namespace lumora::app
