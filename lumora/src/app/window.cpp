// The desktop window: GLFW for the native window and its events, OpenGL 3 for drawing, Dear ImGui
// for the interface. Frames are drawn only when needed: on input, while a computation or an
// exploration job runs, and at the end of a pending one-second wait (see FrameRequest).

#include "app/window.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/design_file.hpp"
#include "app/fonts.hpp"
#include "app/key_taps.hpp"
#include "app/snapshot.hpp"

namespace lumora::app {
namespace {

constexpr const char* window_title = "Lumora 白光合成总控";
constexpr int window_width = 1280;
constexpr int window_height = 840;
constexpr const char* application_name = "lumora";
// While a computation or a job runs, frames follow at this pace (the progress bar moves); a
// worker's wake-up ends a wait early.
constexpr double computing_frame_interval_s = 1.0 / 60.0;

// GLFW reports failures through a callback; the last description is what "Error: " shows.
std::string last_glfw_error;

void remember_glfw_error(int code, const char* description) {
  last_glfw_error = description ? description : ("GLFW error " + std::to_string(code));
}

// Quick taps whose release would reach Dear ImGui before a frame saw the key down.
KeyTaps key_taps;

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  if (admit_key_event(key_taps, {key, scancode, action, mods})) {
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
  }
}

// Passes on the key events held back until a frame had read the keyboard; true if there were any.
bool pass_held_keys(GLFWwindow* window) {
  const std::vector<KeyEvent> ready = release_held_keys(key_taps);
  for (const KeyEvent& e : ready)
    ImGui_ImplGlfw_KeyCallback(window, e.key, e.scancode, e.action, e.mods);
  return !ready.empty();
}

// The back buffer of the frame just drawn, rows from the bottom.
Pixels read_framebuffer(int width, int height) {
  Pixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
  return pixels;
}

int fail(const std::string& what) {
  std::cerr << "Error: " << (last_glfw_error.empty() ? what : last_glfw_error) << '\n';
  return 1;
}

// Blocks until the next frame is due: an input event, a worker's wake-up or the deadline.
void wait_for_next_frame(const FrameRequest& request) {
  switch (request.kind) {
    case FrameRequest::Kind::at_once:
      glfwWaitEventsTimeout(computing_frame_interval_s);
      break;
    case FrameRequest::Kind::at: {
      const auto left = request.deadline - Clock::now();
      const double seconds = std::chrono::duration<double>(left).count();
      // A deadline already reached still drains the pending events without waiting.
      if (seconds > 0) {
        glfwWaitEventsTimeout(seconds);
      } else {
        glfwPollEvents();
      }
      break;
    }
    case FrameRequest::Kind::on_input:
      glfwWaitEvents();
      break;
  }
}

}  // namespace

int run_window() {
  glfwSetErrorCallback(remember_glfw_error);
  if (!glfwInit()) return fail("cannot initialise GLFW");

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, application_name);
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, application_name);
  // Where screen coordinates are pixels (Windows, X11) the window grows with the monitor's
  // scale, so that 150 % shows what 100 % shows, held to the monitor's work area.
  int opening_width = window_width;
  int opening_height = window_height;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    float monitor_x = 1.0f;
    float monitor_y = 1.0f;
    glfwGetMonitorContentScale(monitor, &monitor_x, &monitor_y);
    int area_x = 0, area_y = 0, area_width = 0, area_height = 0;
    glfwGetMonitorWorkarea(monitor, &area_x, &area_y, &area_width, &area_height);
    const float monitor_scale = std::max(1.0f, monitor_y);
    opening_width = static_cast<int>(static_cast<float>(window_width) * monitor_scale);
    opening_height = static_cast<int>(static_cast<float>(window_height) * monitor_scale);
    if (area_width > 0 && area_height > 0) {
      opening_width = std::min(opening_width, area_width);
      opening_height = std::min(opening_height, area_height);
    }
  }
  GLFWwindow* window =
      glfwCreateWindow(opening_width, opening_height, window_title, nullptr, nullptr);
  if (window == nullptr) {
    const int status = fail("cannot create the window");
    glfwTerminate();
    return status;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is stored between runs
  ImGui::StyleColorsLight();
  // Outlined fields, check boxes and buttons read as controls on the light background.
  ImGui::GetStyle().FrameBorderSize = 1.0f;

  // Pixels per point of the monitor: fonts are rasterised at that size and every spacing of the
  // style grows with them, so 150 % is as crisp as 100 %.
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  glfwGetWindowContentScale(window, &scale_x, &scale_y);
  const float scale = std::max(1.0f, scale_y);
  ImGui::GetStyle().ScaleAllSizes(scale);

  FontBook fonts = FontBook::load(system_font_search());
  fonts.set_scale(scale);
  install_cjk_fonts(io, fonts);

  if (!ImGui_ImplGlfw_InitForOpenGL(window, true) || !ImGui_ImplOpenGL3_Init("#version 130")) {
    const int status = fail("cannot set up OpenGL 3 drawing");
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return status;
  }
  glfwSetKeyCallback(window, on_key);  // in front of the backend's own, which it calls

  {
    LumoraApp app = LumoraApp::create(Clock::now());
    app.cjk_font_missing = !fonts.has_cjk();
    // A finished worker wakes the event loop so its outcome is shown at once.
    app.wake = [] { glfwPostEmptyEvent(); };
    const auto settings = config_folder();
    if (settings) restore_last_design(app, *settings, Clock::now());

    bool settled = false;
    while (!glfwWindowShouldClose(window)) {
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      ImGui::NewFrame();
      FrameRequest request = update(app, Clock::now());

      if (fonts.needs_rebuild()) {
        // The frame drew characters the atlas lacks: drop it unseen, add them, draw it again.
        ImGui::EndFrame();
        fonts.build(*io.Fonts);
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        continue;
      }

      ImGui::Render();
      int width = 0;
      int height = 0;
      glfwGetFramebufferSize(window, &width, &height);
      glViewport(0, 0, width, height);
      const ImVec4 clear = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
      glClearColor(clear.x, clear.y, clear.z, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      if (app.snapshot) {
        // The frame is complete in the back buffer; framebuffer pixels per window point.
        int window_width = 0;
        int window_height = 0;
        glfwGetWindowSize(window, &window_width, &window_height);
        const float pixels_per_point =
            window_width > 0 ? static_cast<float>(width) / static_cast<float>(window_width) : 1.0f;
        complete_snapshot(app, read_framebuffer(width, height), pixels_per_point);
        // One more frame shows the status line's message.
        glfwSwapBuffers(window);
        continue;
      }
      glfwSwapBuffers(window);
      // A tap released before this frame: its release goes now and one more frame shows it.
      if (pass_held_keys(window)) continue;

      // Dear ImGui shows some effects of an input one frame late (a widget changed by a click
      // below one drawn before it), so every wake-up draws a second frame before waiting again.
      if (request.kind != FrameRequest::Kind::at_once && !settled) {
        settled = true;
        glfwPollEvents();
        continue;
      }
      settled = false;
      wait_for_next_frame(request);
    }
    if (settings && !keep_last_design(app, *settings)) {
      std::cerr << "Warning: cannot keep the design in " << settings->string() << '\n';
    }
    // The app (and with it the channel's receiving end) goes before GLFW, so a worker still
    // running can no longer post its wake-up.
  }

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

}  // namespace lumora::app
