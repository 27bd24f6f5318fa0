#pragma once

#include <optional>

#include "data/records.h"
#include "platform/device_context.h"
#include "platform/geometry.h"
#include "units/quantity.h"

// The rubber-band zoom and the double-clicks on the graph. A zoom keeps no
// numbers of its own: it writes new axis texts, as if the user had typed
// them, and the texts of before the first zoom are kept for the unzoom.
namespace tolvane {

// The rectangle of a right-button drag: the anchor where it began and the
// moving corner, both held inside the plot.
class RubberBand {
 public:
  bool Active() const { return active_; }
  platform::Point Anchor() const { return anchor_; }
  platform::Point Corner() const { return corner_; }

  // The drag begins at p, clamped into the plot (edges included).
  void Begin(const platform::Rect& plot, platform::Point p);
  // The moving corner follows p, clamped likewise; the anchor stays.
  void Follow(const platform::Rect& plot, platform::Point p);
  // The drag ends. The band, anchor first, when it has both a width and a
  // height; nothing when it collapsed to a line or a point.
  struct Corners {
    platform::Point anchor;
    platform::Point corner;
  };
  std::optional<Corners> End();

  // The pixels the band covers, whichever way it was dragged; inverting
  // them shows the band and inverting them again removes it.
  platform::Rect Shown() const;
  void Invert(platform::DeviceContext& dc) const { dc.InvertRect(Shown()); }

 private:
  bool active_ = false;
  platform::Point anchor_;
  platform::Point corner_;
};

struct ZoomTexts {
  AxisTexts time;
  AxisTexts frequency;
};

// The axis texts that show the part of the graph under the band from
// `anchor` to `corner` (client pixels): the time from the band's left to its
// right side with the time scale's decimals, the frequency (relative to the
// base frequency) from its bottom to its top side with three decimals more.
// The maxima carry the axes' units, the minima none, so that they take the
// maxima's units when parsed. A band dragged leftwards or upwards gives a
// minimum above the maximum: a mirrored axis.
ZoomTexts ZoomAxisTexts(const platform::Rect& plot, const AxisScale& time,
                        const AxisScale& frequency, platform::Point anchor, platform::Point corner);

// The texts of before the first zoom, kept until a double-click brings them
// back however often the user zoomed further in.
class ZoomHistory {
 public:
  bool Zoomed() const { return zoomed_; }

  // Before a zoom: keeps these texts unless an earlier zoom kept its own.
  void BeforeZoom(const AxisTexts& time, const AxisTexts& frequency);
  // The kept texts, and the zoom is forgotten; nothing when not zoomed.
  std::optional<ZoomTexts> Unzoom();

 private:
  bool zoomed_ = false;
  AxisTexts savedTime_{};
  AxisTexts savedFrequency_{};
};

// What a left double-click at p does, tested one after the other at the same
// position: the frequency axis dialog (on the labels left of the plot), the
// time axis dialog (on the labels below it), and then the unzoom and redraw
// (anywhere in the plot, left of it or below it).
struct DoubleClickTargets {
  bool frequencyAxis = false;
  bool timeAxis = false;
  bool unzoom = false;
};
DoubleClickTargets DoubleClickAt(const platform::Rect& plot, platform::Point p);

}  // namespace tolvane
