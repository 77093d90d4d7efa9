// Small helpers that the in-game views and the window controllers share: putting a loaded sprite
// frame on a button or an image view, testing a world point against a node, re-applying the
// relative layout of a node's children, and the dark backdrop behind a text.
#pragma once

#include "engine/foundation/Vector2F.h"

#include <string>

namespace engine
{
class DrawNode;
class Node;
namespace ui
{
class Button;
class ImageView;
class Layout;
} // namespace ui
} // namespace engine

namespace menuui
{

// The frame as the button's normal image (and, with alsoPressed, its pressed image). A frame that no
// loaded sheet holds logs "Missing button image: '<frame>'" and changes nothing.
void setButtonImages(engine::ui::Button* button, const std::string& frameName, bool alsoPressed);
// The frame as the button's disabled image only; the same warning for a frame that is not loaded.
void setButtonDisabledImage(engine::ui::Button* button, const std::string& frameName);
// The quiet form of setButtonImages: true for a null button, false (without a log line) when the frame
// is not loaded.
bool trySetButtonImages(engine::ui::Button* button, const std::string& frameName, bool alsoPressed);
// The frame into the image view; false for a null view, and with "Missing ImageView image: '<frame>'"
// for a frame that is not loaded.
bool setImageViewImage(engine::ui::ImageView* view, const std::string& frameName);
// The normal image only: setButtonImages without the pressed image.
void assignButtonImage(engine::ui::Button* button, const std::string& frameName);
// Keeps the origin of the layout's backdrop slice insets and makes them 2 x 2.
void setMinimalBackgroundInsets(engine::ui::Layout* layout);
// Whether the world point lies in the node's unscaled content rectangle placed at the world position
// of its anchor, edges included; false for a null node.
bool nodeContainsPoint(engine::Node* node, const engine::Vector2F& point);
// Re-applies the relative layout of the node's direct widget children (not grandchildren).
void refreshChildLayouts(engine::Node* node);
// A black half-transparent rectangle behind the node, whose position is the middle of its left edge.
void drawTextBackdrop(engine::Node* node, engine::DrawNode* drawNode);

} // namespace menuui
