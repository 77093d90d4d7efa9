// Whether the "message" window shows its text whole on the 1024 x 768 window the rig draws: every line
// the label lays out stands inside the text's area, the last letter is drawn within the label's clip, and
// the text, the title and the OK button stand inside the panel, which stands inside the window.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "engine/widgets/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace wincontrollerstest
{

// A node's box in the scene: left, bottom, right, top.
struct SceneBox
{
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
};

inline SceneBox sceneBoxOf(engine::Node& node)
{
  const engine::Extent2F size = node.readContentExtent();
  const engine::Vector2F low = node.mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
  const engine::Vector2F high = node.mapLocalToWorld(engine::Vector2F(size.width, size.height));
  return {low.x, low.y, high.x, high.y};
}

inline void expectInside(const SceneBox& inner, const SceneBox& outer, const std::string& what)
{
  constexpr float slack = 0.5f;
  EXPECT_GE(inner.left + slack, outer.left) << what;
  EXPECT_GE(inner.bottom + slack, outer.bottom) << what;
  EXPECT_LE(inner.right - slack, outer.right) << what;
  EXPECT_LE(inner.top - slack, outer.top) << what;
}

// The message's text, title, button and panel (found by the caller in the open "message" window); the
// window is width x height.
inline void expectMessageShownWhole(engine::ui::Text* text, engine::Node* title, engine::Node* button,
                                    engine::Node* panel, float width, float height)
{
  ASSERT_NE(text, nullptr);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(panel, nullptr);
  engine::Label* label = text->readLabel();
  ASSERT_NE(label, nullptr);
  label->readContentExtent();
  const std::string& shown = text->currentText();
  SCOPED_TRACE(shown);
  // Every laid-out line is inside the area, none past its right edge.
  EXPECT_LE(label->readTextHeight(), text->readContentExtent().height + 0.5f)
      << label->readLineCount() << " lines";
  for (const float line : label->readLineWidths())
  {
    EXPECT_LE(line, text->readContentExtent().width + 0.5f);
  }
  // The last letter is drawn, inside the clip of the label's area.
  const std::size_t last = label->readUtf32Text().size() - 1;
  const auto& letters = label->readLetterRecords();
  ASSERT_LT(last, letters.size());
  EXPECT_EQ(letters[last].codePoint, static_cast<char32_t>(shown.back()));
  EXPECT_TRUE(letters[last].drawn);
  EXPECT_GE(letters[last].y + label->readLetterYOffset(), label->readClipBottom());
  EXPECT_LE(letters[last].y + label->readLetterYOffset(), label->readClipTop() + 0.01f);

  const SceneBox panelBox = sceneBoxOf(*panel);
  expectInside(sceneBoxOf(*text), panelBox, "the text");
  expectInside(sceneBoxOf(*title), panelBox, "the title");
  expectInside(sceneBoxOf(*button), panelBox, "the button");
  expectInside(panelBox, {0.0f, 0.0f, width, height}, "the panel");
  // Neither the title nor the button covers the text.
  EXPECT_GE(sceneBoxOf(*title).bottom + 0.5f, sceneBoxOf(*text).top);
  EXPECT_LE(sceneBoxOf(*button).top - 0.5f, sceneBoxOf(*text).bottom);
}

} // namespace wincontrollerstest
