/*
 * Finds a control by name anywhere below a root node and returns it as the wanted type.
 * findTextByName() does the search, two templates add the cast, and the typed functions only pick
 * the type. The findNamed functions are silent on failure, while the require functions log a
 * warning. Results carry no added reference, so they are good only as long as something else, such
 * as the node tree, keeps the control alive.
 */
#include "game/menuui/ControlLookup.h"

#include "engine/scene/Node.h"
#include "engine/scene/RefVector.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/core/log/Logger.h"

#include <vector>

namespace menuui
{

// Searches depth first: a child is tested, then everything below it, then its next sibling. If
// child A contains a node "ok" and its later sibling B is itself named "ok", the one inside A is
// returned. The start node's own name is not tested, and a null start gives null.
engine::Node* findTextByName(engine::Node* node, const std::string& name)
{
  if (node == nullptr)
  {
    return nullptr;
  }
  // An explicit stack of child lists instead of recursion; each list is a copy that holds a
  // reference on its children while the search runs.
  struct Level
  {
    engine::RefVector<engine::Node> children;
    // Index of the child to test next, so that a level can go on where it stopped once a subtree
    // is done.
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  stack.push_back(Level{node->readChildren(), 0});
  while (!stack.empty())
  {
    // This reference is no longer valid after a push or pop on the stack, so it must not be used
    // past those calls in the same pass.
    Level& level = stack.back();
    if (level.next >= level.children.size())
    {
      stack.pop_back();
      continue;
    }
    // The index moves on before the subtree is pushed; otherwise the search would come back to the
    // same child without end.
    engine::Node* child = level.children[level.next++];
    if (child->readName() == name)
    {
      return child;
    }
    // Childless nodes are skipped just to save a level that would be popped at once.
    if (!child->readChildren().empty())
    {
      stack.push_back(Level{child->readChildren(), 0});
    }
  }
  return nullptr;
}

namespace
{

// Only the first node with the name is considered: if it has another type the result is null, even
// when a later node of that name would fit. A missing name needs no test, since dynamic_cast turns
// null into null.
template <typename T> T* findNamedOf(engine::Node* root, const std::string& name)
{
  return dynamic_cast<T*>(findTextByName(root, name));
}

// The search and the cast are kept apart here so that the warning can tell a missing control from
// one of the wrong type. The owner serves only as text in that message.
template <typename T> T* requireOf(engine::Node* root, const std::string& name, const std::string& owner)
{
  engine::Node* found = findTextByName(root, name);
  if (found == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "In %s, missing control '%s'", owner.c_str(), name.c_str());
    return nullptr;
  }
  // A control whose class derives from T passes as well.
  T* typed = dynamic_cast<T*>(found);
  if (typed == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "In %s, wrong type control '%s'", owner.c_str(), name.c_str());
  }
  return typed;
}

} // namespace

// This group suits controls that may be absent, because null comes back without a trace in the log
// and does not say whether the name or the type failed.
engine::ui::Text* findNamedText(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::Text>(root, name);
}
engine::ui::TextBMFont* findNamedTextBMFont(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::TextBMFont>(root, name);
}
engine::ui::ImageView* findNamedImageView(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::ImageView>(root, name);
}
engine::Sprite* findNamedSprite(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::Sprite>(root, name);
}
engine::ui::Layout* findNamedLayout(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::Layout>(root, name);
}
engine::ui::ListView* findNamedListView(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::ListView>(root, name);
}
engine::ui::Button* findNamedButton(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::Button>(root, name);
}
engine::ui::ScrollView* findNamedScrollView(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::ScrollView>(root, name);
}
engine::ui::PageView* findNamedPageView(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::PageView>(root, name);
}
engine::ui::CheckBox* findNamedCheckBox(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::CheckBox>(root, name);
}
engine::ui::Slider* findNamedSlider(engine::Node* root, const std::string& name)
{
  return findNamedOf<engine::ui::Slider>(root, name);
}

// In this group a null result has already been logged, so callers need only test the pointer
// before using it.
engine::ui::ImageView* requireImageView(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::ui::ImageView>(root, name, owner);
}
engine::ui::ScrollView* requireScrollView(engine::Node* root, const std::string& name,
                                          const std::string& owner)
{
  return requireOf<engine::ui::ScrollView>(root, name, owner);
}
engine::ui::Button* requireButton(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::ui::Button>(root, name, owner);
}
engine::ui::Text* requireText(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::ui::Text>(root, name, owner);
}
engine::ui::ListView* requireListView(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::ui::ListView>(root, name, owner);
}
engine::ui::Layout* requireLayout(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::ui::Layout>(root, name, owner);
}
engine::ui::CheckBox* requireCheckBox(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::ui::CheckBox>(root, name, owner);
}
engine::Sprite* requireSprite(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::Sprite>(root, name, owner);
}
engine::ui::Slider* requireSlider(engine::Node* root, const std::string& name, const std::string& owner)
{
  return requireOf<engine::ui::Slider>(root, name, owner);
}

} // namespace menuui
