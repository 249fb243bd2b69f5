// Quick key taps survive a window that reads the keyboard once per frame.

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/key_taps.hpp"

namespace lumora::app {
namespace {

constexpr int enter = GLFW_KEY_ENTER;
constexpr int a = GLFW_KEY_A;

KeyEvent press(int key) { return {key, 0, GLFW_PRESS, 0}; }
KeyEvent release(int key) { return {key, 0, GLFW_RELEASE, 0}; }

std::vector<int> actions(const std::vector<KeyEvent>& events) {
  std::vector<int> out;
  for (const KeyEvent& e : events) out.push_back(e.action);
  return out;
}

TEST(KeyTaps, ReleaseArrivingBeforeAFrameWaitsForTheFrame) {
  KeyTaps taps;
  EXPECT_TRUE(admit_key_event(taps, press(enter)));
  EXPECT_FALSE(admit_key_event(taps, release(enter)));
  // Another key is not held up by it.
  EXPECT_TRUE(admit_key_event(taps, press(a)));
  const auto ready = release_held_keys(taps);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].key, enter);
  EXPECT_EQ(ready[0].action, GLFW_RELEASE);
  EXPECT_TRUE(release_held_keys(taps).empty());
}

TEST(KeyTaps, KeyHeldAcrossAFrameIsPassedStraightThrough) {
  KeyTaps taps;
  EXPECT_TRUE(admit_key_event(taps, press(enter)));
  EXPECT_TRUE(release_held_keys(taps).empty());
  EXPECT_TRUE(admit_key_event(taps, {enter, 0, GLFW_REPEAT, 0}));
  EXPECT_TRUE(admit_key_event(taps, release(enter)));
  // A release without a press seen (focus came with the key down) goes through as well.
  EXPECT_TRUE(admit_key_event(taps, release(a)));
}

TEST(KeyTaps, DoubleTapBeforeAFrameIsSpreadOverFrames) {
  KeyTaps taps;
  EXPECT_TRUE(admit_key_event(taps, press(enter)));
  EXPECT_FALSE(admit_key_event(taps, release(enter)));
  EXPECT_FALSE(admit_key_event(taps, press(enter)));
  EXPECT_FALSE(admit_key_event(taps, release(enter)));
  // Frame 1 saw the first press; the release and the second press go before frame 2.
  EXPECT_EQ(actions(release_held_keys(taps)), (std::vector<int>{GLFW_RELEASE, GLFW_PRESS}));
  EXPECT_EQ(actions(release_held_keys(taps)), (std::vector<int>{GLFW_RELEASE}));
  EXPECT_TRUE(release_held_keys(taps).empty());
}

TEST(KeyTaps, AModifierStaysDownUntilTheOtherKeyOfAShortcutHasBeenSeen) {
  constexpr int ctrl = GLFW_KEY_LEFT_CONTROL;
  constexpr int s = GLFW_KEY_S;
  // Both orders of letting go, as keyboards and test drivers send them.
  for (const bool ctrl_first : {false, true}) {
    KeyTaps taps;
    EXPECT_TRUE(admit_key_event(taps, press(ctrl)));
    EXPECT_TRUE(release_held_keys(taps).empty());  // a frame saw Ctrl down
    EXPECT_TRUE(admit_key_event(taps, press(s)));
    const int first = ctrl_first ? ctrl : s;
    const int second = ctrl_first ? s : ctrl;
    EXPECT_FALSE(admit_key_event(taps, release(first))) << ctrl_first;
    EXPECT_FALSE(admit_key_event(taps, release(second))) << ctrl_first;
    // The next frame sees S with Ctrl; both releases follow it, in their order.
    const auto ready = release_held_keys(taps);
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].key, first);
    EXPECT_EQ(ready[1].key, second);
    EXPECT_TRUE(release_held_keys(taps).empty());
  }
  // With no other key unseen, a modifier's release goes straight through.
  KeyTaps taps;
  EXPECT_TRUE(admit_key_event(taps, press(GLFW_KEY_LEFT_SHIFT)));
  EXPECT_TRUE(release_held_keys(taps).empty());
  EXPECT_TRUE(admit_key_event(taps, release(GLFW_KEY_LEFT_SHIFT)));
}

}  // namespace
}  // namespace lumora::app
