#pragma once
// The frame of the desktop application: it takes the outcomes of the background work, starts the
// debounced computation and draws the menu and the panels over the state in state.hpp.

#include "app/state.hpp"

namespace lumora::app {

// When the event loop should draw the next frame.
struct FrameRequest {
  enum class Kind {
    on_input,  // only when an input event arrives
    at_once,   // immediately (a computation is running and its channel must be polled)
    at,        // at `deadline` at the latest (a pending change must start its computation)
  };
  Kind kind = Kind::on_input;
  Clock::time_point deadline{};
};

// Takes the running computation's outcome if it has arrived, without waiting.
void poll_compute(LumoraApp& app);
// Starts a computation when none runs and the last change is at least a second old.
void maybe_start_compute(LumoraApp& app, Clock::time_point now);
// What the loop must do after a frame drawn at `now`: frames follow each other while a
// computation or an exploration job runs; idle, none is drawn until an input arrives.
FrameRequest frame_request(const LumoraApp& app, Clock::time_point now);

// One frame in the current Dear ImGui context: poll, start, draw the menu and both panels.
FrameRequest update(LumoraApp& app, Clock::time_point now);

}  // namespace lumora::app
