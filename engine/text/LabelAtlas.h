// A self-contained text node over a character-map texture: one textured quad per byte of its string,
// written straight into its texture atlas (the frame statistics use it).
#pragma once

#include "engine/scene/AtlasNode.h"
#include "engine/text/LabelProtocol.h"

#include <cstdint>
#include <string>

namespace engine
{

class LabelAtlas : public AtlasNode, public LabelProtocol
{
public:
  // An empty atlas label, deferred-released.
  static LabelAtlas* make();

  ~LabelAtlas() override = default;

  // False when the atlas node cannot be prepared over the texture.
  bool prepareWithText(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                       int firstChar);

  std::string describe() const override;
  void refreshColourState() override;
  void refreshAtlasQuads() override;
  void assignText(const std::string& text) override;
  const std::string& readText() const override { return text; }

private:
  std::string text;
  std::uint8_t firstChar = 0;
};

} // namespace engine
