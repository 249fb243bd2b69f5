#include "spectrum_io/document.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "spectrum_core/model.hpp"
#include "spectrum_core/model_json.hpp"
#include "spectrum_core/template.hpp"
#include "spectrum_io/baseline.hpp"
#include "spectrum_text/json_read.hpp"

namespace spectrum_io {
namespace {

using spectrum_core::SpectrumRequest;

spectrum_core::SpectrumResult predict_450_20() {
  const auto baseline = BaselineSpectrum::from_json_str(builtin_baseline_json()).value();
  const auto prepared = spectrum_core::PreparedTemplate::prepare(baseline.to_template_data());
  SpectrumRequest request;
  request.final_peak_nm = 450;
  request.current_ma = 20;
  return spectrum_core::InGanBlueV1Model(prepared.value()).predict(request).value();
}

std::string text_of(const std::expected<void, SpectrumIoError>& result) {
  return result ? "(valid)" : to_string(result.error());
}

TEST(SpectrumDocument, WritesAPredictionInDeclarationOrderAndReadsItBack) {
  const spectrum_core::SpectrumResult result = predict_450_20();
  const SpectrumDocument document = SpectrumDocument::from_result(result);
  EXPECT_EQ(document.schema_version, "1.0");
  EXPECT_EQ(document.app_version, "0.1.0");
  EXPECT_EQ(document.model, result.metadata);
  EXPECT_EQ(document.input, result.request);
  EXPECT_EQ(document.metrics, result.metrics);
  EXPECT_EQ(document.spectrum, result.points);
  EXPECT_EQ(document.warnings, result.warnings);
  EXPECT_EQ(text_of(document.validate()), "(valid)");

  const auto text = document.to_pretty_json();
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->ends_with("\n"));
  const auto tree = spectrum_text::parse_json(*text);
  ASSERT_TRUE(tree) << tree.error();
  const auto& members = std::get<spectrum_text::JsonValue::Object>(tree->data);
  std::vector<std::string> keys;
  for (const auto& [key, value] : members) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"schema_version", "app_version", "model", "input",
                                            "metrics", "spectrum", "warnings", "extensions"}));
  EXPECT_EQ(std::get<spectrum_text::JsonValue::Array>(members[5].second.data).size(), 401u);
  EXPECT_EQ(std::get<spectrum_text::JsonValue::Array>(members[6].second.data).size(), 1u);
  EXPECT_NE(text->find("\n  \"input\": {\n    \"final_peak_nm\": 450.0,\n    \"current_ma\": "
                       "20.0,\n    \"sampling\": {\n      \"start_nm\": 380.0,"),
            std::string::npos);
  EXPECT_NE(text->find("\"sample_count\": 401\n"), std::string::npos);
  EXPECT_NE(text->find("\"code\": \"SINGLE_TEMPLATE_MODEL\",\n      \"severity\": \"info\""),
            std::string::npos);

  const auto read = SpectrumDocument::from_json_str(*text);
  ASSERT_TRUE(read) << to_string(read.error());
  // Field by field, every double to the bit.
  EXPECT_EQ(read->schema_version, document.schema_version);
  EXPECT_EQ(read->app_version, document.app_version);
  EXPECT_EQ(read->model, document.model);
  EXPECT_EQ(read->input, document.input);
  EXPECT_EQ(read->metrics, document.metrics);
  EXPECT_EQ(read->spectrum, document.spectrum);
  EXPECT_EQ(read->warnings, document.warnings);
  EXPECT_EQ(read->extensions, document.extensions);
  EXPECT_EQ(text_of(read->validate()), "(valid)");
}

TEST(SpectrumDocument, PrettyFormHasItsExactShape) {
  SpectrumDocument document;
  document.schema_version = "1.0";
  document.app_version = "0.1.0";
  document.model = {"m", "1", "d", "k", "引号\"与\\"};
  document.input.final_peak_nm = 447.53;
  document.input.current_ma = 1e-7;
  document.input.sampling = {0, 1, 1};
  document.metrics = {1, 2, 3, 4, 5, 6, 7, 2};
  document.spectrum = {{0, 3.72335451840759e-07}, {1, -0.0}};
  EXPECT_EQ(text_of(document.validate()), "(valid)");
  EXPECT_EQ(document.to_pretty_json().value(),
            R"({
  "schema_version": "1.0",
  "app_version": "0.1.0",
  "model": {
    "model_id": "m",
    "model_version": "1",
    "dataset_id": "d",
    "model_kind": "k",
    "description": "引号\"与\\"
  },
  "input": {
    "final_peak_nm": 447.53,
    "current_ma": 1e-7,
    "sampling": {
      "start_nm": 0.0,
      "end_nm": 1.0,
      "step_nm": 1.0
    },
    "operating_mode": "transient",
    "normalization": "peak",
    "extensions": {}
  },
  "metrics": {
    "requested_final_peak_nm": 1.0,
    "sampled_peak_nm": 2.0,
    "target_fwhm_nm": 3.0,
    "sampled_fwhm_nm": 4.0,
    "left_half_max_nm": 5.0,
    "right_half_max_nm": 6.0,
    "centroid_nm": 7.0,
    "sample_count": 2
  },
  "spectrum": [
    {
      "wavelength_nm": 0.0,
      "relative_intensity": 3.72335451840759e-7
    },
    {
      "wavelength_nm": 1.0,
      "relative_intensity": -0.0
    }
  ],
  "warnings": [],
  "extensions": {}
})");
  const auto read = SpectrumDocument::from_json_str(document.to_pretty_json().value());
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, document);
}

TEST(SpectrumDocument, ValidateChecksVersionThenPointCount) {
  const SpectrumDocument good = SpectrumDocument::from_result(predict_450_20());
  const std::string prefix = "内置基准光谱契约校验失败：";

  SpectrumDocument short_one = good;
  short_one.spectrum.pop_back();
  EXPECT_EQ(text_of(short_one.validate()), prefix + "光谱点数应为 401，实际为 400");

  SpectrumDocument version = good;
  version.schema_version = "1.1";
  EXPECT_EQ(text_of(version.validate()), prefix + "schema_version 应为 \"1.0\"，实际为 \"1.1\"");
  version.spectrum.pop_back();
  EXPECT_EQ(text_of(version.validate()), prefix + "schema_version 应为 \"1.0\"，实际为 \"1.1\"");

  // The implied count follows the sampling, rounded half away from zero.
  SpectrumDocument other = good;
  other.input.sampling = {0, 1, 0.3};
  EXPECT_EQ(text_of(other.validate()), prefix + "光谱点数应为 4，实际为 401");
  other.input.sampling = {0, 0.5, 1};
  EXPECT_EQ(text_of(other.validate()), prefix + "光谱点数应为 2，实际为 401");
  other.input.sampling = {1, 0, 1};
  EXPECT_EQ(text_of(other.validate()), prefix + "光谱点数应为 1，实际为 401");
  other.input.sampling = {0, 1, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(text_of(other.validate()), prefix + "光谱点数应为 1，实际为 401");
  // A step of zero implies no finite count; it saturates rather than wrapping round to 0, so an
  // empty spectrum does not pass.
  other.input.sampling = {0, 1, 0};
  other.spectrum.clear();
  EXPECT_EQ(text_of(other.validate()), prefix + "光谱点数应为 18446744073709551615，实际为 0");
}

TEST(SpectrumDocument, ReaderRequiresEveryKey) {
  const std::string text = SpectrumDocument::from_result(predict_450_20()).to_pretty_json().value();
  struct Case {
    std::string from;
    std::string to;
    const char* starts;
  };
  const Case cases[] = {
      {",\n  \"extensions\": {}", "", "JSON 处理失败：missing field `extensions` at line "},
      {"\"schema_version\"", "\"schema\"",
       "JSON 处理失败：missing field `schema_version` at line "},
      {"\"model_kind\"", "\"kind\"", "JSON 处理失败：missing field `model_kind` at line "},
      {"\"sample_count\": 401", "\"sample_count\": 401.5",
       "JSON 处理失败：invalid type: floating point `401.5`, expected u64 at line "},
      {"\"severity\": \"info\"", "\"severity\": \"notice\"",
       "JSON 处理失败：unknown variant `notice`, expected `info` or `warning` at line "},
      {"\"operating_mode\": \"transient\"", "\"operating_mode\": \"pulsed\"",
       "JSON 处理失败：unknown variant `pulsed`, expected `transient` at line "},
  };
  for (const auto& c : cases) {
    std::string changed = text;
    const auto at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    changed.replace(at, c.from.size(), c.to);
    const auto read = SpectrumDocument::from_json_str(changed);
    ASSERT_FALSE(read) << c.from;
    EXPECT_TRUE(std::holds_alternative<JsonFailure>(read.error()));
    EXPECT_TRUE(to_string(read.error()).starts_with(c.starts)) << to_string(read.error());
  }

  // Inside the request, sampling and extensions may be left out; unknown keys are ignored.
  auto bare = nlohmann::ordered_json::parse(text);
  bare["input"].erase("sampling");
  bare["input"].erase("extensions");
  bare["input"]["later"] = 1;
  bare["unknown"] = nullptr;
  const auto read = SpectrumDocument::from_json_str(bare.dump());
  ASSERT_TRUE(read) << to_string(read.error());
  EXPECT_EQ(read->input.sampling, spectrum_core::SamplingConfig{});
}

}  // namespace
}  // namespace spectrum_io
