// One full frame of the window drawn in a Dear ImGui context without a screen: menu, side panel,
// both plots (channel overlay and all five reference gamuts on), key figures, judgement, panel
// analysis and coverage table, with the report of the default design. What the window spends on
// the CPU for a frame, short of the OpenGL calls.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <iostream>

#include "app/app.hpp"
#include "app/fonts.hpp"

namespace {

using lumora::app::Clock;
using lumora::app::LumoraApp;

void BM_FullFrame(benchmark::State& state) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 840);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::StyleColorsLight();
  // The window's own fonts, so text layout costs what it costs on screen.
  lumora::app::FontBook fonts = lumora::app::FontBook::load(lumora::app::system_font_search());
  lumora::app::install_cjk_fonts(io, fonts);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

  LumoraApp app;
  lumora::app::Outcome outcome = lumora::app::run_pipeline(app.design);
  if (outcome.index() != 0) {
    std::cerr << "the default design failed: " << std::get<1>(outcome) << '\n';
    std::abort();
  }
  app.report = std::move(std::get<0>(outcome));
  app.show_channel_overlay = true;
  app.chromaticity.references.fill(true);
  const Clock::time_point now = Clock::now();
  // The first frames note every text; the atlas then holds every glyph, as in the window.
  for (int i = 0; i < 3; ++i) {
    ImGui::NewFrame();
    lumora::app::update(app, now);
    ImGui::Render();
    if (fonts.needs_rebuild()) {
      fonts.build(*io.Fonts);
      io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
  }

  for (auto _ : state) {
    ImGui::NewFrame();
    lumora::app::update(app, now);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  // How much a frame draws, so a result can be told from one that skipped the plots.
  state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
  ImGui::DestroyContext();
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
