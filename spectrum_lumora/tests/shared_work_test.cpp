// What a run does not redo: the built-in documents are read once per process and the white goes
// to the checker as the record its JSON document would give. Both must be invisible: the same
// judgement as through the document, the same answers from runs started together on several
// threads as from one run alone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "spectrum_checker/checks.hpp"
#include "spectrum_checker/checks_json.hpp"
#include "spectrum_colorimeter/cie.hpp"
#include "spectrum_colorimeter/cie_json.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_lumora/api.hpp"
#include "spectrum_lumora/pipeline.hpp"
#include "spectrum_lumora/pipeline_json.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_lumora {
namespace {

// The checker's answer to the white's document, written as the pipeline would write it.
std::string judged_through_document(const std::vector<double>& white) {
  nlohmann::json wavelengths = nlohmann::json::array();
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    wavelengths.push_back(spectrum_grid::nm_at(i));
  }
  const nlohmann::json document = {{"spectrum", white}, {"wavelengths", std::move(wavelengths)}};
  const auto report = spectrum_checker::judge_text(
      spectrum_text::write_json(document, spectrum_text::JsonStyle::Compact),
      standard_judge_config());
  if (!report) return "白光判定失败: " + spectrum_checker::to_string(report.error());
  return spectrum_text::write_json(spectrum_checker::to_json(*report),
                                   spectrum_text::JsonStyle::Indented);
}

std::string judged_directly(const std::vector<double>& white) {
  const auto report = judge_white(white);
  if (!report) return to_string(report.error());
  return spectrum_text::write_json(spectrum_checker::to_json(*report),
                                   spectrum_text::JsonStyle::Indented);
}

TEST(JudgeWhite, GivesWhatTheWhitesDocumentGives) {
  const auto design = run(StudioInput{});
  ASSERT_TRUE(design);
  const std::vector<double> white = design->white_spectrum;
  const auto with = [&](std::vector<std::pair<std::size_t, double>> changes) {
    auto changed = white;
    for (const auto& [index, value] : changes) changed[index] = value;
    return changed;
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<double>> whites = {
      white,
      // Values the document writes null (missing samples, counted by the checker).
      with({{3, NAN}, {70, inf}, {400, -inf}}),
      // Negative zero, a subnormal, negatives and numbers that take the exponent form.
      with({{0, -0.0}, {1, 5e-324}, {2, -1e-7}, {80, 1e300}, {250, 1.5e16}}),
      std::vector<double>(spectrum_grid::count, 0.0),         // nothing to judge
      std::vector<double>(white.begin(), white.begin() + 3),  // off the grid
  };
  for (std::size_t i = 0; i < whites.size(); ++i) {
    EXPECT_EQ(judged_directly(whites[i]), judged_through_document(whites[i])) << "white " << i;
  }
}

TEST(Run, RunsStartedTogetherAnswerAsOneRunAlone) {
  // Run on its own (tools/ci/10-sanitize.sh does, under ThreadSanitizer), the threads also race
  // to the first use of the built-in documents.
  const std::vector<std::string> requests = {
      "{}", R"({"mode": {"manual": [1, 2, 3]}, "current_ma": 60})",
      R"({"target": {"x": 0.27, "y": 0.26, "tolerance": 0}, "blue_peak_nm": 452})",
      R"({"green_peak_nm": 600})"};
  std::vector<std::string> answers(requests.size() * 2);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([&, i] { answers[i] = run_json(requests[i % requests.size()]); });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i], run_json(requests[i % requests.size()])) << requests[i % requests.size()];
  }
  EXPECT_TRUE(answers[3].starts_with("{\"api_version\":\"1.0\",\"error\":\"光谱生成失败: "));
}

// The report text is written straight from the report; it must be the text of the tree that
// to_json builds, byte for byte, for reports with and without every optional part.
TEST(SuccessJson, WritesTheTextOfTheReportsTree) {
  std::string zero_filter = "[0";
  for (std::size_t i = 1; i < spectrum_grid::count; ++i) zero_filter += ",0";
  zero_filter += "]";
  std::string flat_red = "[1";
  for (std::size_t i = 1; i < spectrum_grid::count; ++i) flat_red += i < 200 ? ",0" : ",1";
  flat_red += "]";
  const std::string requests[] = {
      "{}",
      R"({"panel": {}})",
      R"({"mode": {"manual": [1, 0.5, 2]}, "current_ma": 3, "green_peak_nm": 535})",
      R"({"target": {"x": 0.28, "y": 0.29, "tolerance": 0}})",
      R"({"mode": {"manual": [1, 1, 1]}, "overrides": {"cf_b": )" + zero_filter + "}}",
      R"({"overrides": {"red": )" + flat_red + R"(}, "panel": {"luminance_cd_m2": 1e9}})",
  };
  for (const std::string& request : requests) {
    const auto input = parse_studio_input(request);
    ASSERT_TRUE(input) << request;
    const auto report = run(*input);
    ASSERT_TRUE(report) << request << ": " << to_string(report.error());
    const nlohmann::json tree = {
        {"api_version", api_version}, {"ok", true}, {"report", to_json(*report)}};
    EXPECT_EQ(success_json(*report),
              spectrum_text::write_json(tree, spectrum_text::JsonStyle::Indented))
        << request;
  }
}

}  // namespace
}  // namespace spectrum_lumora
