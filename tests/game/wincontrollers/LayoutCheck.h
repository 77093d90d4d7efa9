// The layout check every window goes through: on the window's laid-out tree, every visible text lies
// inside the window and inside the panel it is drawn on, every caption inside its button, and no two
// visible texts or buttons (check boxes included) overlap unless one of them lies on a panel that is
// drawn over the other.
// The battle screen's stricter form also finds a text that a clipping panel cuts along an axis it does
// not scroll, and a picture (an icon, a meter's bar) that stands outside the window, outside its panel,
// on no panel at all, drawn over a text or button, or (when the player taps it) under one.
// It reads the nodes' boxes in the scene's points, so it checks the layout the window manager made on
// the design resolution in force.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace layoutcheck
{

// A box in scene points: left, bottom, right, top.
struct Box
{
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;

  bool empty() const { return right - left < 1.0f || top - bottom < 1.0f; }
  // Inside the other with a point's leeway for rounding.
  bool inside(const Box& other) const
  {
    return left >= other.left - 1.0f && bottom >= other.bottom - 1.0f && right <= other.right + 1.0f &&
           top <= other.top + 1.0f;
  }
  // Overlaps by more than a point on both axes.
  bool overlaps(const Box& other) const
  {
    return std::min(right, other.right) - std::max(left, other.left) > 1.0f &&
           std::min(top, other.top) - std::max(bottom, other.bottom) > 1.0f;
  }
  Box cut(const Box& other) const
  {
    return {std::max(left, other.left), std::max(bottom, other.bottom), std::min(right, other.right),
            std::min(top, other.top)};
  }
  std::string text() const
  {
    return "(" + std::to_string(static_cast<int>(left)) + "," + std::to_string(static_cast<int>(bottom)) +
           ")-(" + std::to_string(static_cast<int>(right)) + "," + std::to_string(static_cast<int>(top)) +
           ")";
  }
};

// The node's content rectangle in scene points, scale and rotation-free placement included.
inline Box boxOf(const engine::Node* node)
{
  const engine::Extent2F size = node->readContentExtent();
  const engine::Vector2F a = node->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
  const engine::Vector2F b = node->mapLocalToWorld(engine::Vector2F(size.width, size.height));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A panel: a node a text is drawn on (an image, a coloured or clipping layout, a button).
inline bool isPanel(const engine::Node* node)
{
  return dynamic_cast<const engine::ui::ImageView*>(node) != nullptr ||
         dynamic_cast<const engine::ui::Layout*>(node) != nullptr ||
         dynamic_cast<const engine::ui::Button*>(node) != nullptr;
}

// A panel that is itself drawn (a button, an image, a layout with a visible backdrop): what a picture
// must stand inside. A bare layout only places what it holds.
inline bool isDrawnPanel(const engine::Node* node)
{
  if (dynamic_cast<const engine::ui::Button*>(node) != nullptr)
  {
    return true;
  }
  if (const auto* image = dynamic_cast<const engine::ui::ImageView*>(node))
  {
    return !image->imageName().empty();
  }
  const auto* layout = dynamic_cast<const engine::ui::Layout*>(node);
  return layout != nullptr && ((layout->backdropFillKind() != engine::ui::Layout::BackdropFillKind::None &&
                                layout->backdropOpacity() > 0) ||
                               !layout->backdropImageName().empty());
}

inline bool clips(const engine::Node* node)
{
  const auto* layout = dynamic_cast<const engine::ui::Layout*>(node);
  return layout != nullptr && layout->clipsChildren();
}

// A picture: a sprite, or an image view showing an image with nothing laid on it.
inline bool isPicture(const engine::Node* node)
{
  if (const auto* image = dynamic_cast<const engine::ui::ImageView*>(node))
  {
    return !image->imageName().empty() && image->readChildren().empty();
  }
  const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
  return sprite != nullptr && sprite->readFrame() != nullptr;
}

// A widget the player taps.
inline bool takesTaps(const engine::Node* node)
{
  const auto* widget = dynamic_cast<const engine::ui::Widget*>(node);
  return widget != nullptr && widget->readTouchEnabled();
}

// The part of a clipping node's box that its content may not be cut by: a scroll view may cut what it
// scrolls out of sight along the axes it scrolls, nothing else may.
inline Box fixedCutOf(const engine::Node* node, const Box& box)
{
  constexpr float far = 1.0e9f;
  Box fixed = box;
  if (const auto* scroll = dynamic_cast<const engine::ui::ScrollView*>(node))
  {
    const auto axis = static_cast<int>(scroll->scrollAxis());
    if ((axis & static_cast<int>(engine::ui::ScrollView::ScrollAxis::Vertical)) != 0)
    {
      fixed.bottom = -far;
      fixed.top = far;
    }
    if ((axis & static_cast<int>(engine::ui::ScrollView::ScrollAxis::Horizontal)) != 0)
    {
      fixed.left = -far;
      fixed.right = far;
    }
  }
  return fixed;
}

struct Element
{
  enum Kind
  {
    TextKind,
    ButtonKind,
    PictureKind,
  };
  Kind kind = TextKind;
  std::string name;
  Box box;
  const engine::Node* node = nullptr;
  // The child of the window's root it belongs to, and that child's place in drawing order.
  const engine::Node* top = nullptr;
  std::size_t order = 0;
  // The place in the whole tree's drawing order.
  std::size_t drawn = 0;
};

inline std::string nameOf(const engine::Node* node)
{
  std::string path = node->readName();
  for (const engine::Node* up = node->readParent(); up != nullptr && up->readParent() != nullptr;
       up = up->readParent())
  {
    if (!up->readName().empty())
    {
      path = up->readName() + "/" + path;
    }
  }
  return path;
}

inline bool isAncestor(const engine::Node* ancestor, const engine::Node* node)
{
  for (const engine::Node* up = node->readParent(); up != nullptr; up = up->readParent())
  {
    if (up == ancestor)
    {
      return true;
    }
  }
  return false;
}

// What the check found wrong with the window, one line a fault; empty when it passes. The window is the
// root's whole content area. Strict adds the cut texts and the pictures.
inline std::vector<std::string> checkLayout(const engine::Node* root, bool strict = false)
{
  std::vector<std::string> faults;
  const Box window = boxOf(root);
  std::vector<Element> elements;
  // Depth-first over the visible nodes with what each inherits: the nearest panel, the area the
  // clipping ancestors leave visible, the root's child and its drawing place.
  struct Visit
  {
    const engine::Node* node;
    const engine::Node* panel;
    const engine::Node* drawnPanel;
    Box shown;
    // What the clipping ancestors may not cut (see fixedCutOf), and the nearest of them.
    Box fixed;
    const engine::Node* clipper;
    const engine::Node* top;
    std::size_t order;
  };
  std::vector<Visit> stack;
  {
    // What is shown is cut by clipping ancestors only: a text, picture or button the window's edge cuts
    // is a fault, not something to trim to the window before it is checked.
    constexpr float far = 1.0e9f;
    const Box unbounded{-far, -far, far, far};
    const auto& children = root->readChildren();
    for (std::size_t i = children.size(); i-- > 0;)
    {
      stack.push_back({children[i], nullptr, nullptr, unbounded, unbounded, nullptr, children[i], i});
    }
  }
  while (!stack.empty())
  {
    const Visit visit = stack.back();
    stack.pop_back();
    const engine::Node* node = visit.node;
    if (!node->readVisibility() || node->readOpacity() == 0)
    {
      continue;
    }
    const Box box = boxOf(node);
    const Box shown = visit.shown.cut(box);
    // A panel's own background the window's edge cuts (buttons are checked below).
    if (isDrawnPanel(node) && dynamic_cast<const engine::ui::Button*>(node) == nullptr && !box.empty())
    {
      const Box visible = box.cut(visit.shown);
      if (!visible.empty() && !visible.inside(window))
      {
        faults.push_back("panel " + nameOf(node) + " " + box.text() + " runs out of the window " +
                         window.text());
      }
    }
    if (const auto* text = dynamic_cast<const engine::ui::Text*>(node);
        text != nullptr && !text->currentText().empty() && !box.empty())
    {
      const Box visible = box.cut(visit.shown);
      if (!visible.empty())
      {
        const std::string name = nameOf(node) + " \"" + text->currentText().substr(0, 40) + "\"";
        if (!visible.inside(window))
        {
          faults.push_back("text " + name + " " + box.text() + " runs out of the window " + window.text());
        }
        if (visit.panel != nullptr && !visible.inside(boxOf(visit.panel)))
        {
          const bool caption = dynamic_cast<const engine::ui::Button*>(visit.panel) != nullptr;
          faults.push_back(std::string(caption ? "caption " : "text ") + name + " " + box.text() +
                           " runs out of its " + (caption ? "button " : "panel ") + nameOf(visit.panel) +
                           " " + boxOf(visit.panel).text());
        }
        if (strict && visit.clipper != nullptr && !box.inside(visit.fixed))
        {
          faults.push_back("text " + name + " " + box.text() + " is cut by " + nameOf(visit.clipper) + " " +
                           boxOf(visit.clipper).text());
        }
        elements.push_back({Element::TextKind, name, visible, node, visit.top, visit.order, elements.size()});
      }
    }
    // A picture inside one of the root's children: the root's own pictures are the highlights and markers
    // laid over what they point at. It stands inside the drawn panel that holds it or, held by none,
    // inside a panel of the root drawn before it (a bar); else it floats over whatever lies below.
    if (strict && node != visit.top && isPicture(node) && !box.empty())
    {
      const Box visible = box.cut(visit.shown);
      if (!visible.empty())
      {
        const std::string name = "picture " + nameOf(node);
        if (!visible.inside(window))
        {
          faults.push_back(name + " " + box.text() + " runs out of the window " + window.text());
        }
        if (visit.drawnPanel != nullptr && !visible.inside(boxOf(visit.drawnPanel)))
        {
          faults.push_back(name + " " + box.text() + " runs out of its panel " + nameOf(visit.drawnPanel) +
                           " " + boxOf(visit.drawnPanel).text());
        }
        if (visit.drawnPanel == nullptr)
        {
          const auto& tops = root->readChildren();
          bool under = false;
          for (std::size_t i = 0; i < visit.order && !under; ++i)
          {
            under = tops[i]->readVisibility() && isDrawnPanel(tops[i]) && visible.inside(boxOf(tops[i]));
          }
          if (!under)
          {
            faults.push_back(name + " " + box.text() + " stands on no panel");
          }
        }
        elements.push_back(
            {Element::PictureKind, nameOf(node), visible, node, visit.top, visit.order, elements.size()});
      }
    }
    if (const auto* button = dynamic_cast<const engine::ui::Button*>(node); button != nullptr && !box.empty())
    {
      const Box visible = box.cut(visit.shown);
      if (!visible.empty())
      {
        if (!visible.inside(window))
        {
          faults.push_back("button " + nameOf(node) + " " + box.text() + " runs out of the window " +
                           window.text());
        }
        elements.push_back(
            {Element::ButtonKind, nameOf(node), visible, node, visit.top, visit.order, elements.size()});
        // A button of the root's standing on a bar drawn before it stands wholly on the bar or off it:
        // half over the bar's edge it hides the bar's frame and half covers what lies beyond.
        if (strict && node == visit.top)
        {
          const auto& tops = root->readChildren();
          for (std::size_t i = 0; i < visit.order; ++i)
          {
            const engine::Node* bar = tops[i];
            if (bar->readVisibility() && dynamic_cast<const engine::ui::Button*>(bar) == nullptr &&
                isDrawnPanel(bar) && visible.overlaps(boxOf(bar)) && !visible.inside(boxOf(bar)))
            {
              faults.push_back("button " + nameOf(node) + " " + box.text() + " straddles the edge of " +
                               nameOf(bar) + " " + boxOf(bar).text());
            }
          }
        }
      }
      const engine::Label* caption = button->captionLabel();
      if (caption != nullptr && caption->readVisibility() && !button->currentCaption().empty() &&
          !boxOf(caption).inside(box))
      {
        faults.push_back("caption of " + nameOf(node) + " \"" + button->currentCaption() + "\" " +
                         boxOf(caption).text() + " runs out of its button " + box.text());
      }
    }
    // A check box is a control like a button: nothing may lie on it, and it lies on nothing.
    if (dynamic_cast<const engine::ui::CheckBox*>(node) != nullptr && !box.empty())
    {
      const Box visible = box.cut(visit.shown);
      if (!visible.empty())
      {
        if (!visible.inside(window))
        {
          faults.push_back("check box " + nameOf(node) + " " + box.text() + " runs out of the window " +
                           window.text());
        }
        elements.push_back(
            {Element::ButtonKind, nameOf(node), visible, node, visit.top, visit.order, elements.size()});
      }
    }
    const engine::Node* panel = isPanel(node) && !box.empty() ? node : visit.panel;
    const engine::Node* drawnPanel = isDrawnPanel(node) && !box.empty() ? node : visit.drawnPanel;
    const Box inherited = clips(node) ? shown : visit.shown;
    const Box fixed = clips(node) ? visit.fixed.cut(fixedCutOf(node, box)) : visit.fixed;
    const engine::Node* clipper = clips(node) ? node : visit.clipper;
    const auto& children = node->readChildren();
    for (std::size_t i = children.size(); i-- > 0;)
    {
      stack.push_back({children[i], panel, drawnPanel, inherited, fixed, clipper, visit.top, visit.order});
    }
  }
  // Overlaps: a text on a button is its caption; elements of one button or one text are not compared;
  // an element on a panel drawn over the other's (a later child of the root whose box covers it) hides
  // it and is meant to.
  for (std::size_t i = 0; i < elements.size(); ++i)
  {
    for (std::size_t j = i + 1; j < elements.size(); ++j)
    {
      const Element& a = elements[i];
      const Element& b = elements[j];
      // Pictures are compared with texts and buttons only (a meter's bar lies on its backing by design),
      // and only where drawn over them: one drawn first is a backdrop, a row's highlight. A picture the
      // player taps (a disclosure triangle) is a control, and nothing lies on it.
      const bool pictures = a.kind == Element::PictureKind && b.kind == Element::PictureKind;
      const bool backdrop = (a.kind == Element::PictureKind && !takesTaps(a.node) && a.drawn < b.drawn) ||
                            (b.kind == Element::PictureKind && !takesTaps(b.node) && b.drawn < a.drawn);
      if (pictures || backdrop || !a.box.overlaps(b.box) || isAncestor(a.node, b.node) ||
          isAncestor(b.node, a.node))
      {
        continue;
      }
      if (a.top != b.top)
      {
        const Element& under = a.order < b.order ? a : b;
        const Element& over = a.order < b.order ? b : a;
        if (isPanel(over.top) && under.box.inside(boxOf(over.top)))
        {
          continue;
        }
      }
      const char* const kinds[] = {"text ", "button ", "picture "};
      const char* kindA = kinds[a.kind];
      const char* kindB = kinds[b.kind];
      faults.push_back(std::string(kindA) + a.name + " " + a.box.text() + " overlaps " + kindB + b.name +
                       " " + b.box.text());
    }
  }
  return faults;
}

// Panels placed over the others at run time (beside a unit on the map, say) are meant to cover nothing of
// the window: each shown one lies inside the window and clear of everything else the window draws (its
// panels, pictures, texts and buttons), the other floating panels included. Nodes named in companions
// belong with the floating panels (an arrow at the panel's unit) and are not compared.
inline std::vector<std::string> checkFloatingPanels(const engine::Node* root,
                                                    const std::vector<std::string>& floating,
                                                    const std::vector<std::string>& companions)
{
  std::vector<std::string> faults;
  const Box window = boxOf(root);
  const auto named = [](const engine::Node* node, const std::vector<std::string>& names)
  { return std::find(names.begin(), names.end(), node->readName()) != names.end(); };
  std::vector<const engine::Node*> panels;
  std::vector<const engine::Node*> drawn;
  std::vector<const engine::Node*> shownCompanions;
  // Depth-first over the shown nodes; a floating panel, a companion and a button are taken whole.
  std::vector<const engine::Node*> stack(root->readChildren().begin(), root->readChildren().end());
  while (!stack.empty())
  {
    const engine::Node* node = stack.back();
    stack.pop_back();
    if (!node->readVisibility() || node->readOpacity() == 0)
    {
      continue;
    }
    if (named(node, floating))
    {
      panels.push_back(node);
      continue;
    }
    if (named(node, companions))
    {
      shownCompanions.push_back(node);
      continue;
    }
    const auto* text = dynamic_cast<const engine::ui::Text*>(node);
    if ((isDrawnPanel(node) || isPicture(node) || (text != nullptr && !text->currentText().empty())) &&
        !boxOf(node).empty())
    {
      drawn.push_back(node);
    }
    if (dynamic_cast<const engine::ui::Button*>(node) == nullptr)
    {
      stack.insert(stack.end(), node->readChildren().begin(), node->readChildren().end());
    }
  }
  for (std::size_t i = 0; i < panels.size(); ++i)
  {
    const Box box = boxOf(panels[i]);
    const std::string name = "floating panel " + nameOf(panels[i]) + " " + box.text();
    if (!box.inside(window))
    {
      faults.push_back(name + " runs out of the window " + window.text());
    }
    for (const engine::Node* other : drawn)
    {
      if (box.overlaps(boxOf(other)))
      {
        faults.push_back(name + " covers " + nameOf(other) + " " + boxOf(other).text());
      }
    }
    // A companion (the arrow pointing from a panel's edge at its unit) may touch a panel's edge; standing
    // inside one it covers the panel's texts, and even on the edge it may not lie over one of them.
    std::vector<const engine::ui::Text*> texts;
    std::vector<const engine::Node*> inside(panels[i]->readChildren().begin(),
                                            panels[i]->readChildren().end());
    while (!inside.empty())
    {
      const engine::Node* node = inside.back();
      inside.pop_back();
      if (!node->readVisibility() || node->readOpacity() == 0)
      {
        continue;
      }
      if (const auto* text = dynamic_cast<const engine::ui::Text*>(node);
          text != nullptr && !text->currentText().empty() && !boxOf(text).empty())
      {
        texts.push_back(text);
      }
      inside.insert(inside.end(), node->readChildren().begin(), node->readChildren().end());
    }
    for (const engine::Node* companion : shownCompanions)
    {
      const Box at = boxOf(companion);
      const float x = (at.left + at.right) / 2.0f;
      const float y = (at.bottom + at.top) / 2.0f;
      if (x > box.left + 2.0f && x < box.right - 2.0f && y > box.bottom + 2.0f && y < box.top - 2.0f)
      {
        faults.push_back(name + " has " + nameOf(companion) + " " + at.text() + " standing inside it");
      }
      for (const engine::ui::Text* text : texts)
      {
        if (at.overlaps(boxOf(text)))
        {
          faults.push_back(name + " has " + nameOf(companion) + " " + at.text() + " over its text " +
                           nameOf(text) + " \"" + text->currentText().substr(0, 40) + "\" " +
                           boxOf(text).text());
        }
      }
    }
    for (std::size_t j = i + 1; j < panels.size(); ++j)
    {
      if (box.overlaps(boxOf(panels[j])))
      {
        faults.push_back(name + " overlaps the floating panel " + nameOf(panels[j]) + " " +
                         boxOf(panels[j]).text());
      }
    }
  }
  return faults;
}

// The arrows that point from a floating panel at its unit (the companions) stand on no visible button:
// neither one of the window's nor one drawn elsewhere over the map (given by name and box in the
// root's points), such as the turn buttons beside the selected unit.
inline std::vector<std::string>
checkCompanionsClearOfButtons(const engine::Node* root, const std::vector<std::string>& companions,
                              const std::vector<std::pair<std::string, Box>>& otherButtons = {})
{
  std::vector<std::pair<std::string, Box>> buttons = otherButtons;
  std::vector<const engine::Node*> arrows;
  std::vector<const engine::Node*> stack(root->readChildren().begin(), root->readChildren().end());
  while (!stack.empty())
  {
    const engine::Node* node = stack.back();
    stack.pop_back();
    if (!node->readVisibility() || node->readOpacity() == 0)
    {
      continue;
    }
    if (std::find(companions.begin(), companions.end(), node->readName()) != companions.end())
    {
      arrows.push_back(node);
      continue;
    }
    if (dynamic_cast<const engine::ui::Button*>(node) != nullptr)
    {
      if (!boxOf(node).empty())
      {
        buttons.emplace_back(nameOf(node), boxOf(node));
      }
      continue;
    }
    stack.insert(stack.end(), node->readChildren().begin(), node->readChildren().end());
  }
  std::vector<std::string> faults;
  for (const engine::Node* arrow : arrows)
  {
    const Box at = boxOf(arrow);
    for (const auto& [name, box] : buttons)
    {
      if (!box.empty() && at.overlaps(box))
      {
        faults.push_back(nameOf(arrow) + " " + at.text() + " stands on the button " + name + " " +
                         box.text());
      }
    }
  }
  return faults;
}

// Why the text node is not on screen as a player would read it: it is hidden or transparent, or an
// ancestor up to the root is, it holds no text, or it stands outside the root's area; empty when it is
// on screen.
inline std::string offScreenReason(const engine::Node* root, const engine::Node* node)
{
  const auto* text = dynamic_cast<const engine::ui::Text*>(node);
  if (text == nullptr)
  {
    return "no such text";
  }
  if (text->currentText().empty())
  {
    return nameOf(node) + " holds no text";
  }
  if (!root->readVisibility())
  {
    return "the window is hidden";
  }
  for (const engine::Node* at = node; at != nullptr && at != root; at = at->readParent())
  {
    if (!at->readVisibility() || at->readOpacity() == 0)
    {
      return nameOf(node) + " \"" + text->currentText() + "\" is hidden with " + nameOf(at);
    }
    if (at->readParent() == nullptr)
    {
      return nameOf(node) + " is not in the window's tree";
    }
  }
  if (!boxOf(node).inside(boxOf(root)))
  {
    return nameOf(node) + " " + boxOf(node).text() + " stands outside the window " + boxOf(root).text();
  }
  return "";
}

} // namespace layoutcheck
