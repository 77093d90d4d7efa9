// One letter of a label taken out as a sprite: it is never drawn on its own but writes its
// transformed quad and its colour into the label's page atlas, where the label's draw shows it.
#pragma once

#include "engine/scene/Sprite.h"

namespace engine
{

class LabelLetter : public Sprite
{
public:
  // Prepared with no texture; deferred-released; null when allocation fails.
  static LabelLetter* makeEmpty();
  // Prepared from the rectangle of the page texture; its own drawing is switched off.
  static LabelLetter* makeFromPage(Texture2D* page, const Box2F& rect, bool rotated);

  // Hiding keeps the letter's place and quad; only its alpha goes to 0.
  void assignVisibility(bool on) override;
  bool readVisibility() const override { return letterVisible; }
  void refreshTransformRecursive() override;
  void refreshColourState() override;

  // Where the quad goes: the page atlas (not owned) and the index of the letter's quad in it.
  void assignAtlasPlace(TextureAtlas* atlas, std::int32_t index);

private:
  bool holdsAtlasPlace() const;

  bool letterVisible = true;
};

} // namespace engine
