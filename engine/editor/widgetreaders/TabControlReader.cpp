/*
 * Turns a tab control's XML into one binary record that holds its settings and its tabs, and makes
 * the live control from that record. On the way in, TabControlReader walks the tabs, TabItemReader
 * joins each tab's parts, TabHeaderReader writes the header, and the shared LayoutSourceConverter
 * writes the container as a node tree. On the way back, headers come from TabHeaderReader and
 * containers from LayoutLoader, and they are added in pairs before a tab is selected. The apply
 * steps read fields such as fonts and images without null tests, so a record has to be complete.
 */
#include "engine/editor/widgetreaders/TabControlReader.h"

#include "engine/editor/CsdValues.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/widgetreaders/WidgetReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/TabControl.h"

#include <tinyxml2.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const engine::ObjectFactory::TypeEntry tabControlReaderEntry("TabControlReader",
                                                             &TabControlReader::instanceForFactory);

using engine::ui::AbstractCheckButton;
using engine::ui::TabControl;
using engine::ui::TabHeader;
using TabImageSetter = void (AbstractCheckButton::*)(const std::string&, std::int32_t);

// Keeps the lowest eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
std::uint8_t tabLowByte(std::int32_t value)
{
  return static_cast<std::uint8_t>(value & 0xFF);
}

struct TabResourceSource
{
  std::string path;
  std::string plist;
  int kind = 0;
};

// Path, sheet and kind of a resource element; a later element of the same name overwrites only what it
// carries.
void readTabResource(const tinyxml2::XMLElement* element, TabResourceSource& source)
{
  if (const char* value = element->Attribute("Path"))
    source.path = value;
  if (const char* value = element->Attribute("Plist"))
    source.plist = value;
  // Without a Type attribute no word is looked up, so kind keeps its earlier value, or 0 if there
  // was none.
  if (const char* value = element->Attribute("Type"))
    source.kind = TabHeaderReader::resourceTypeFromWord(value);
}

// Empty fields are written as empty strings, not left null, which lets the apply steps read the
// path without a test. Both strings come before the record, as FlatBuffers cannot create a string
// while a table is being built.
flatbuffers::Offset<editor::CsbResource> writeTabResource(flatbuffers::FlatBufferBuilder& builder,
                                                          const TabResourceSource& source)
{
  auto path = builder.CreateString(source.path);
  auto plist = builder.CreateString(source.plist);
  return editor::CreateCsbResource(builder, path, plist, source.kind);
}

// Sets the image only if its source is found: a file for type 0, a cached frame for type 1.
// Neither falls back on the other, so a type 0 image whose file is missing leaves the header as it
// was, even if a frame has that name. Other types do nothing.
void applyTabHeaderImage(TabHeader* header, TabImageSetter setter, const editor::CsbResource* image)
{
  const std::string path = image->path()->str();
  if (image->resource_type() == 0)
  {
    if (engine::FileUtils::shared()->isFileExist(path))
      (header->*setter)(path, 0);
  }
  else if (image->resource_type() == 1)
  {
    if (engine::SpriteFrameCache::singleton()->lookupFrameNamed(path) != nullptr)
      (header->*setter)(path, 1);
  }
}

void applyTabCommon(engine::ui::Widget* widget, const editor::CsbWidgetProperties* common)
{
  editor::WidgetReader::shared()->applyOptions(widget, editor::asTable(common));
}
} // namespace

namespace editor
{

flatbuffers::Offset<CsbTabControlOptions> makeCsbTabControlOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
    std::int32_t headerPlace, std::int32_t headerWidth, std::int32_t headerHeight, float selectedZoom,
    std::int32_t selectedIndex, bool ignoreHeaderTextureSize,
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<CsbTabItemOptions>>> tabItems)
{
  return CreateCsbTabControlOptions(builder, common, headerPlace, headerWidth, headerHeight, selectedZoom,
                                    selectedIndex, ignoreHeaderTextureSize, tabItems);
}

// The colour is a FlatBuffers struct, copied into the table itself, so the reference only has to
// last for the call. The other nested parts are offsets and must come from the same builder.
flatbuffers::Offset<CsbTabHeaderOptions> makeCsbTabHeaderOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
    flatbuffers::Offset<CsbResource> font, std::int32_t fontSize,
    flatbuffers::Offset<flatbuffers::String> title, const CsbColor& titleColour,
    flatbuffers::Offset<CsbResource> normalBack, flatbuffers::Offset<CsbResource> pressedBack,
    flatbuffers::Offset<CsbResource> disabledBack, flatbuffers::Offset<CsbResource> normalCross,
    flatbuffers::Offset<CsbResource> disabledCross)
{
  return CreateCsbTabHeaderOptions(builder, common, font, fontSize, title, &titleColour, normalBack,
                                   pressedBack, disabledBack, normalCross, disabledCross);
}

} // namespace editor

// ---- Tab header ----

int TabHeaderReader::resourceTypeFromWord(const char* word)
{
  // A missing attribute counts as the empty word, so the converter gets a real string either way.
  return editor::LayoutSourceConverter::resourceTypeFromWord(word != nullptr ? word : "");
}

flatbuffers::Offset<flatbuffers::Table>
TabHeaderReader::buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  const auto common = flatbuffers::Offset<editor::CsbWidgetProperties>(
      editor::WidgetReader::shared()->convertXmlToOptions(element, builder).o);

  std::int32_t fontSize = 12;
  std::string title;
  if (const char* value = element->Attribute("FontSize"))
    fontSize = editor::csd::readInteger(value);
  if (const char* value = element->Attribute("TitleText"))
    title = value;

  // White unless TextColor says otherwise, channel by channel: an element that carries only an R
  // of 10 gives 10, 255, 255.
  std::uint8_t red = 255;
  std::uint8_t green = 255;
  std::uint8_t blue = 255;
  TabResourceSource font;
  // Normal back, pressed back, disabled back, normal cross, disabled cross.
  static constexpr std::array<const char*, 5> imageElements = {"NormalBackFileData", "PressedBackFileData",
                                                               "DisableBackFileData", "NodeNormalFileData",
                                                               "NodeDisableFileData"};
  // Slot i is filled from imageElements[i] and passed on as image i to makeCsbTabHeaderOptions, so
  // the two orders have to agree.
  std::array<TabResourceSource, 5> images;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    const char* name = child->Name();
    if (std::strcmp(name, "TextColor") == 0)
    {
      if (const char* value = child->Attribute("R"))
        red = tabLowByte(editor::csd::readInteger(value));
      if (const char* value = child->Attribute("G"))
        green = tabLowByte(editor::csd::readInteger(value));
      if (const char* value = child->Attribute("B"))
        blue = tabLowByte(editor::csd::readInteger(value));
    }
    else if (std::strcmp(name, "FontResource") == 0)
      readTabResource(child, font);
    else
    {
      for (std::size_t i = 0; i < imageElements.size(); ++i)
      {
        if (std::strcmp(name, imageElements[i]) != 0)
          continue;
        readTabResource(child, images[i]);
        // Tests the merged kind: if a first element set it to 1, a second of the same name without
        // a Type still counts as a frame, and the sheet is appended again.
        if (images[i].kind == 1)
        {
          if (editor::LayoutSourceConverter* converter = editor::LayoutSourceConverter::singleton())
            converter->appendSpriteSheet(builder->CreateString(images[i].plist));
        }
      }
    }
  }

  auto fontRecord = writeTabResource(*builder, font);
  std::array<flatbuffers::Offset<editor::CsbResource>, 5> imageRecords;
  for (std::size_t i = 0; i < images.size(); ++i)
    imageRecords[i] = writeTabResource(*builder, images[i]);
  auto titleText = builder->CreateString(title);
  // Alpha comes first in this constructor and is fixed at 255; the source's TextColor is read for
  // red, green and blue only.
  const editor::CsbColor colour(255, red, green, blue);
  auto table = editor::makeCsbTabHeaderOptions(*builder, common, fontRecord, fontSize, titleText, colour,
                                               imageRecords[0], imageRecords[1], imageRecords[2],
                                               imageRecords[3], imageRecords[4]);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool TabHeaderReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                       const flatbuffers::Table* options) const
{
  return options != nullptr &&
         reinterpret_cast<const editor::CsbTabHeaderOptions*>(options)->Verify(verifier);
}

// Applies what is particular to a header; the common properties follow in
// createNodeWithFlatBuffers. The cast of the table checks nothing, so it has to be a header's
// record. A null table or a node of another type changes nothing.
void TabHeaderReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  auto* header = dynamic_cast<TabHeader*>(node);
  const auto* options = reinterpret_cast<const editor::CsbTabHeaderOptions*>(table);
  if (header == nullptr || options == nullptr)
    return;
  header->assignTitleFontSize(static_cast<float>(options->font_size()));
  header->assignTitleText(options->title_text()->str());
  const editor::CsbColor* colour = options->text_color();
  header->assignTitleColour(engine::ByteRGBA(colour->r(), colour->g(), colour->b(), colour->a()));
  // Only the font's path counts here, not its kind or sheet. If it is empty or names no file, the
  // header keeps the font it has.
  const std::string font = options->font_res()->path()->str();
  if (!font.empty() && engine::FileUtils::shared()->isFileExist(font))
    header->assignTitleFontName(font);
  // The header is set through its check button base: the back images go to the box and the cross
  // images to the tick.
  applyTabHeaderImage(header, &AbstractCheckButton::useBoxImage, options->normal_back_file());
  applyTabHeaderImage(header, &AbstractCheckButton::useBoxPressedImage, options->pressed_back_file());
  applyTabHeaderImage(header, &AbstractCheckButton::useTickImage, options->cross_normal_file());
  applyTabHeaderImage(header, &AbstractCheckButton::useBoxDisabledImage, options->disable_back_file());
  applyTabHeaderImage(header, &AbstractCheckButton::useTickDisabledImage, options->cross_disable_file());
}

// The header's own settings go on before the common ones. A null table still yields a header, just
// as make left it.
engine::Node* TabHeaderReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  TabHeader* header = TabHeader::make();
  if (header == nullptr || table == nullptr)
    return header;
  applyCsbOptions(header, table);
  applyTabCommon(header, reinterpret_cast<const editor::CsbTabHeaderOptions*>(table)->widget_properties());
  return header;
}

// ---- Tab item ----

flatbuffers::Offset<flatbuffers::Table> TabItemReader::buildCsbOptions(const tinyxml2::XMLElement*,
                                                                       flatbuffers::FlatBufferBuilder*)
{
  return flatbuffers::Offset<flatbuffers::Table>();
}

void TabItemReader::applyCsbOptions(engine::Node*, const flatbuffers::Table*)
{
}

engine::Node* TabItemReader::createNodeWithFlatBuffers(const flatbuffers::Table*)
{
  return nullptr;
}

// False for any input, as a tab has no record that stands alone; TabControlReader checks the
// containers of its tabs itself.
bool TabItemReader::verifyCsbOptions(flatbuffers::Verifier&, const flatbuffers::Table*) const
{
  return false;
}

// The header is written as soon as it is met, while container and content are only noted, since
// they may come in either order and are joined after the scan. The tab's own table comes last. If
// one of the three elements is repeated, the last one is used.
flatbuffers::Offset<editor::CsbTabItemOptions>
TabItemReader::buildTabItemOptions(const tinyxml2::XMLElement* element,
                                   flatbuffers::FlatBufferBuilder* builder)
{
  flatbuffers::Offset<editor::CsbTabHeaderOptions> header;
  const tinyxml2::XMLElement* container = nullptr;
  const tinyxml2::XMLElement* content = nullptr;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    const char* name = child->Name();
    if (std::strcmp(name, "Header") == 0)
    {
      if (TabHeaderReader* reader = TabHeaderReader::singleton())
        header = flatbuffers::Offset<editor::CsbTabHeaderOptions>(reader->buildCsbOptions(child, builder).o);
    }
    else if (std::strcmp(name, "Container") == 0)
      container = child;
    else if (std::strcmp(name, "Children") == 0)
      content = child;
  }

  // The content joins a copy of the container as its last child element, so that the source stays as
  // it was; a tab without a container gets an empty one.
  tinyxml2::XMLDocument scratch;
  // The copy belongs to scratch and is freed with it on return, so no pointer to the panel may be
  // kept beyond this method.
  tinyxml2::XMLNode* panel =
      container != nullptr ? container->DeepClone(&scratch) : scratch.NewElement("Container");
  scratch.InsertEndChild(panel);
  // Cloned into scratch as well, because tinyxml2 links only nodes of the same document.
  if (content != nullptr)
    panel->InsertEndChild(content->DeepClone(&scratch));

  flatbuffers::Offset<editor::CsbNode> tree;
  if (editor::LayoutSourceConverter* converter = editor::LayoutSourceConverter::singleton())
  {
    // The tree has to go into the buffer that holds the header and the tab's record, as an offset
    // means nothing in another buffer. The converter's builder is therefore swapped for this call
    // and then put back for whatever was using it. Without a converter the tab gets no container,
    // and applyCsbOptions leaves it out.
    flatbuffers::FlatBufferBuilder* previous = converter->readBuilder();
    converter->assignBuilder(builder);
    tree = converter->buildNodeTree(panel->ToElement(), "PanelObjectData");
    converter->assignBuilder(previous);
  }
  // Constructing this builder begins the table, so the header and the tree have to be finished by
  // now. A part that is not added reads back as null.
  editor::CsbTabItemOptionsBuilder record(*builder);
  if (!header.IsNull())
    record.add_header(header);
  if (!tree.IsNull())
    record.add_container(tree);
  return record.Finish();
}

// ---- Tab control ----

flatbuffers::Offset<flatbuffers::Table>
TabControlReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  const auto common = flatbuffers::Offset<editor::CsbWidgetProperties>(
      editor::WidgetReader::shared()->convertXmlToOptions(element, builder).o);

  std::int32_t place = 0;
  std::int32_t headerWidth = 50;
  std::int32_t headerHeight = 20;
  std::int32_t selectedIndex = 0;
  float zoom = 0.0f;
  bool ignoreHeaderTextureSize = true;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* name = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(name, "HeaderPlace") == 0)
    {
      // The position in this list is what gets stored: "BOTTOM" gives 2. applyCsbOptions casts it
      // straight to TabControl::HeaderDock, so the list has to match that enum's values. A word
      // not listed leaves the place at 0, the same as "TOP".
      static constexpr std::array<const char*, 4> places = {"TOP", "LEFT", "BOTTOM", "RIGHT"};
      for (std::size_t i = 0; i < places.size(); ++i)
        if (std::strcmp(value, places[i]) == 0)
          place = static_cast<std::int32_t>(i);
    }
    else if (std::strcmp(name, "HeaderWidth") == 0)
      headerWidth = editor::csd::readInteger(value);
    else if (std::strcmp(name, "HeaderHeight") == 0)
      headerHeight = editor::csd::readInteger(value);
    else if (std::strcmp(name, "SelectedTabIndex") == 0)
      selectedIndex = editor::csd::readInteger(value);
    else if (std::strcmp(name, "SelectedTabZoom") == 0)
      zoom = editor::csd::readFloat(value);
    else if (std::strcmp(name, "IgnoreHeaderTextureSize") == 0)
      ignoreHeaderTextureSize = editor::csd::readSwitch(value);
  }

  std::vector<flatbuffers::Offset<editor::CsbTabItemOptions>> items;
  if (const tinyxml2::XMLElement* list = element->FirstChildElement("Children"))
  {
    for (const tinyxml2::XMLElement* child = list->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
      // A child without a ctype is passed over, but one of another type ends the scan: of a tab, a
      // panel and a second tab, only the first tab is read.
      const char* ctype = child->Attribute("ctype");
      if (ctype == nullptr)
        continue;
      if (std::strcmp(ctype, "TabItemObjectData") != 0)
        break;
      if (TabItemReader* reader = TabItemReader::singleton())
        items.push_back(reader->buildTabItemOptions(child, builder));
    }
  }
  // Written even when there are no tabs, so that the verify and apply steps can walk the vector
  // without a null test.
  auto itemVector = builder->CreateVector(items);
  auto table = editor::makeCsbTabControlOptions(*builder, common, place, headerWidth, headerHeight, zoom,
                                                selectedIndex, ignoreHeaderTextureSize, itemVector);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool TabControlReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                        const flatbuffers::Table* options) const
{
  // The record's own Verify has to pass before tab_items is touched, because reading it follows
  // offsets inside the buffer.
  const auto* record = reinterpret_cast<const editor::CsbTabControlOptions*>(options);
  if (record == nullptr || !record->Verify(verifier))
    return false;
  for (const editor::CsbTabItemOptions* item : *record->tab_items())
  {
    // A missing container is accepted here, as applyCsbOptions skips such a tab; one bad tree
    // rejects the whole control.
    if (item->container() != nullptr &&
        !engine::LayoutLoader::verifyNestedNodeTree(item->container(), verifier))
      return false;
  }
  return true;
}

void TabControlReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  auto* control = dynamic_cast<TabControl*>(node);
  const auto* options = reinterpret_cast<const editor::CsbTabControlOptions*>(table);
  if (control == nullptr || options == nullptr)
    return;
  control->setIgnoreHeaderTextureSize(options->ignore_header_texture_size());
  control->assignHeaderDock(static_cast<TabControl::HeaderDock>(options->header_place()));
  control->assignHeaderWidth(static_cast<float>(options->header_width()));
  control->assignHeaderHeight(static_cast<float>(options->header_height()));
  control->assignHeaderSelectedZoom(options->selected_tab_zoom());

  TabHeaderReader* headerReader = TabHeaderReader::singleton();
  engine::LayoutLoader* loader = engine::LayoutLoader::singleton();
  // The settings above stay applied in this case, but no tabs are made and none is selected.
  if (headerReader == nullptr || loader == nullptr)
    return;
  for (const editor::CsbTabItemOptions* item : *options->tab_items())
  {
    // A tab needs both halves; one without is left out and the next takes its place.
    if (item->header() == nullptr || item->container() == nullptr)
      continue;
    auto* header = dynamic_cast<TabHeader*>(
        headerReader->createNodeWithFlatBuffers(reinterpret_cast<const flatbuffers::Table*>(item->header())));
    // The root of the tree has to be a Layout; a root of another type fails the cast and the tab
    // is dropped.
    auto* container = dynamic_cast<engine::ui::Layout*>(loader->makeNodeTree(item->container()));
    if (header == nullptr || container == nullptr)
      continue;
    // Adding at the current count appends without gaps. Of three records whose second lacks a
    // container, the first goes in at 0 and the third at 1.
    control->addTabAt(control->tabCount(), header, container);
  }
  // Comes after the loop, since the tab to select has to be in the control by then.
  control->selectTab(options->selected_tab_index());
}

// The control gets its settings and tabs first and the common properties last, so these meet a
// control that is already filled. A null table gives the control just as make left it, and a
// failed make gives null.
engine::Node* TabControlReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  TabControl* control = TabControl::make();
  if (control == nullptr || table == nullptr)
    return control;
  applyCsbOptions(control, table);
  applyTabCommon(control, reinterpret_cast<const editor::CsbTabControlOptions*>(table)->widget_properties());
  return control;
}
