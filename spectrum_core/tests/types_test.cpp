#include "spectrum_core/types.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "spectrum_core/types_json.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SamplingGrid, StandardGridIsTheWholeNumbers380To780) {
  const std::vector<double> grid = SamplingConfig{}.grid();
  ASSERT_EQ(grid.size(), spectrum_grid::count);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    ASSERT_EQ(grid[i], 380.0 + static_cast<double>(i)) << i;
  }
  EXPECT_EQ(grid.back(), 780.0);
}

TEST(SamplingGrid, RoundsTheStepCountAndComputesEachEntryFromItsIndex) {
  struct Case {
    SamplingConfig sampling;
    std::vector<double> grid;
  };
  const Case cases[] = {
      // 3.33... steps round to 3; the last entry is 3 * 0.3 + 0, short of the end.
      {{0, 1, 0.3}, {0, 0.3, 0.6, 0.8999999999999999}},
      // Half a step rounds away from zero; the last entry lies beyond the end.
      {{0, 0.5, 1}, {0, 1}},
      {{1, 0, 1}, {}},
      {{0, -0.5, 1}, {}},
      // A running sum would give 0.30000000000000004 at index 3.
      {{0, 0.3, 0.1}, {0, 0.1, 0.2, 0.30000000000000004}},
      {{5, 5, 1}, {5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.sampling.grid(), c.grid)
        << c.sampling.start_nm << " " << c.sampling.end_nm << " " << c.sampling.step_nm;
  }
}

TEST(SamplingGrid, RefusesUnboundedConfigurationsWithAnEmptyList) {
  EXPECT_EQ(grid_count({0, 1, 0}), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(grid_count({1, 0, 0}), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(grid_count({0, 1e300, 1e-300}), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(grid_count({0, 1, nan}), 0);
  EXPECT_EQ(grid_count({0, inf, 1}), std::numeric_limits<std::int64_t>::max());

  EXPECT_TRUE((SamplingConfig{0, 1, 0}.grid().empty()));
  EXPECT_TRUE((SamplingConfig{0, 1, 1e-300}.grid().empty()));
  EXPECT_TRUE((SamplingConfig{0, inf, 1}.grid().empty()));
  EXPECT_TRUE((SamplingConfig{0, static_cast<double>(max_grid_count) + 1, 1}.grid().empty()));

  // The largest accepted grid is still built in full, ending on its last entry.
  const auto largest = SamplingConfig{0, static_cast<double>(max_grid_count), 1}.grid();
  ASSERT_EQ(largest.size(), static_cast<std::size_t>(max_grid_count) + 1);
  EXPECT_EQ(largest.back(), static_cast<double>(max_grid_count));

  // A NaN quotient counts as zero steps: one entry, the start (times a NaN step).
  const auto nan_step = SamplingConfig{0, 1, nan}.grid();
  ASSERT_EQ(nan_step.size(), 1u);
  EXPECT_TRUE(std::isnan(nan_step[0]));
  EXPECT_EQ((SamplingConfig{2, 2, 0}.grid()), (std::vector<double>{2}));
}

// The reader's fault text without its " at line L column C" (the parser's business).
std::string what(const std::string& error) { return error.substr(0, error.rfind(" at line ")); }

spectrum_text::JsonValue parse(const char* text) {
  auto tree = spectrum_text::parse_json(text);
  EXPECT_TRUE(tree) << tree.error();
  return tree ? *tree : spectrum_text::JsonValue{};
}

TEST(RequestJson, WritesFieldsInDeclarationOrder) {
  SpectrumRequest request;
  request.final_peak_nm = 450;
  request.current_ma = 20;
  EXPECT_EQ(to_json(request).dump(),
            R"({"final_peak_nm":450.0,"current_ma":20.0,)"
            R"("sampling":{"start_nm":380.0,"end_nm":780.0,"step_nm":1.0},)"
            R"("operating_mode":"transient","normalization":"peak","extensions":{}})");
  const SpectrumMetrics metrics{1, 2, 3, 4, 5, 6, 7, 401};
  EXPECT_EQ(to_json(metrics).dump(),
            R"({"requested_final_peak_nm":1.0,"sampled_peak_nm":2.0,"target_fwhm_nm":3.0,)"
            R"("sampled_fwhm_nm":4.0,"left_half_max_nm":5.0,"right_half_max_nm":6.0,)"
            R"("centroid_nm":7.0,"sample_count":401})");
  EXPECT_EQ(to_json(SpectrumPoint{450, 0.5}).dump(),
            R"({"wavelength_nm":450.0,"relative_intensity":0.5})");
}

TEST(RequestJson, ReadsBackAndDefaultsSamplingAndExtensions) {
  SpectrumRequest request;
  request.final_peak_nm = 465.5;
  request.current_ma = 60;
  request.sampling = {0, 1, 0.3};
  const auto round_trip = spectrum_request_from_json(parse(to_json(request).dump().c_str()));
  ASSERT_TRUE(round_trip) << round_trip.error();
  EXPECT_EQ(*round_trip, request);

  const auto bare = spectrum_request_from_json(parse(
      R"({"final_peak_nm": 450, "current_ma": 20, "operating_mode": "transient",
          "normalization": "peak", "unknown": 1})"));
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->sampling, SamplingConfig{});
  EXPECT_EQ(bare->final_peak_nm, 450);
}

TEST(RequestJson, RejectsMissingKeysWrongTypesAndUnknownSpellings) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"current_ma": 20, "operating_mode": "transient", "normalization": "peak"})",
       "missing field `final_peak_nm`"},
      {R"({"final_peak_nm": 450, "current_ma": 20, "normalization": "peak"})",
       "missing field `operating_mode`"},
      {R"({"final_peak_nm": 450, "current_ma": 20, "operating_mode": "steady",)"
       R"( "normalization": "peak"})",
       "unknown variant `steady`, expected `transient`"},
      {R"({"final_peak_nm": 450, "current_ma": 20, "operating_mode": "transient",)"
       R"( "normalization": "area"})",
       "unknown variant `area`, expected `peak`"},
      {R"({"final_peak_nm": "450", "current_ma": 20})",
       "invalid type: string \"450\", expected f64"},
      {R"({"final_peak_nm": 450, "current_ma": 20, "sampling": {"start_nm": 380,)"
       R"( "end_nm": 780}, "operating_mode": "transient", "normalization": "peak"})",
       "missing field `step_nm`"},
      {R"({"final_peak_nm": 450, "current_ma": 20, "sampling": [], )"
       R"("operating_mode": "transient", "normalization": "peak"})",
       "invalid type: sequence, expected struct SamplingConfig"},
  };
  for (const auto& c : cases) {
    const auto request = spectrum_request_from_json(parse(c.text));
    ASSERT_FALSE(request) << c.text;
    EXPECT_EQ(what(request.error()), c.error);
    EXPECT_TRUE(request.error().starts_with(c.error + std::string(" at line 1 column ")));
  }
}

TEST(MetricsJson, SampleCountMustBeANonNegativeInteger) {
  const char* base =
      R"({"requested_final_peak_nm":1,"sampled_peak_nm":2,"target_fwhm_nm":3,)"
      R"("sampled_fwhm_nm":4,"left_half_max_nm":5,"right_half_max_nm":6,"centroid_nm":7,)";
  const auto good =
      spectrum_metrics_from_json(parse((std::string(base) + R"("sample_count":401})").c_str()));
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(*good, (SpectrumMetrics{1, 2, 3, 4, 5, 6, 7, 401}));
  const auto fraction =
      spectrum_metrics_from_json(parse((std::string(base) + R"("sample_count":401.0})").c_str()));
  ASSERT_FALSE(fraction);
  EXPECT_EQ(what(fraction.error()), "invalid type: floating point `401.0`, expected u64");
  const auto negative =
      spectrum_metrics_from_json(parse((std::string(base) + R"("sample_count":-1})").c_str()));
  ASSERT_FALSE(negative);
  EXPECT_EQ(what(negative.error()), "invalid value: integer `-1`, expected u64");
}

}  // namespace
}  // namespace spectrum_core
