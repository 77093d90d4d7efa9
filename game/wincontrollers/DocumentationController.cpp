/*
 * Fills a manual window with two lists: one panel for each line of the manual, and one link for
 * each section. The designed panel and link serve as the first entries and as models for the
 * copies that follow. Link and section are tied by number: the link carries it in its name, the
 * section's first panel in its tag, and onLinkTouched goes from one to the other. The content is
 * built once, in the constructor and only if the required controls were found; afterwards just the
 * scroll positions and the marked link change.
 */
#include "game/wincontrollers/DocumentationController.h"

#include "engine/text/Label.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/staticmodel/Documentation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace wincontrollers
{

namespace
{

constexpr const char* kDocumentationOwner = "DocumentationController";
constexpr const char* kLinkPrefix = "panelLink";
constexpr int kSectionTag = 7000;
// A link's panel, plain and marked as the one last clicked.
constexpr engine::ByteRGB kLinkColour{60, 52, 40};
constexpr std::uint8_t kLinkOpacity = 90;
constexpr engine::ByteRGB kMarkedLinkColour{68, 92, 142};
constexpr std::uint8_t kMarkedLinkOpacity = 255;

void docCopyPlacement(engine::Node* copy, const engine::Node* model)
{
  copy->assignAnchor(model->readAnchor());
  copy->assignContentExtent(model->readContentExtent());
  copy->assignPosition(model->readPosition());
}

// A new text with the model's placement, font, colour and name (not its text).
engine::ui::Text* docCopyText(const engine::ui::Text* model)
{
  engine::ui::Text* copy =
      engine::ui::Text::makeWithText("", model->currentFontName(), model->currentFontSize());
  docCopyPlacement(copy, model);
  copy->assignName(model->readName());
  // In the model's colour: every section's title and link looks as the designed one does.
  if (model->readLabel() != nullptr)
  {
    copy->setTextColour(model->readLabel()->readTextColour());
  }
  return copy;
}

// An empty value hides the text. buildContent later reads that visibility to decide whether the
// title takes up room above the header.
void docShowText(engine::ui::Text* text, const std::string& value)
{
  text->replaceText(value);
  text->assignVisibility(!value.empty());
}

} // namespace

DocumentationController::DocumentationController(engine::Node* root) : root(root)
{
  sectionPanel = menuui::requireLayout(root, "panelSection0", kDocumentationOwner);
  if (sectionPanel != nullptr)
  {
    sectionTitleText = menuui::requireText(sectionPanel, "txtSectionTitle", kDocumentationOwner);
    headerText = menuui::requireText(sectionPanel, "txtTitle", kDocumentationOwner);
    contentText = menuui::requireText(sectionPanel, "txtContent", kDocumentationOwner);
    contentImage = menuui::requireImageView(sectionPanel, "imgContent", kDocumentationOwner);
  }
  contentList = menuui::requireListView(root, "listContent", kDocumentationOwner);
  linkList = menuui::requireListView(root, "listLinks", kDocumentationOwner);
  linkPanel = menuui::requireLayout(root, "panelLink0", kDocumentationOwner);
  slider = menuui::findNamedSlider(root, "mainSlider");
  // One missing control leaves the window unfilled, so buildContent and the copy methods can use
  // these pointers without testing them. The slider is not part of the test, as it is merely
  // hidden.
  if (sectionPanel == nullptr || sectionTitleText == nullptr || headerText == nullptr ||
      contentText == nullptr || contentImage == nullptr || contentList == nullptr || linkList == nullptr ||
      linkPanel == nullptr)
  {
    return;
  }
  if (slider != nullptr)
  {
    slider->assignVisibility(false);
  }
  buildContent();
}

int DocumentationController::paragraphHeight(const std::string& paragraph, float fontSize)
{
  // Rounds up to whole lines of 88 bytes and adds one for each line break. For 200 bytes with one
  // break that is 3 + 1 = 4 lines, and at font size 22 the height is 105.6, rounded up to 106. An
  // empty paragraph gives 0.
  const std::size_t lines = (paragraph.size() + 87) / 88 +
                            static_cast<std::size_t>(std::count(paragraph.begin(), paragraph.end(), '\n'));
  return static_cast<int>(std::ceil(static_cast<float>(lines) * 1.2f * fontSize));
}

void DocumentationController::buildContent()
{
  const staticmodel::Documentation manual;
  if (engine::ui::Text* title = menuui::findNamedText(root, "titleLabel"))
  {
    docShowText(title, manual.title());
  }
  // Room for one line of the title's font and one of the header's, reserved in every panel,
  // whether or not it shows them. Sizes 30 and 20 give 60.
  const int headerHeight =
      static_cast<int>((sectionTitleText->currentFontSize() + headerText->currentFontSize()) * 1.2f);

  // Counts lines across sections and is not reset, because it is the panel's index in the content
  // list: after a first section of 3 lines the second starts at 3.
  std::size_t i = 0;
  for (std::size_t k = 0; k < manual.sectionCount(); ++k)
  {
    const staticmodel::DocumentationSection& section = *manual.section(k);
    for (std::size_t j = 0; j < section.lines.size(); ++j, ++i)
    {
      const staticmodel::DocumentationLine& line = section.lines[j];
      const bool first = j == 0;
      // An item already in the list is reused, and a null one means that a copy is needed. An item
      // that is not a layout is passed over, but still uses up its index.
      engine::ui::Widget* item = contentList->itemAt(static_cast<std::int64_t>(i));
      auto* panel = dynamic_cast<engine::ui::Layout*>(item);
      if (item == nullptr)
      {
        panel = copySectionTemplate();
        panel->assignName("panelSection" + std::to_string(i));
      }
      if (panel == nullptr)
      {
        continue;
      }
      engine::ui::Text* sectionTitle = menuui::findNamedText(panel, "txtSectionTitle");
      engine::ui::Text* header = menuui::findNamedText(panel, "txtTitle");
      engine::ui::Text* content = menuui::findNamedText(panel, "txtContent");
      engine::ui::ImageView* image = menuui::findNamedImageView(panel, "imgContent");
      if (sectionTitle != nullptr)
      {
        if (first)
        {
          docShowText(sectionTitle, section.title);
        }
        else
        {
          sectionTitle->assignVisibility(false);
        }
      }
      if (header != nullptr)
      {
        docShowText(header, line.header);
      }
      const float width = panel->readContentExtent().width;
      int textHeight = 0;
      if (content != nullptr)
      {
        docShowText(content, line.paragraph);
        textHeight = paragraphHeight(line.paragraph, content->currentFontSize());
        // The estimate counts a fixed number of bytes a line; where the font's letters are wider the
        // paragraph takes more lines, and it is given the height it really takes, so that it stays
        // inside its panel instead of running into the next one.
        if (!line.paragraph.empty())
        {
          // The height of 0 leaves the text's height open, so the extent read back is that of the
          // wrapped text.
          content->setWrapArea(engine::Extent2F(width, 0.0f));
          const float drawn = content->readContentExtent().height;
          // The larger height wins: an estimate of 106 against a drawn 131.2 gives 132.
          textHeight = std::max(textHeight, static_cast<int>(std::ceil(drawn)));
        }
        content->setWrapArea(engine::Extent2F(width, static_cast<float>(textHeight)));
      }
      if (image != nullptr)
      {
        image->assignVisibility(false);
      }
      // A section's first panel stacks its title and a header, so it gets 40 more when there is a
      // header.
      const int extra = first && !line.header.empty() ? 40 : 0;
      // With a text of 106, a headerHeight of 60 and the extra 40, the panel is 206 high and the
      // paragraph is placed at y 10.3.
      const float height = static_cast<float>(textHeight + headerHeight + extra);
      panel->assignContentExtent(engine::Extent2F(width, height));
      // Placed by fraction of the panel's final size.
      if (content != nullptr)
      {
        content->assignPosition(engine::Vector2F(0.0f, height * 0.05f));
      }
      if (header != nullptr)
      {
        if (first)
        {
          // Right under the section's title, which holds the panel's top: a fixed depth from the top
          // would put a header of this design's fonts over its paragraph.
          const float titleHeight = sectionTitle != nullptr && sectionTitle->readVisibility()
                                        ? sectionTitle->readContentExtent().height
                                        : 0.0f;
          // Only y changes, and x stays as designed. In a panel of 206 under a title 36 high the
          // header goes to 170; under a hidden title it goes to the top.
          header->assignPositionY(height - titleHeight);
        }
        else
        {
          header->assignPosition(engine::Vector2F(width * 0.5f, height));
        }
      }
      if (first)
      {
        if (sectionTitle != nullptr)
        {
          sectionTitle->assignPosition(engine::Vector2F(width * 0.5f, height));
        }
        // Only a section's first panel gets this tag, so section 3 is found by 7003 at the place
        // where it begins.
        panel->assignTag(kSectionTag + static_cast<int>(k));
        engine::ui::Widget* link = linkList->itemAt(static_cast<std::int64_t>(k));
        if (link == nullptr)
        {
          link = copyLinkTemplate();
          // onLinkTouched reads the section's number back from this name, so the prefix and the
          // position it cuts at have to change together.
          link->assignName(kLinkPrefix + std::to_string(k));
        }
        if (engine::ui::Text* text = menuui::findNamedText(link, "txt"))
        {
          text->replaceText(section.title);
        }
        link->assignTouchEnabled(true);
        link->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                               { onLinkTouched(sender, type); });
      }
      if (panel != sectionPanel)
      {
        // A new panel joins the list only now that its size is set; item is still null for it,
        // which tells it from a reused one.
        if (item == nullptr)
        {
          contentList->appendItem(panel);
        }
        contentList->runLayout();
      }
    }
  }
  // Links that fit need no scroll bar; equal heights count as fitting.
  if (linkList->contentAreaSize().height <= linkList->readContentExtent().height)
  {
    linkList->showScrollBars(false);
  }
  else
  {
    menuui::showScrolling(linkList, menuui::findNamedText(linkPanel, "txt"));
  }
  menuui::showScrolling(contentList, contentText);
  // The manual opens at its first section.
  markLink(0);
}

void DocumentationController::markLink(std::size_t k)
{
  const std::vector<engine::ui::Widget*>& links = linkList->allItems();
  for (std::size_t index = 0; index < links.size(); ++index)
  {
    auto* link = dynamic_cast<engine::ui::Layout*>(links[index]);
    if (link == nullptr)
    {
      continue;
    }
    // Each link is painted again, marked or plain, so the earlier mark goes without being
    // remembered. A k past the last link leaves none marked.
    const bool marked = index == k;
    link->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
    link->setBackdropColor(marked ? kMarkedLinkColour : kLinkColour);
    link->setBackdropOpacity(marked ? kMarkedLinkOpacity : kLinkOpacity);
  }
}

// The children keep the model's names, which lets buildContent find them by name in a copy just as
// in the designed panel. The copy is not yet in the list; the caller appends it once it is sized.
engine::ui::Layout* DocumentationController::copySectionTemplate()
{
  engine::ui::Layout* copy = engine::ui::Layout::make();
  docCopyPlacement(copy, sectionPanel);
  copy->attachChild(docCopyText(sectionTitleText));
  copy->attachChild(docCopyText(headerText));
  copy->attachChild(docCopyText(contentText));
  engine::ui::ImageView* image = engine::ui::ImageView::make();
  docCopyPlacement(image, contentImage);
  image->assignName(contentImage->readName());
  copy->attachChild(image);
  return copy;
}

// Unlike copySectionTemplate, this appends the copy itself, so the caller must not add it again.
engine::ui::Layout* DocumentationController::copyLinkTemplate()
{
  engine::ui::Layout* copy = engine::ui::Layout::make();
  docCopyPlacement(copy, linkPanel);
  if (engine::ui::Text* text = menuui::findNamedText(linkPanel, "txt"))
  {
    copy->attachChild(docCopyText(text));
  }
  linkList->appendItem(copy);
  linkList->runLayout();
  return copy;
}

void DocumentationController::onLinkTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
  auto* link = dynamic_cast<engine::Node*>(sender);
  if (type != engine::ui::Widget::TouchEventType::Ended || link == nullptr || contentList == nullptr)
  {
    return;
  }
  const std::string& name = link->readName();
  // The prefix "panelLink" is nine characters long, so "panelLink12" leaves "12". A name with
  // nothing after the prefix leaves an empty string, which std::atoi turns into 0, the first
  // section.
  const std::string digits = name.size() > 9 ? name.substr(9) : std::string();
  const int k = std::atoi(digits.c_str());
  // A negative number would become a huge index in the conversion to std::size_t.
  if (k >= 0)
  {
    markLink(static_cast<std::size_t>(k));
  }
  const std::vector<engine::ui::Widget*>& items = contentList->allItems();
  for (std::size_t index = 0; index < items.size(); ++index)
  {
    if (items[index]->readTag() == kSectionTag + k)
    {
      // The point (0, 1) is the top left corner, as y points up; given twice, it brings the
      // panel's top to the top of the list.
      contentList->glideToItem(static_cast<std::int64_t>(index), engine::Vector2F(0.0f, 1.0f),
                               engine::Vector2F(0.0f, 1.0f));
    }
  }
}

bool DocumentationController::onWheel(const engine::Vector2F& location, float notches)
{
  // The links take the wheel only when the pointer is over them and some are out of view.
  // Otherwise the manual's text turns, wherever the pointer is.
  if (linkList != nullptr && menuui::nodeContainsPoint(linkList, location) && linkList->hasMoreThanShown())
  {
    return menuui::turnWheelOver(linkList, location, notches, menuui::WheelHitTest::Full);
  }
  return menuui::turnWheelOver(contentList, location, notches, menuui::WheelHitTest::None);
}

bool DocumentationController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  (void)location;
  if (contentList == nullptr)
  {
    return false;
  }
  // The part of the content that does not fit. If there is none, the scroll is reported as not
  // handled.
  const float d = contentList->contentAreaSize().height - contentList->readContentExtent().height;
  if (d <= 0.0f)
  {
    return false;
  }
  engine::Vector2F position = contentList->contentAreaPosition();
  // At -d the top shows and at 0 the bottom. Content of 900 in a view of 300 gives a range of -600
  // to 0: from -600 a delta of 50 leads to -550, and one of -50 changes nothing, yet still counts
  // as handled.
  position.y = std::clamp(position.y + delta.y, -d, 0.0f);
  contentList->placeContent(position);
  return true;
}

} // namespace wincontrollers
