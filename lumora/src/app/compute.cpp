#include "app/compute.hpp"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

namespace lumora::app {

Outcome run_pipeline(const spectrum_lumora::StudioInput& input) {
  auto report = spectrum_lumora::run(input);
  if (!report) return Outcome(std::in_place_index<1>, spectrum_lumora::to_string(report.error()));
  return Outcome(std::in_place_index<0>, std::move(*report));
}

void start_worker(ComputeFn compute, spectrum_lumora::StudioInput input,
                  Sender<ComputeMsg> sender) {
  try {
    std::thread([compute = std::move(compute), input = std::move(input),
                 sender = std::move(sender)]() mutable {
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
    }).detach();
  } catch (const std::system_error& e) {
    // Without a worker the window could never show a result again.
    std::cerr << "Error: cannot start the computation thread: " << e.what() << '\n';
    std::abort();
  }
}

}  // namespace lumora::app
