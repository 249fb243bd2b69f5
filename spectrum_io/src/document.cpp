#include "spectrum_io/document.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "spectrum_core/json_fields.hpp"
#include "spectrum_core/model_json.hpp"
#include "spectrum_core/types_json.hpp"
#include "spectrum_core/warning_json.hpp"
#include "spectrum_text/json_read.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_io {

namespace {

using spectrum_text::JsonValue;

constexpr std::string_view schema_version_1 = "1.0";
constexpr std::string_view current_app_version = "0.1.0";

std::unexpected<SpectrumIoError> json_failure(std::string message) {
  return std::unexpected(SpectrumIoError{JsonFailure{std::move(message)}});
}

std::unexpected<SpectrumIoError> contract_violation(std::string message) {
  return std::unexpected(SpectrumIoError{ContractViolation{std::move(message)}});
}

template <class Record, class Read>
std::expected<std::vector<Record>, std::string> read_list(const JsonValue& value, Read read) {
  const auto array = spectrum_text::read_array(value, "a sequence");
  if (!array) return std::unexpected(array.error());
  std::vector<Record> records;
  records.reserve((*array)->size());
  for (const JsonValue& element : **array) {
    auto record = read(element);
    if (!record) return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
  return records;
}

std::expected<SpectrumDocument, std::string> document_from_json(const JsonValue& value) {
  const auto object = spectrum_core::open_object(value, "struct SpectrumDocument");
  if (!object) return std::unexpected(object.error());
  SpectrumDocument document;

  auto schema = object->text("schema_version");
  if (!schema) return std::unexpected(schema.error());
  document.schema_version = std::move(*schema);
  auto app = object->text("app_version");
  if (!app) return std::unexpected(app.error());
  document.app_version = std::move(*app);

  auto model = object->member("model", spectrum_core::model_metadata_from_json);
  if (!model) return std::unexpected(model.error());
  document.model = std::move(*model);
  const auto input = object->member("input", spectrum_core::spectrum_request_from_json);
  if (!input) return std::unexpected(input.error());
  document.input = *input;
  const auto metrics = object->member("metrics", spectrum_core::spectrum_metrics_from_json);
  if (!metrics) return std::unexpected(metrics.error());
  document.metrics = *metrics;

  auto spectrum = object->member("spectrum", [](const JsonValue& member) {
    return read_list<spectrum_core::SpectrumPoint>(member, spectrum_core::spectrum_point_from_json);
  });
  if (!spectrum) return std::unexpected(spectrum.error());
  document.spectrum = std::move(*spectrum);
  auto warnings = object->member("warnings", [](const JsonValue& member) {
    return read_list<spectrum_core::ModelWarning>(member, spectrum_core::model_warning_from_json);
  });
  if (!warnings) return std::unexpected(warnings.error());
  document.warnings = std::move(*warnings);

  // Required here, unlike inside a bare request.
  const auto extensions = object->member("extensions", spectrum_core::extensions_from_json);
  if (!extensions) return std::unexpected(extensions.error());
  return document;
}

}  // namespace

std::uint64_t expected_point_count(const spectrum_core::SamplingConfig& sampling) {
  const double quotient = std::round((sampling.end_nm - sampling.start_nm) / sampling.step_nm);
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t intervals = 0;
  if (quotient >= 18446744073709551616.0) {  // 2^64
    intervals = largest;
  } else if (quotient > 0) {
    intervals = static_cast<std::uint64_t>(quotient);
  }
  // A step of zero would otherwise wrap the count to 0 and pass an empty spectrum.
  return intervals == largest ? largest : intervals + 1;
}

SpectrumDocument SpectrumDocument::from_result(const spectrum_core::SpectrumResult& result) {
  return SpectrumDocument{
      .schema_version = std::string(schema_version_1),
      .app_version = std::string(current_app_version),
      .model = result.metadata,
      .input = result.request,
      .metrics = result.metrics,
      .spectrum = result.points,
      .warnings = result.warnings,
      .extensions = {},
  };
}

std::expected<std::string, SpectrumIoError> SpectrumDocument::to_pretty_json() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["schema_version"] = schema_version;
  j["app_version"] = app_version;
  j["model"] = spectrum_core::to_json(model);
  j["input"] = spectrum_core::to_json(input);
  j["metrics"] = spectrum_core::to_json(metrics);
  j["spectrum"] = nlohmann::ordered_json::array();
  for (const auto& point : spectrum) j["spectrum"].push_back(spectrum_core::to_json(point));
  j["warnings"] = nlohmann::ordered_json::array();
  for (const auto& warning : warnings) j["warnings"].push_back(spectrum_core::to_json(warning));
  j["extensions"] = spectrum_core::to_json(extensions);
  // Members in the records' declaration order, unlike the sorted reports.
  return spectrum_text::write_json(j, spectrum_text::JsonStyle::Indented);
}

std::expected<SpectrumDocument, SpectrumIoError> SpectrumDocument::from_json_str(
    std::string_view text) {
  const auto tree = spectrum_text::parse_json(text);
  if (!tree) return json_failure(tree.error());
  auto document = document_from_json(*tree);
  if (!document) return json_failure(std::move(document.error()));
  return std::move(*document);
}

std::expected<void, SpectrumIoError> SpectrumDocument::validate() const {
  if (schema_version != schema_version_1) {
    return contract_violation("schema_version 应为 " + quoted_text(schema_version_1) + "，实际为 " +
                              quoted_text(schema_version));
  }
  const std::uint64_t expected = expected_point_count(input.sampling);
  if (spectrum.size() != expected) {
    return contract_violation("光谱点数应为 " + std::to_string(expected) + "，实际为 " +
                              std::to_string(spectrum.size()));
  }
  return {};
}

}  // namespace spectrum_io
