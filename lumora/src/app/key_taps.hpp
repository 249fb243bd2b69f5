#pragma once
// Dear ImGui 1.86 reads the keyboard as "which keys are down" once per frame. The window draws
// only when woken, so a quick tap whose press and release both arrive before the next frame
// (a fast typist, a slow frame, a remote session, a test driver) would never be seen: Enter
// would not confirm a typed value. The keeper holds back such a release until a frame has seen
// the key down, and a modifier's release behind it, so a quick shortcut keeps its modifier.

#include <vector>

namespace lumora::app {

struct KeyEvent {
  int key = 0;
  int scancode = 0;
  int action = 0;  // GLFW_PRESS, GLFW_RELEASE or GLFW_REPEAT
  int mods = 0;
};

struct KeyTaps {
  std::vector<int> pressed_since_frame;  // keys pressed since the last frame began
  std::vector<KeyEvent> held;            // events waiting for the next frame, in order
};

// Whether the event goes to Dear ImGui now; otherwise the keeper holds it.
bool admit_key_event(KeyTaps& taps, const KeyEvent& event);

// Called once a frame has read the keyboard: starts a new frame's record and returns the held
// events that may go now, to be passed on in order. A non-empty result needs one more frame.
std::vector<KeyEvent> release_held_keys(KeyTaps& taps);

}  // namespace lumora::app
