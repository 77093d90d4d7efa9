// The arrangers of a layout's children, made afresh for each layout pass: linear vertical, linear
// horizontal, and relative to the parent or to a named sibling.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <cstdint>

namespace engine
{
class Node;
}

namespace engine::ui
{

class LayoutManager;
class RelativeLayoutParameter;
class Widget;

// What a layout offers its manager.
class LayoutProtocol
{
public:
  virtual ~LayoutProtocol() = default;
  virtual LayoutManager* makeLayoutManager() = 0;
  virtual Extent2F layoutContentSize() const = 0;
  virtual const RefVector<Node>& layoutElements() const = 0;
  virtual void runLayout() = 0;
};

class LayoutManager : public Ref
{
public:
  ~LayoutManager() override = default;
  virtual void arrange(LayoutProtocol* layout) = 0;
};

class LinearHorizontalLayoutManager : public LayoutManager
{
public:
  static LinearHorizontalLayoutManager* make();
  void arrange(LayoutProtocol* layout) override;
};

class LinearVerticalLayoutManager : public LayoutManager
{
public:
  static LinearVerticalLayoutManager* make();
  void arrange(LayoutProtocol* layout) override;
};

class RelativeLayoutManager : public LayoutManager
{
public:
  static RelativeLayoutManager* make();
  void arrange(LayoutProtocol* layout) override;

private:
  // Works out finalX and finalY for currentWidget, placed against the parent or the given reference
  // (already placed), before the margins.
  void placeAgainstReference(LayoutProtocol* layout, Widget* reference);
  void applyAlignMargins();

  RefVector<Widget> widgets;
  Widget* currentWidget = nullptr;
  float finalX = 0.0f;
  float finalY = 0.0f;
};

} // namespace engine::ui
