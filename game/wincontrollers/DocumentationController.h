// The controller of the window "documentation": the manual laid out as one content panel per line in
// a list, with a list of links, one per section, that scroll the content to their section; the link last
// clicked is marked. The window file's designed section and link panels are the first panels and the
// templates of the others. The wheel moves the content a few lines a notch, and its bar shows where it
// stands.
#pragma once

#include "engine/widgets/Widget.h"
#include "game/wincontrollers/WindowController.h"

namespace engine::ui
{
class ImageView;
class Layout;
class ListView;
class Slider;
class Text;
} // namespace engine::ui

namespace staticmodel
{
class Documentation;
}

namespace wincontrollers
{

class DocumentationController : public WindowController
{
public:
  explicit DocumentationController(engine::Node* root);

  // The touch handler of every link panel: an ended touch scrolls the content to the link's section.
  void onLinkTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Over the links, when they scroll, the links; anywhere else the content.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  // The estimated height of a paragraph laid out in a font size: a line per 88 bytes and one per
  // line break, at 1.2 times the font size each, rounded up.
  static int paragraphHeight(const std::string& paragraph, float fontSize);

private:
  void buildContent();
  engine::ui::Layout* copySectionTemplate();
  engine::ui::Layout* copyLinkTemplate();
  // Marks the link of section k, and only it.
  void markLink(std::size_t k);

  engine::Node* root;
  engine::ui::ListView* contentList = nullptr;
  engine::ui::ListView* linkList = nullptr;
  engine::ui::Layout* sectionPanel = nullptr;
  engine::ui::Text* sectionTitleText = nullptr;
  engine::ui::Text* headerText = nullptr;
  engine::ui::Text* contentText = nullptr;
  engine::ui::ImageView* contentImage = nullptr;
  engine::ui::Layout* linkPanel = nullptr;
  engine::ui::Slider* slider = nullptr;
};

} // namespace wincontrollers
