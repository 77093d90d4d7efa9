// The shared list work of window controllers: a scrolling list filled with copies of one template
// row designed in the window file, its selection highlight, and one step of the mouse wheel on a
// scroll view.
#pragma once

#include "engine/foundation/Vector2F.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class Node;
namespace ui
{
class ImageView;
class ScrollView;
class Text;
class Widget;
} // namespace ui
} // namespace engine

namespace menuui
{

// Which part of the pointer's position a wheel step on a scroll view tests.
enum class WheelHitTest
{
  None,
  HorizontalOnly,
  Full,
};

// One wheel step on the view: scrolls it at once by the delta's vertical part, kept between the two
// ends, and returns true; false (nothing scrolled) for a null view, a delta without vertical part,
// content that fits in the view, or a pointer the hit test rejects.
bool scrollByWheel(engine::ui::ScrollView* view, const engine::Vector2F& location,
                   const engine::Vector2F& delta, WheelHitTest hitTest);

// A wheel turn of some notches on the view, as the view moves its lines (a few a notch); false (nothing
// scrolled) for a null view, content that fits, a turn without notches or a pointer the hit test rejects.
bool turnWheelOver(engine::ui::ScrollView* view, const engine::Vector2F& location, float notches,
                   WheelHitTest hitTest);

// Makes the view show that it scrolls, in the windows' colours: its bar stays in sight while its content
// is taller than it, and the wheel moves it by lines of the text's font (the text it shows, or one like
// it). The bar stands in the view's last kScrollBarRoom points at the right, which the text leaves free.
constexpr float kScrollBarRoom = 12.0f;
void showScrolling(engine::ui::ScrollView* view, engine::ui::Text* lines);
// As showScrolling, for a list of rows of a height: the wheel moves it by rows.
void showRowScrolling(engine::ui::ScrollView* list, float rowHeight);

// Fills the list with one row per text: row 0 is the template itself, the others full copies of it
// added to the list, stacked downwards from the top of an inner area of 2h + max(h (n - 1), view
// height). Each row's text control named textName gets its text (local depth 10), and a touch that
// ends on row i calls onSelect(i). Returns the rows in order; empty for a null list or template.
std::vector<engine::ui::Widget*> fillTemplateRows(engine::ui::ScrollView* list,
                                                  engine::ui::Widget* templateRow,
                                                  const std::vector<std::string>& texts,
                                                  const std::string& textName,
                                                  std::function<void(std::size_t)> onSelect);

// Moves the selection highlight into the row, sized (list width, row height), anchored at (0, 0), at
// (0, 5) under the row's title (local depth 5), and shows it.
void placeRowHighlight(engine::ui::ImageView* highlight, engine::Node* row, float listWidth, float rowHeight);

// Shows a long text in a scroll view: the text wraps at the view's width, the view's inner area takes
// the text's height (at least the view's own) and scrolls back to the top. A null view only sets the
// text; a null text does nothing.
void showWrappedTextInScroll(engine::ui::Text* text, engine::ui::ScrollView* view, const std::string& value);

} // namespace menuui
