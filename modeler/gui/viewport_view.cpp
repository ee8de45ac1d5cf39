/*
 * Shows the scene as a picture rendered on the CPU side and uploaded as a texture. Rendering
 * happens only when the viewport is marked stale or has no picture yet, so whatever changes the
 * camera, the size or the scene has to set that flag. Within a frame the camera is fitted if
 * needed, the view buttons are drawn, the picture is renewed and shown, and the mouse is handled
 * last; a drag therefore shows in the next frame.
 */
#include "gui/viewport_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "view/scene_picture.h"

namespace {

// Radians of orbit per pixel of drag, and zoom per wheel notch.
constexpr double kOrbitPerPixel = 0.008;
constexpr double kZoomPerNotch = 1.15;

// Gathers what the renderer and the camera fit both look at. A foreground index outside the layer
// list gives a null foreground instead of a bad reference. The view holds pointers into the
// session and the state, so it is built anew for each use.
SceneView currentSceneView(GuiState &state) {
  HostSession &session = *state.session;
  const Scene &scene = session.scene();
  const int foreground = session.foregroundIndex();
  const bool hasForeground =
      foreground >= 0 && static_cast<size_t>(foreground) < scene.layers.size();
  return {&scene, hasForeground ? &scene.layers[static_cast<size_t>(foreground)] : nullptr,
          session.backgroundLayer(), &state.viewport.previewLines};
}

void fitCameraToScene(GuiState &state, ViewKind kind, int width, int height) {
  ViewportState &viewport = state.viewport;
  viewport.camera = fitCamera(kind, sceneViewBounds(currentSceneView(state)), width, height);
  viewport.fitted = true;
  viewport.stale = true;
}

void drawViewChoice(GuiState &state, int width, int height) {
  const ViewKind kinds[] = {ViewKind::perspective, ViewKind::top, ViewKind::front, ViewKind::right};
  const char *labels[] = {"Perspective", "Top", "Front", "Right"};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) ImGui::SameLine();
    // Choosing a view refits the camera, so an earlier pan, zoom or orbit is dropped.
    if (ImGui::RadioButton(labels[i], state.viewport.camera.kind == kinds[i])) {
      fitCameraToScene(state, kinds[i], width, height);
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Fit view")) fitCameraToScene(state, state.viewport.camera.kind, width, height);
}

// Left drag orbits a perspective view (and pans the others), right or middle
// drag pans, the wheel zooms.
void handleMouse(ViewportState &viewport) {
  const ImGuiIO &io = ImGui::GetIO();
  Camera &camera = viewport.camera;
  const bool perspective = camera.kind == ViewKind::perspective;
  // The item tests refer to the widget drawn last, so this has to run right after the picture. An
  // active item stays active while the button is held, so a left drag goes on outside the picture;
  // at 0.008 radians a pixel, 100 pixels turn it by 0.8.
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    if (perspective) {
      orbitCamera(camera, io.MouseDelta.x * kOrbitPerPixel, io.MouseDelta.y * kOrbitPerPixel);
    } else {
      panCamera(camera, io.MouseDelta.x, io.MouseDelta.y);
    }
    viewport.stale = true;
  }
  // Panning with the other buttons and zooming work only while the pointer is over the picture.
  if (!ImGui::IsItemHovered()) return;
  if (ImGui::IsMouseDragging(ImGuiMouseButton_Right) ||
      ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) {
    panCamera(camera, io.MouseDelta.x, io.MouseDelta.y);
    viewport.stale = true;
  }
  if (io.MouseWheel != 0) {
    // The power makes notches cancel out: two forward give 1.3225, and two back give its inverse.
    zoomCamera(camera, std::pow(kZoomPerNotch, io.MouseWheel));
    viewport.stale = true;
  }
}

}  // namespace

void drawViewportWindow(GuiState &state, const WindowArea &area) {
  ImGui::SetNextWindowPos(ImVec2(area.x, area.y));
  ImGui::SetNextWindowSize(ImVec2(area.width, area.height));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse;
  if (ImGui::Begin("Viewport", nullptr, flags)) {
    ViewportState &viewport = state.viewport;
    const ImVec2 room = ImGui::GetContentRegionAvail();
    const int width = std::max(16, static_cast<int>(room.x));
    // One row is set aside for the view buttons above the picture. The lower limit of 16 keeps the
    // size positive in a tiny window.
    const int height = std::max(16, static_cast<int>(room.y - ImGui::GetFrameHeightWithSpacing()));
    // The first fit waits until here because it needs the picture's size.
    if (!viewport.fitted) fitCameraToScene(state, viewport.camera.kind, width, height);
    drawViewChoice(state, width, height);
    // A resized window keeps the camera's position and only renders at the new size.
    if (viewport.camera.width != width || viewport.camera.height != height) {
      viewport.camera.width = width;
      viewport.camera.height = height;
      viewport.stale = true;
    }
    if (viewport.stale || viewport.picture.empty()) {
      viewport.picture.upload(renderSceneRaster(currentSceneView(state), viewport.camera));
      viewport.stale = false;
    }
    // No frame padding, so the picture is drawn at the size it was rendered for.
    ImGui::ImageButton(viewport.picture.imguiId(), ImVec2(float(width), float(height)),
                       ImVec2(0, 0), ImVec2(1, 1), 0);
    handleMouse(viewport);
  }
  ImGui::End();
}
