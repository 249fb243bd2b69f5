#include "app/compute.hpp"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <utility>

namespace lumora::app {

Outcome run_pipeline(const spectrum_lumora::StudioInput& input) {
  auto report = spectrum_lumora::run(input);
  if (!report) return Outcome(std::in_place_index<1>, spectrum_lumora::to_string(report.error()));
  return Outcome(std::in_place_index<0>, std::move(*report));
}

spectrum_work::Job start_job(std::move_only_function<void(spectrum_work::Progress&)> work,
                             std::string_view what) {
  try {
    return spectrum_work::Job::start(std::move(work));
  } catch (const std::system_error& e) {
    std::cerr << "Error: cannot start the " << what << " thread: " << e.what() << '\n';
    std::abort();
  }
}

spectrum_work::Job start_compute(ComputeFn compute, spectrum_lumora::StudioInput input,
                                 Sender<ComputeMsg> sender) {
  // The pipeline has no point to stop at: a window that goes waits for the one run it started.
  return start_job(
      [compute = std::move(compute), input = std::move(input),
       sender = std::move(sender)](spectrum_work::Progress&) mutable {
        // A computation that dies with an exception ends the worker without a message; the
        // sender's destruction then tells the window that the worker is gone.
        std::unique_ptr<Outcome> outcome;
        const auto started = std::chrono::steady_clock::now();
        try {
          outcome = std::make_unique<Outcome>(compute(input));
        } catch (...) {
          return;
        }
        sender.send(ComputeMsg{std::move(outcome), std::chrono::steady_clock::now() - started});
      },
      "computation");
}

}  // namespace lumora::app
