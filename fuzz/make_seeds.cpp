// Writes the seed inputs that are best produced by the program itself into a folder: a spectrum
// document of a real prediction, and the checker document of the default design's white exactly
// as the pipeline hands it over. Usage: lumora_fuzz_seeds FOLDER

#include <cstdio>
#include <fstream>
#include <string>

#include "spectrum_core/model.hpp"
#include "spectrum_core/model_json.hpp"
#include "spectrum_core/template.hpp"
#include "spectrum_io/baseline.hpp"
#include "spectrum_io/document.hpp"
#include "spectrum_lumora/pipeline.hpp"
#include "spectrum_lumora/pipeline_json.hpp"
#include "spectrum_text/json_write.hpp"

namespace {

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];

  const auto baseline =
      spectrum_io::BaselineSpectrum::from_json_str(spectrum_io::builtin_baseline_json()).value();
  const spectrum_core::InGanBlueV1Model model(
      spectrum_core::PreparedTemplate::prepare(baseline.to_template_data()).value());
  spectrum_core::SpectrumRequest request;
  request.final_peak_nm = 530;
  request.current_ma = 10;
  const auto prediction = model.predict(request).value();
  const auto document = spectrum_io::SpectrumDocument::from_result(prediction).to_pretty_json();

  const auto report = spectrum_lumora::run(spectrum_lumora::StudioInput{}).value();
  nlohmann::json wavelengths = nlohmann::json::array();
  for (int nm = 380; nm <= 780; ++nm) wavelengths.push_back(nm);
  const nlohmann::json white = {{"spectrum", report.white_spectrum},
                                {"wavelengths", std::move(wavelengths)}};

  const bool ok = write(folder + "/document_530nm_10ma.json", document.value()) &&
                  write(folder + "/judge_default_white.json",
                        spectrum_text::write_json(white, spectrum_text::JsonStyle::Compact));
  return ok ? 0 : 1;
}
