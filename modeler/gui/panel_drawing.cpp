/*
 * Draws a panel control's recorded lines, in list order, into a new image of the drawing's size.
 */
#include "gui/panel_drawing.h"

RasterColour paletteShade(int paletteIndex) {
  // With five shades the valid indices are 0 to 4; both -1 and 5 give the shade at 4.
  if (paletteIndex < 0 || paletteIndex >= panel_palette::kShadeCount) {
    return panel_palette::kShades[panel_palette::kShadeCount - 1];
  }
  return panel_palette::kShades[paletteIndex];
}

RasterImage renderPanelDrawing(const PanelDrawing &drawing) {
  RasterImage image(drawing.width, drawing.height, panel_palette::kUnpainted);
  for (const PanelLine &line : drawing.lines) {
    // Integer end points name pixels; a line reaches its far end's pixel.
    drawLine(image, {double(line.x0), double(line.y0), 0}, {double(line.x1), double(line.y1), 0},
             paletteShade(line.palette), false);
  }
  return image;
}
