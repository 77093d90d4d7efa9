// The controller of the window "changelog": it lays the change log out as version titles followed by
// bulleted lines in the window's scroll view, once, when the window opens, and scrolls it with the
// wheel. The start menu may put "Updated to " and the new version in its title line.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <string>

namespace engine::ui
{
class ScrollView;
class Text;
} // namespace engine::ui

namespace wincontrollers
{

class ChangeLogController : public WindowController
{
public:
  explicit ChangeLogController(engine::Node* root);

  void setUpdatedVersion(const std::string& version);
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Anywhere over the window: a few lines of the log a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

private:
  void layOut(engine::ui::Text* versionTitle, engine::ui::Text* bullet, engine::ui::Text* listItem);

  engine::Node* root;
  engine::ui::ScrollView* mainScrollView = nullptr;
};

} // namespace wincontrollers
