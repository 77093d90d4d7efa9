/*
 * Copies a template row on demand, shows the copies in a list view and moves one highlight image
 * between them. The constructor takes the template and the highlight out of the window and holds a
 * reference to each; rowAt adds copies with a reference of their own, and the destructor drops
 * them all. clear empties the list but keeps the copies and the selected index, so rowAt must show
 * rows again before select can reach them.
 */
#include "game/menuui/TextListSelection.h"

#include "engine/scene/Node.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Widget.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"

#include <algorithm>

namespace menuui
{

namespace
{

// The highlight sits under the row's texts, a little above the row's bottom edge.
constexpr std::int32_t HIGHLIGHT_DEPTH = 5;
constexpr float HIGHLIGHT_Y = 5.0f;

// Takes the node out of the tree without clean-up. A node in the list's content area is an item of
// the list, which must forget it as well; otherwise the list would go on laying it out and counting it.
void detachFromWindow(engine::Node* node, engine::ui::ListView* list)
{
  if (node->readParent() != nullptr && node->readParent() == list->contentArea())
  {
    list->detachChild(node, false);
    return;
  }
  node->detachFromParentWithCleanup(false);
}

} // namespace

TextListSelection::TextListSelection(engine::Node* root, const std::string& listName,
                                     const std::string& templateName, const std::string& highlightName)
{
  auto* list = findNamedListView(root, listName);
  auto* row = findNamedLayout(root, templateName);
  auto* highlight = findNamedImageView(root, highlightName);
  if (list == nullptr || row == nullptr || highlight == nullptr)
  {
    return;
  }
  // The fields are set together once all three controls are found, so isValid can test listView_
  // alone.
  listView_ = list;
  templateRow_ = row;
  highlight_ = highlight;
  // Kept, but no longer drawn where the window file put them.
  templateRow_->addReference();
  detachFromWindow(templateRow_, listView_);
  highlight_->addReference();
  detachFromWindow(highlight_, listView_);
  // One wheel line is one row step: a row 40 high with a margin of 4 gives 44.
  listView_->assignWheelLineHeight(templateRow_->readContentExtent().height + listView_->itemsMargin());
}

TextListSelection::~TextListSelection()
{
  if (!isValid())
  {
    return;
  }
  templateRow_->dropReference();
  highlight_->dropReference();
  for (engine::ui::Widget* row : rows_)
  {
    row->dropReference();
  }
  rows_.clear();
}

engine::ui::Widget* TextListSelection::rowAt(std::int32_t index)
{
  if (index < 0 || !isValid())
  {
    return nullptr;
  }
  // Missing copies are made in index order, so a row's tag equals its index: with 2 rows kept,
  // rowAt(4) makes rows 2, 3 and 4.
  while (static_cast<std::int32_t>(rows_.size()) < index + 1)
  {
    engine::ui::Widget* row = templateRow_->duplicate();
    if (row == nullptr)
    {
      return nullptr;
    }
    row->addReference();
    row->assignTag(static_cast<std::int32_t>(rows_.size()));
    rows_.push_back(row);
  }
  // After clear this starts again at row 0 and appends the kept copies without duplicating them.
  while (shownRows_ <= index)
  {
    listView_->appendItem(rows_[static_cast<std::size_t>(shownRows_)]);
    ++shownRows_;
  }
  return rows_[static_cast<std::size_t>(index)];
}

void TextListSelection::select(std::int32_t index)
{
  // With 3 rows shown, 7 becomes 2 and -4 becomes -1; with none shown, any index becomes -1.
  std::int32_t chosen = index < shownRows_ ? index : shownRows_ - 1;
  chosen = std::max(chosen, -1);
  if (chosen == selectedIndex_)
  {
    return;
  }
  selectedIndex_ = chosen;
  if (!isValid())
  {
    return;
  }
  if (selectedIndex_ < 0 || selectedIndex_ >= shownRows_)
  {
    highlight_->assignVisibility(false);
    return;
  }
  highlight_->assignVisibility(true);
  // A node has one parent at a time, so the highlight leaves its old row first; the constructor's
  // reference keeps it alive in between.
  detachFromWindow(highlight_, listView_);
  rows_[static_cast<std::size_t>(selectedIndex_)]->attachChild(highlight_);
  highlight_->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  highlight_->assignLocalDepth(HIGHLIGHT_DEPTH);
  highlight_->assignPosition(engine::Vector2F(0.0f, HIGHLIGHT_Y));
}

void TextListSelection::clear()
{
  if (!isValid())
  {
    return;
  }
  listView_->clearItems();
  shownRows_ = 0;
}

bool TextListSelection::handleScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return isValid() && scrollByWheel(listView_, location, delta, WheelHitTest::Full);
}

bool TextListSelection::handleWheel(const engine::Vector2F& location, float notches)
{
  return isValid() && turnWheelOver(listView_, location, notches, WheelHitTest::Full);
}

} // namespace menuui
