/*
 * Fills check boxes from JSON, binary JSON and binary option tables, and converts their XML source
 * element into such a table. One static list ties together the JSON key, the source element and
 * the setter of the five images, and the paths loop over it or search it in place of code per
 * image. The position in that list is also the position of the image in the table, so the
 * conversion and applyOptions rely on its order. Selected and display state travel only through
 * the XML and table forms.
 */
#include "engine/editor/widgetreaders/CheckBoxReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/CheckBox.h"

#include <tinyxml2.h>

#include <array>

namespace editor
{

namespace
{
// Its constructor runs during static initialisation and pairs this name with the function
// returning the shared reader; nothing else here refers to the object.
const engine::ObjectFactory::TypeEntry checkBoxReaderEntry("CheckBoxReader",
                                                           &CheckBoxReader::instanceForFactory);

// The five images in slot order, with their JSON keys and source elements.
struct CheckBoxImageKind
{
  const char* jsonKey;
  const char* sourceElement;
  // Setter for this image, called through a pointer to member. It belongs to the base class, which
  // lets it be used on a CheckBox.
  void (engine::ui::AbstractCheckButton::*use)(const std::string&, std::int32_t);
};

const std::array<CheckBoxImageKind, 5>& checkBoxImages()
{
  using Button = engine::ui::AbstractCheckButton;
  // The order is a contract with the code below. Entry 2, for example, is read from
  // "NodeNormalFileData" into images[2], written from tables[2] as the tick, read back through
  // front_cross_data() and given to useTickImage. Moving a row here means moving the matching
  // argument in convertXmlToOptions and the matching entry in applyOptions.
  static const std::array<CheckBoxImageKind, 5> kinds = {{
      {"backGroundBoxData", "NormalBackFileData", &Button::useBoxImage},
      {"backGroundBoxSelectedData", "PressedBackFileData", &Button::useBoxPressedImage},
      {"frontCrossData", "NodeNormalFileData", &Button::useTickImage},
      {"backGroundBoxDisabledData", "DisableBackFileData", &Button::useBoxDisabledImage},
      {"frontCrossDisabledData", "NodeDisableFileData", &Button::useTickDisabledImage},
  }};
  return kinds;
}

// The result points into the static list, so it stays valid and must not be freed. Null means that
// the key names none of the images.
const CheckBoxImageKind* checkBoxImageOfJsonKey(const std::string& key)
{
  for (const CheckBoxImageKind& kind : checkBoxImages())
  {
    if (key == kind.jsonKey)
    {
      return &kind;
    }
  }
  return nullptr;
}
} // namespace

// Five neighbouring offsets share one type, so a swapped pair would compile and put images in the
// wrong slots.
flatbuffers::Offset<CsbCheckBoxOptions>
makeCsbCheckBoxOptions(flatbuffers::FlatBufferBuilder& builder,
                       flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
                       flatbuffers::Offset<CsbResource> box, flatbuffers::Offset<CsbResource> boxPressed,
                       flatbuffers::Offset<CsbResource> tick, flatbuffers::Offset<CsbResource> boxDisabled,
                       flatbuffers::Offset<CsbResource> tickDisabled, bool selectedState, bool displayState)
{
  return CreateCsbCheckBoxOptions(builder, widgetOptions, box, boxPressed, tick, boxDisabled, tickDisabled,
                                  selectedState, displayState);
}

int CheckBoxReader::resourceTypeFromWord(const char* word)
{
  return LayoutSourceConverter::resourceTypeFromWord(word);
}

void CheckBoxReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  auto* checkBox = dynamic_cast<engine::ui::CheckBox*>(widget);
  if (checkBox == nullptr)
  {
    return;
  }
  // Common properties first, then the images, as for buttons.
  WidgetReader::applyJsonProperties(widget, object);
  // The JSON forms carry neither the selected nor the display state.
  for (const CheckBoxImageKind& kind : checkBoxImages())
  {
    const ResourceImage image = jsonResourceImage(object, kind.jsonKey);
    (checkBox->*kind.use)(image.path, image.type);
  }
  applyJsonColourProperties(widget, object);
}

void CheckBoxReader::applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                               const BinaryJsonNode* object)
{
  auto* checkBox = dynamic_cast<engine::ui::CheckBox*>(widget);
  if (checkBox == nullptr || object == nullptr)
  {
    return;
  }
  beginBinaryJsonProperties(widget);
  readBinaryJsonMembers(widget, document, object,
                        [&](const std::string& key, const BinaryJsonNode& member, const char*)
                        {
                          // A key outside the list is answered with false, which reports the
                          // member as not used here; true reports it as done.
                          const CheckBoxImageKind* kind = checkBoxImageOfJsonKey(key);
                          if (kind == nullptr)
                          {
                            return false;
                          }
                          const ResourceImage image = binaryJsonResourceImage(document, member);
                          (checkBox->*kind->use)(image.path, image.type);
                          return true;
                        });
  endBinaryJsonProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table>
CheckBoxReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                    flatbuffers::FlatBufferBuilder* builder)
{
  const auto common = buildCommonProperties(element, builder, true);
  bool selected = false;
  // A source element without "DisplayState" gives an enabled, bright box.
  bool display = true;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    const std::string key = a->Name();
    if (key == "CheckedState")
      selected = csd::readSwitch(a->Value());
    else if (key == "DisplayState")
      display = csd::readSwitch(a->Value());
  }
  // Entries without a source element stay default-constructed and still get a reference below,
  // which keeps the positions aligned.
  std::array<SourceResource, 5> images;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    // An element that matches no entry is passed over. If the same element occurs twice, the later
    // one replaces the earlier.
    for (std::size_t i = 0; i < images.size(); ++i)
    {
      if (std::string(child->Name()) == checkBoxImages()[i].sourceElement)
      {
        images[i] = readSourceResource(child, false);
        const char* word = child->Attribute("Type");
        // Overrides whatever type readSourceResource stored: the word decides, and without a
        // "Type" attribute the type is 0.
        images[i].type = word != nullptr ? resourceTypeFromWord(word) : 0;
      }
    }
  }
  // These offsets have to be finished before the check box table is begun, since FlatBuffers
  // objects cannot be built inside one another.
  std::array<flatbuffers::Offset<CsbResource>, 5> tables;
  for (std::size_t i = 0; i < images.size(); ++i)
  {
    noteSpriteSheetOf(images[i], *builder);
    tables[i] = makeResourceReference(*builder, images[i].path, images[i].plistFile, images[i].type);
  }
  // The table's default selection is true, so a box without "CheckedState" stores an explicit false.
  const auto table = makeCsbCheckBoxOptions(*builder, common, tables[0], tables[1], tables[2], tables[3],
                                            tables[4], selected, display);
  // Drops the table type; applyOptions has to read the result as CsbCheckBoxOptions again.
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

void CheckBoxReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* table)
{
  auto* checkBox = dynamic_cast<engine::ui::CheckBox*>(widget);
  const auto* options = optionsAs<CsbCheckBoxOptions>(table);
  if (checkBox == nullptr || options == nullptr)
  {
    return;
  }
  // Listed in the order of checkBoxImages(), because the loop below uses one index for both.
  const std::array<const CsbResource*, 5> resources = {
      options->back_ground_box_data(), options->back_ground_box_selected_data(), options->front_cross_data(),
      options->back_ground_box_disabled_data(), options->front_cross_disabled_data()};
  for (std::size_t i = 0; i < resources.size(); ++i)
  {
    // Fresh for each image, so nothing carries over from the one before. An image that is not
    // found keeps what the box already shows.
    std::string path;
    int type = 0;
    // None of the five falls back to a sprite frame named like a missing file.
    if (findTableImage(resources[i], false, &path, &type))
    {
      (checkBox->*checkBoxImages()[i].use)(path, type);
    }
  }
  checkBox->setTicked(options->selected_state());
  checkBox->assignBright(options->display_state());
  checkBox->assignEnabled(options->display_state());
  // Applied last here, while the JSON form applies the common properties first; anything they set
  // therefore overrides the state set above.
  WidgetReader::shared()->applyOptions(widget, asTable(options->widget_options()));
}

engine::ui::Widget* CheckBoxReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<engine::ui::CheckBox>(options);
}

bool CheckBoxReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  // Has to name the table type that convertXmlToOptions writes.
  return verifyOptionsAs<CsbCheckBoxOptions>(verifier, options);
}

} // namespace editor
