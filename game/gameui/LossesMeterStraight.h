#pragma once
// A side's losses meter as a straight bar: a strip in the side colour, a foreground strip whose length
// shows the given level and keeps its far end, and a thin orange marker at the loss limit. Meters are
// stacked one below another from the parent's top-left (orientation 1) or side by side about its right
// edge (orientation 0).

#include "engine/foundation/Extent2F.h"
#include "game/gameui/LossesMeter.h"

#include <set>
#include <string>

namespace art
{
class Frames;
}
namespace engine
{
class Sprite;
namespace ui
{
class Layout;
}
} // namespace engine

namespace gameui
{

class LossesMeterStraight : public LossesMeter
{
public:
  static constexpr const char* kSheet = "core-ingame-la8-ui.plist";
  static constexpr const char* kBackgroundFrame = "core-ingame-la8-ui/losses-meter-bg.png";
  static constexpr const char* kForegroundFrame = "core-ingame-la8-ui/losses-meter-fg.png";

  // Without either frame the meter draws nothing and ignores every call.
  LossesMeterStraight(const art::Frames& frames, engine::ui::Layout& parent, int sideIndex, int orientation,
                      float gapX, float gapY);
  ~LossesMeterStraight() override;

  static void addRequiredSheets(std::set<std::string>& sheets);

  void setColour(const engine::ByteRGB& colour) override;
  // The foreground's length is the level (1 the whole strip); the marker stands at the limit's level.
  void update(float level, float marker) override;

  engine::Sprite* background() const { return background_; }
  engine::Sprite* foreground() const { return foreground_; }
  engine::ui::Layout* marker() const { return marker_; }

private:
  // g(v) of the layout: half the gap, towards the meter's side of the parent.
  float gapTerm(float gap) const;

  const art::Frames& frames_;
  engine::ui::Layout& parent_;
  // The sprites and the marker belong to the parent; they are kept alive for the meter's own calls.
  engine::Sprite* background_ = nullptr;
  engine::Sprite* foreground_ = nullptr;
  engine::ui::Layout* marker_ = nullptr;
  float scale_ = 1.0f;
  float secondScale_ = 1.0f;
  int orientation_ = 1;
  int sideIndex_ = 0;
  engine::Extent2F frameSize_;
  float gapX_ = 0.0f;
  float gapY_ = 0.0f;
};

} // namespace gameui
