#include "app/key_taps.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <utility>

namespace lumora::app {
namespace {

bool contains(const std::vector<int>& keys, int key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool has_held(const KeyTaps& taps, int key) {
  return std::any_of(taps.held.begin(), taps.held.end(),
                     [key](const KeyEvent& e) { return e.key == key; });
}

bool is_modifier(int key) {
  return key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL ||
         key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT || key == GLFW_KEY_LEFT_ALT ||
         key == GLFW_KEY_RIGHT_ALT || key == GLFW_KEY_LEFT_SUPER || key == GLFW_KEY_RIGHT_SUPER;
}

}  // namespace

bool admit_key_event(KeyTaps& taps, const KeyEvent& event) {
  // Later events of a key already held back wait behind it, so their order is kept. A modifier's
  // release waits as well while another key pressed since the last frame has not been seen, so a
  // quick Ctrl+S is seen with Ctrl still down, whichever key is let go first.
  const bool other_unseen =
      !taps.held.empty() ||
      std::any_of(taps.pressed_since_frame.begin(), taps.pressed_since_frame.end(),
                  [&](int key) { return key != event.key; });
  const bool hold =
      has_held(taps, event.key) ||
      (event.action == GLFW_RELEASE && contains(taps.pressed_since_frame, event.key)) ||
      (event.action == GLFW_RELEASE && is_modifier(event.key) && other_unseen);
  if (hold) {
    taps.held.push_back(event);
    return false;
  }
  if (event.action == GLFW_PRESS && !contains(taps.pressed_since_frame, event.key)) {
    taps.pressed_since_frame.push_back(event.key);
  }
  return true;
}

std::vector<KeyEvent> release_held_keys(KeyTaps& taps) {
  taps.pressed_since_frame.clear();
  // The held events are admitted afresh: a second tap held behind the first waits another frame.
  std::vector<KeyEvent> ready;
  for (const KeyEvent& event : std::exchange(taps.held, {})) {
    if (admit_key_event(taps, event)) ready.push_back(event);
  }
  return ready;
}

}  // namespace lumora::app
