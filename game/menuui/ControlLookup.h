// Finding the controls of an editor-made window by name: the one depth-first name search, its typed
// forms that quietly yield null, and the reporting forms that log which window lacks which control.
#pragma once

#include <string>

namespace engine
{
class Node;
class Sprite;
namespace ui
{
class Button;
class CheckBox;
class ImageView;
class Layout;
class ListView;
class PageView;
class ScrollView;
class Slider;
class Text;
class TextBMFont;
} // namespace ui
} // namespace engine

namespace menuui
{

// The first descendant of node named name, in depth-first pre-order (a child before its own
// subtree, an earlier sibling's whole subtree before a later sibling); node itself is not compared.
// Null for a null node or when nothing carries the name. The walk keeps no recursion on the tree's
// depth, so a deep window cannot exhaust the stack.
engine::Node* findTextByName(engine::Node* node, const std::string& name);

// Quiet lookups: the control as that kind, null when missing or of another kind.
engine::ui::Text* findNamedText(engine::Node* root, const std::string& name);
engine::ui::TextBMFont* findNamedTextBMFont(engine::Node* root, const std::string& name);
engine::ui::ImageView* findNamedImageView(engine::Node* root, const std::string& name);
engine::Sprite* findNamedSprite(engine::Node* root, const std::string& name);
engine::ui::Layout* findNamedLayout(engine::Node* root, const std::string& name);
engine::ui::ListView* findNamedListView(engine::Node* root, const std::string& name);
engine::ui::Button* findNamedButton(engine::Node* root, const std::string& name);
engine::ui::ScrollView* findNamedScrollView(engine::Node* root, const std::string& name);
engine::ui::PageView* findNamedPageView(engine::Node* root, const std::string& name);
engine::ui::CheckBox* findNamedCheckBox(engine::Node* root, const std::string& name);
engine::ui::Slider* findNamedSlider(engine::Node* root, const std::string& name);

// Reporting lookups: as the quiet ones, but a missing control logs "In <owner>, missing control
// '<name>'" and one of another kind "In <owner>, wrong type control '<name>'".
engine::ui::ImageView* requireImageView(engine::Node* root, const std::string& name,
                                        const std::string& owner);
engine::ui::ScrollView* requireScrollView(engine::Node* root, const std::string& name,
                                          const std::string& owner);
engine::ui::Button* requireButton(engine::Node* root, const std::string& name, const std::string& owner);
engine::ui::Text* requireText(engine::Node* root, const std::string& name, const std::string& owner);
engine::ui::ListView* requireListView(engine::Node* root, const std::string& name, const std::string& owner);
engine::ui::Layout* requireLayout(engine::Node* root, const std::string& name, const std::string& owner);
engine::ui::CheckBox* requireCheckBox(engine::Node* root, const std::string& name, const std::string& owner);
engine::Sprite* requireSprite(engine::Node* root, const std::string& name, const std::string& owner);
engine::ui::Slider* requireSlider(engine::Node* root, const std::string& name, const std::string& owner);

} // namespace menuui
