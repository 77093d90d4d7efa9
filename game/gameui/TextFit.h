// Fitting a text into the room its button or panel leaves it: a caption or a listed name that is too
// long is shrunk, keeping its proportions, rather than cut or run under what stands beside it.
#pragma once

namespace engine::ui
{
class Text;
}

namespace gameui
{

// Scales the text down, in proportion, so that its drawn width is at most room; a text that fits, or a
// room of no width, keeps its scale. Returns whether the text was shrunk.
bool shrinkTextToWidth(engine::ui::Text& text, float room);

} // namespace gameui
