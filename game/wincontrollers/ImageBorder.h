// A frame of eight image views of a window file (four corners, four edges) laid around a rectangle;
// controllers use it to frame a selected row or a focused field. The pieces belong to the window's
// node tree; the border only points at them.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace engine
{
class Node;
namespace ui
{
class ImageView;
}
} // namespace engine

namespace wincontrollers
{

class ImageBorder
{
public:
  // The image views named base + "0" ... base + "7" under the root: 0 top-left, 1 top, 2 top-right,
  // 3 left, 4 right, 5 bottom-left, 6 bottom, 7 bottom-right. The first missing one makes the
  // border invalid with "Missing ImageView: '<name>'"; an invalid border does nothing.
  ImageBorder(engine::Node* root, const std::string& baseName);

  bool isValid() const { return valid; }
  void setVisible(bool visible);
  // Lays the pieces out on the rectangle at (x, y) of size (w, h); corners keep their size.
  void placeAround(float x, float y, float w, float h);
  // Lays the border outside the inner rectangle.
  void surround(float x, float y, float w, float h);
  // Moves every piece to the new parent.
  void moveTo(engine::Node* parent);
  // Copies of the pieces added beside them, in piece 0's parent; invalid when this one is.
  std::unique_ptr<ImageBorder> clone() const;

private:
  ImageBorder() = default;

  bool valid = false;
  std::array<engine::ui::ImageView*, 8> pieces{};
};

} // namespace wincontrollers
