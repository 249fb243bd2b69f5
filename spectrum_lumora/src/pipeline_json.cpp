#include "spectrum_lumora/pipeline_json.hpp"

#include "spectrum_checker/checks_json.hpp"
#include "spectrum_colorimeter/channels_json.hpp"
#include "spectrum_display/display_json.hpp"

namespace spectrum_lumora {
namespace {

using Json = nlohmann::json;

Json to_json(const TargetWhitePoint& target) {
  return Json{{"x", target.x}, {"y", target.y}, {"tolerance", target.tolerance}};
}

Json to_json(const GeneratedChannel& channel) {
  return Json{{"peak_nm", channel.peak_nm},
              {"current_ma", channel.current_ma},
              {"intensities", channel.intensities},
              {"warnings", channel.warnings}};
}

Json to_json(const OptimizeSummary& summary) {
  return Json{{"shares", summary.shares},
              {"x", summary.x},
              {"y", summary.y},
              {"evals", summary.evals},
              {"method", summary.method}};
}

}  // namespace

Json to_json(const StudioReport& report) {
  Json json{{"mode", report.mode},
            {"blue", to_json(report.blue)},
            {"green", to_json(report.green)},
            {"red_normalized", report.red_normalized},
            {"blue_normalized", report.blue_normalized},
            {"green_normalized", report.green_normalized},
            {"shares", report.shares},
            {"white_spectrum", report.white_spectrum},
            {"white_xy", report.white_xy},
            {"target", to_json(report.target)},
            {"target_hit", report.target_hit},
            {"optimize", to_json(report.optimize)},
            {"channels", spectrum_colorimeter::to_json(report.channels)},
            {"check", spectrum_checker::to_json(report.check)}};
  // Only a request that asked for the panel gets the key, so other reports stay as they were.
  if (report.panel) json["panel"] = spectrum_display::to_json(*report.panel);
  return json;
}

}  // namespace spectrum_lumora
