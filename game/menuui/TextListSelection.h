#pragma once
// Turns three named controls of a loaded window into a scrolling list of selectable rows: a list
// view, one template row that is copied for every row, and a highlight image that moves into the
// selected row. Rows are copied once per index and reused across refills. The owning controller fills
// each row's controls and calls select when a row is touched.

#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class Node;
namespace ui
{
class ImageView;
class Layout;
class ListView;
class Widget;
} // namespace ui
} // namespace engine

namespace menuui
{

class TextListSelection
{
public:
  // Finds the three controls under the root; when any is missing or of another kind the object is
  // inert (nothing logged).
  TextListSelection(engine::Node* root, const std::string& listName, const std::string& templateName,
                    const std::string& highlightName);
  ~TextListSelection();
  TextListSelection(const TextListSelection&) = delete;
  TextListSelection& operator=(const TextListSelection&) = delete;

  bool isValid() const { return listView_ != nullptr; }
  // Row i, copied from the template and appended (with the rows before it) when needed; null for a
  // negative index or an inert object.
  engine::ui::Widget* rowAt(std::int32_t index);
  // Selects the row, the index limited to the last shown row (negative: none), and moves the
  // highlight when the selection changes.
  void select(std::int32_t index);
  std::int32_t selectedIndex() const { return selectedIndex_; }
  // Takes every row out of the list; the rows are kept for the next fill.
  void clear();
  // The list's share of a window's scroll hook: scrolls the list when the point lies in it and its
  // rows do not fit; true when the scroll was taken.
  bool handleScroll(const engine::Vector2F& location, const engine::Vector2F& delta);
  // The list's share of a window's wheel hook: over the list, when its rows do not fit, a few rows a
  // notch; true when the turn was taken.
  bool handleWheel(const engine::Vector2F& location, float notches);

private:
  engine::ui::ListView* listView_ = nullptr;
  engine::ui::Layout* templateRow_ = nullptr;
  engine::ui::ImageView* highlight_ = nullptr;
  std::vector<engine::ui::Widget*> rows_;
  std::int32_t shownRows_ = 0;
  std::int32_t selectedIndex_ = -1;
};

} // namespace menuui
