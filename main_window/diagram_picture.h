#pragma once
// The diagram of the five components, 370 x 123 pixels: shaded background,
// the rose lines up to the edit, the blue shared-connection bus with its
// drops, the yellow feeds of the data source with the switch bar's two gaps,
// and the five tiles with their pictograms and captions. The lamps, hot spots,
// marker, script line and switch bar of the window are placed over it.
// Drawn for a device pixel ratio: the image is `ratio` times larger and
// carries the ratio, so it paints at the same place and size, finer.
#include <QImage>

namespace vettrel {

QImage drawDiagramPicture(qreal ratio = 1);

} // namespace vettrel
