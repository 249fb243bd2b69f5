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

}  // namespace

bool admit_key_event(KeyTaps& taps, const KeyEvent& event) {
  // Later events of a key already held back wait behind it, so their order is kept.
  const bool hold = has_held(taps, event.key) ||
                    (event.action == GLFW_RELEASE && contains(taps.pressed_since_frame, event.key));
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
