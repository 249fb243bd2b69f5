#pragma once
// The background computation of the window: one worker thread per computation, which runs the
// pipeline on its own copy of the request and hands the outcome back over a fresh channel.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/channel.hpp"
#include "spectrum_lumora/pipeline.hpp"

namespace lumora::app {

// The report of a computation, or the display text of its error.
using Outcome = std::variant<spectrum_lumora::StudioReport, std::string>;

// A report is large (a dozen spectra of 401 samples), so the message owns it in a block of its
// own and moving it through the channel moves one pointer.
struct ComputeMsg {
  std::unique_ptr<Outcome> outcome;
  std::chrono::steady_clock::duration elapsed{};  // what the computation took on the worker
};

// Turns a request into an outcome; runs on the worker thread, so it must not touch UI state.
using ComputeFn = std::function<Outcome(const spectrum_lumora::StudioInput&)>;

// The pipeline's `run`, its error turned into the display text.
Outcome run_pipeline(const spectrum_lumora::StudioInput& input);

// Starts a detached worker that owns `input` and `sender`, computes and sends one message. A
// send to a receiver that has gone is dropped silently. The process stops with a message on
// standard error if the operating system refuses the thread.
void start_worker(ComputeFn compute, spectrum_lumora::StudioInput input, Sender<ComputeMsg> sender);

}  // namespace lumora::app
