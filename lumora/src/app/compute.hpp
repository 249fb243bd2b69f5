#pragma once
// The background computation of the window: one job per computation, which runs the pipeline on
// its own copy of the request and hands the outcome back over a fresh channel.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "app/channel.hpp"
#include "spectrum_lumora/pipeline.hpp"
#include "spectrum_work/job.hpp"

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

// A running computation: the end its outcome arrives at, and the job that sends it.
struct ComputeJob {
  Receiver<ComputeMsg> rx;
  // Last, so that it is joined before the channel's end goes.
  spectrum_work::Job job;
};

// Starts `work` on a job of its own. Without its thread the window could never show the outcome,
// so a refused thread stops the process with a message naming `what` on standard error.
spectrum_work::Job start_job(std::move_only_function<void(spectrum_work::Progress&)> work,
                             std::string_view what);

// Starts a job that owns `input` and `sender`, computes and sends one message. A send to a
// receiver that has gone is dropped silently.
spectrum_work::Job start_compute(ComputeFn compute, spectrum_lumora::StudioInput input,
                                 Sender<ComputeMsg> sender);

}  // namespace lumora::app
