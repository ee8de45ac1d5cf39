// Cutting a straight line to a rectangle before it is drawn. The sketch's
// coordinates come from settings a preset may bring unchecked, so a line can
// be non-finite or reach far beyond any picture; nothing downstream may step
// along such a line or convert its ends to integers unclipped.
#pragma once

struct LineEnds {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
};

// A closed rectangle: points on its edges are inside.
struct ClipBox {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
};

bool hasFiniteEnds(const LineEnds &line);

// Replaces the line by its part inside the box. Ends already inside are kept
// exactly; a cut end lies on the box (it is clamped onto it, so precision lost
// on lines with enormous ends can never carry it outside). Returns false, and
// leaves the line as given, when an end is not finite or no part of the line
// lies in the box (an empty box holds nothing).
bool clipLineToBox(LineEnds &line, const ClipBox &box);
