// The colour and grey programs of the widgets that grey their images while disabled (check boxes,
// slider balls, nine-slice sprites): one choice of fragment source for a texture, with or without
// the texture's alpha companion.
#pragma once

namespace engine
{
class Sprite;
class Texture2D;
} // namespace engine

namespace engine::ui
{

// The fragment source that draws the texture in colour or in grey.
const char* shadingFragment(const Texture2D* texture, bool grey);
// Switches the sprite to the colour or grey program for its texture; nothing for null.
void shadeSprite(Sprite* sprite, bool grey);

} // namespace engine::ui
