/*
 * Fills push buttons from three layout formats (JSON, binary JSON and binary option tables) and
 * converts a button's XML source element into such a table. The conversion gathers attributes and
 * then child elements into one plain struct, finishes the nested resources and strings, and writes
 * the table last; applyOptions reads that same table type back onto a button. The two JSON paths
 * share the mapping from key to state image, and both run the common widget properties before the
 * button's own. In applyOptions the common properties come after images and caption but before the
 * final size, so the size given there is the one that stays.
 */
#include "engine/editor/widgetreaders/ButtonReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"

#include <tinyxml2.h>

namespace editor
{

namespace
{
// Nothing below uses this object: it exists for its constructor, which runs during static
// initialisation and pairs the name with the function that returns the shared reader. Changing the
// string changes the name under which the reader is known.
const engine::ObjectFactory::TypeEntry buttonReaderEntry("ButtonReader", &ButtonReader::instanceForFactory);

// The values of a button's source element, at the defaults it starts from.
struct ButtonSourceValues
{
  // Also decides, in readButtonChild, whether the "Size" element is taken as the nine-slice size.
  bool scale9Enabled = false;
  float capX = 0.0f, capY = 0.0f, capWidth = 0.0f, capHeight = 0.0f;
  float scale9Width = 0.0f, scale9Height = 0.0f;
  std::string text;
  bool isLocalized = false;
  // The same default as "fontSize" has in applyJsonProperties; keep the two in step.
  std::int32_t fontSize = 14;
  std::string fontName;
  bool displayState = true;
  SourceTextEffects effects;
  SourceColour textColour{255, 255, 255, 255};
  // A resource whose element is absent stays default-constructed, and convertXmlToOptions still
  // writes a reference for it.
  SourceResource normal, pressed, disabled, font;
};

// Takes one attribute at a time, so attributes may come in any order. A key that matches no branch
// goes on to the text effect reader, which is how outline and shadow settings get into v.effects.
void readButtonAttribute(ButtonSourceValues& v, const std::string& key, const char* value)
{
  if (key == "Scale9Enable")
    v.scale9Enabled = v.scale9Enabled || csd::readSwitch(value); // a later "True" only sets it
  else if (key == "Scale9OriginX")
    v.capX = csd::readFloat(value);
  else if (key == "Scale9OriginY")
    v.capY = csd::readFloat(value);
  else if (key == "Scale9Width")
    v.capWidth = csd::readFloat(value);
  else if (key == "Scale9Height")
    v.capHeight = csd::readFloat(value);
  else if (key == "ButtonText")
    v.text = value;
  else if (key == "IsLocalized")
    v.isLocalized = csd::readSwitch(value);
  else if (key == "FontSize")
    v.fontSize = csd::readInteger(value);
  else if (key == "FontName")
    v.fontName = value;
  else if (key == "DisplayState")
    v.displayState = csd::readSwitch(value);
  else
    readSourceTextEffectAttribute(&v.effects, key, value);
}

// Call this only after the element's attributes have been read: the "Size" branch looks at
// scale9Enabled, which comes from an attribute.
void readButtonChild(ButtonSourceValues& v, const tinyxml2::XMLElement* child)
{
  const std::string name = child->Name();
  if (name == "Size")
  {
    // For a plain button the nine-slice size stays 0 by 0, and applyOptions sizes such a button
    // from the common table instead.
    if (v.scale9Enabled)
    {
      v.scale9Width = csd::readFloat(child->Attribute("X"));
      v.scale9Height = csd::readFloat(child->Attribute("Y"));
    }
  }
  else if (name == "TextColor")
  {
    // Starting from the current colour means that a channel readSourceColour leaves alone keeps
    // its value, 255 at first. The members of SourceColour run alpha, red, green, blue, hence the
    // 255 in front below.
    SourceColour colour = v.textColour;
    readSourceColour(child, &colour);
    v.textColour = SourceColour{255, colour.r, colour.g, colour.b}; // alpha is always opaque
  }
  else if (name == "NormalFileData")
    v.normal = readSourceResource(child, true);
  else if (name == "PressedFileData")
    v.pressed = readSourceResource(child, true);
  else if (name == "DisabledFileData")
    v.disabled = readSourceResource(child, true);
  else if (name == "FontResource")
    v.font = readSourceResource(child, true);
  else
    readSourceTextEffectChild(&v.effects, child);
}

// The three state images of the JSON and binary JSON forms, by key.
enum class ButtonImage
{
  Normal,
  Pressed,
  Disabled,
  // Marks a key that names no state image, so that a caller can go on to test it against other
  // keys.
  None,
};

// The comparison is exact and case-sensitive: "pressedData" gives Pressed, while "PressedData"
// gives None.
ButtonImage buttonImageOfKey(const std::string& key)
{
  if (key == "normalData")
    return ButtonImage::Normal;
  if (key == "pressedData")
    return ButtonImage::Pressed;
  if (key == "disabledData")
    return ButtonImage::Disabled;
  return ButtonImage::None;
}

void useButtonImage(engine::ui::Button* button, ButtonImage image, const std::string& path, int type)
{
  switch (image)
  {
  case ButtonImage::Normal:
    button->useNormalImage(path, type);
    break;
  case ButtonImage::Pressed:
    button->usePressedImage(path, type);
    break;
  case ButtonImage::Disabled:
    button->useDisabledImage(path, type);
    break;
  // Listed so that the switch covers the whole enum; the button is left as it was.
  case ButtonImage::None:
    break;
  }
}
} // namespace

// The offsets must belong to finished objects in this same builder, since FlatBuffers does not
// allow one object to be built inside another. The struct pointers need to live only for the call,
// as structs are copied into the table. Neighbouring arguments often share a type, so swapping,
// say, normalData and pressedData would still compile.
flatbuffers::Offset<CsbButtonOptions> makeCsbButtonOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
    flatbuffers::Offset<CsbResource> normalData, flatbuffers::Offset<CsbResource> pressedData,
    flatbuffers::Offset<CsbResource> disabledData, flatbuffers::Offset<CsbResource> fontResource,
    flatbuffers::Offset<flatbuffers::String> text, flatbuffers::Offset<flatbuffers::String> fontName,
    std::int32_t fontSize, const CsbColor* textColour, const CsbInsets* capInsets, const CsbVec2* scale9Size,
    bool scale9Enabled, bool displayState, bool outlineEnabled, const CsbColor* outlineColour,
    std::int32_t outlineSize, bool shadowEnabled, const CsbColor* shadowColour, float shadowOffsetX,
    float shadowOffsetY, std::int32_t shadowBlurRadius, bool isLocalized)
{
  return CreateCsbButtonOptions(builder, widgetOptions, normalData, pressedData, disabledData, fontResource,
                                text, fontName, fontSize, textColour, capInsets, scale9Size, scale9Enabled,
                                displayState, outlineEnabled, outlineColour, outlineSize, shadowEnabled,
                                shadowColour, shadowOffsetX, shadowOffsetY, shadowBlurRadius, isLocalized);
}

void ButtonReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  auto* button = dynamic_cast<engine::ui::Button*>(widget);
  // A widget of another type is left wholly untouched, without even the common properties.
  if (button == nullptr)
  {
    return;
  }
  // The common properties go first, so that the size, caption and images set below win where both
  // touch the same thing.
  WidgetReader::applyJsonProperties(widget, object);
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const bool nineSlice = json->boolField(object, "scale9Enable", false);
  button->setNineSliceEnabled(nineSlice);
  for (const char* key : {"normalData", "pressedData", "disabledData"})
  {
    // A missing object reads as a file with an empty path, which clears that image.
    const ResourceImage image = jsonResourceImage(object, key);
    useButtonImage(button, buttonImageOfKey(key), image.path, image.type);
  }
  if (nineSlice)
  {
    button->setSliceInsets(engine::Box2F(
        json->floatField(object, "capInsetsX", 0.0f), json->floatField(object, "capInsetsY", 0.0f),
        json->floatField(object, "capInsetsWidth", 0.0f), json->floatField(object, "capInsetsHeight", 0.0f)));
    // The size is taken only as a pair. With "scale9Width" 200 and no "scale9Height", neither is
    // used and the button keeps the size it had before this step.
    if (hasJsonValue(object, "scale9Width") && hasJsonValue(object, "scale9Height"))
    {
      button->assignContentExtent(engine::Extent2F(json->floatField(object, "scale9Width", 0.0f),
                                                   json->floatField(object, "scale9Height", 0.0f)));
    }
  }
  // Only the caption text depends on its key being there. Colour, font size and font name below
  // are set in any case, from defaults if need be.
  if (hasJsonValue(object, "text"))
  {
    button->changeCaption(json->textField(object, "text", ""));
  }
  // Channels default one by one, so an object with only "textColorR" set to 0 gives 0, 255, 255.
  // The cast keeps the low eight bits: 300 becomes 44.
  button->setCaptionColor(
      engine::ByteRGB(static_cast<std::uint8_t>(json->intField(object, "textColorR", 255)),
                      static_cast<std::uint8_t>(json->intField(object, "textColorG", 255)),
                      static_cast<std::uint8_t>(json->intField(object, "textColorB", 255))));
  button->setCaptionFontSize(static_cast<float>(json->intField(object, "fontSize", 14)));
  button->useCaptionFont(json->textField(object, "fontName", ""));
  applyJsonColourProperties(widget, object);
}

void ButtonReader::applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                             const BinaryJsonNode* object)
{
  auto* button = dynamic_cast<engine::ui::Button*>(widget);
  if (button == nullptr || object == nullptr)
  {
    return;
  }
  WidgetReader::applyBinaryJsonProperties(widget, document, object);
  beginBinaryJsonProperties(widget);
  // Insets, slice size and colour are spread over several members whose order is not fixed, so
  // they are collected here and handed to the button once the loop is done.
  engine::Box2F insets;
  engine::Extent2F sliceSize;
  // Starts white, so a channel without a member stays 255, as in the JSON form.
  engine::ByteRGB captionColour(255, 255, 255);
  // The callback returns true for a member it has used and false for one that is not specific to
  // buttons. Members that are absent never reach it, so a state image without a key is left alone
  // here, whereas applyJsonProperties clears it.
  readBinaryJsonMembers(widget, document, object,
                        [&](const std::string& key, const BinaryJsonNode& member, const char* value)
                        {
                          const ButtonImage image = buttonImageOfKey(key);
                          if (key == "scale9Enable")
                            button->setNineSliceEnabled(textToBool(value));
                          else if (image != ButtonImage::None)
                          {
                            // An image is a nested object, so it is read from the member node and
                            // not from the text in value.
                            const ResourceImage resource = binaryJsonResourceImage(document, member);
                            useButtonImage(button, image, resource.path, resource.type);
                          }
                          else if (key == "text")
                            button->changeCaption(value);
                          else if (key == "capInsetsX")
                            insets.origin.x = textToFloat(value);
                          else if (key == "capInsetsY")
                            insets.origin.y = textToFloat(value);
                          else if (key == "capInsetsWidth")
                            insets.size.width = textToFloat(value);
                          else if (key == "capInsetsHeight")
                            insets.size.height = textToFloat(value);
                          else if (key == "scale9Width")
                            sliceSize.width = textToFloat(value);
                          else if (key == "scale9Height")
                            sliceSize.height = textToFloat(value);
                          else if (key == "textColorR")
                            captionColour.r = static_cast<std::uint8_t>(textToInt(value));
                          else if (key == "textColorG")
                            captionColour.g = static_cast<std::uint8_t>(textToInt(value));
                          else if (key == "textColorB")
                            captionColour.b = static_cast<std::uint8_t>(textToInt(value));
                          else if (key == "fontSize")
                            button->setCaptionFontSize(textToFloat(value));
                          else if (key == "fontName")
                            button->useCaptionFont(value);
                          else
                            return false;
                          return true;
                        });
  endBinaryJsonProperties(widget);
  // The button itself is asked because the callback passed "scale9Enable" straight to it and kept
  // no copy. Waiting until now lets the inset and size members come before or after that key;
  // without nine-slice they are dropped.
  if (button->isNineSliceEnabled())
  {
    button->setSliceInsets(insets);
    button->assignContentExtent(sliceSize);
  }
  // Runs even when no colour member was found, which then makes the caption white.
  button->setCaptionColor(captionColour);
}

flatbuffers::Offset<flatbuffers::Table>
ButtonReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  // Built before the button's own table is begun; the offset stays valid while the builder grows,
  // so it can be used further down.
  const auto common = buildCommonProperties(element, builder, true);
  ButtonSourceValues v;
  // The attribute loop has to finish before the child loop starts. With "Scale9Enable" on and a
  // "Size" of X 200 and Y 60, the slice size becomes 200 by 60; with the loops swapped the switch
  // would still be off and the size would stay 0 by 0.
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    readButtonAttribute(v, a->Name(), a->Value());
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    readButtonChild(v, child);
  }
  // State images that are frames tell the document which sheets to load; the caption font never.
  for (const SourceResource* image : {&v.normal, &v.pressed, &v.disabled})
  {
    noteSpriteSheetOf(*image, *builder);
  }
  // The references and strings are complete objects of their own and have to be written before the
  // table that points to them.
  const auto normal = makeResourceReference(*builder, v.normal.path, v.normal.plistFile, v.normal.type);
  const auto pressed = makeResourceReference(*builder, v.pressed.path, v.pressed.plistFile, v.pressed.type);
  const auto disabled =
      makeResourceReference(*builder, v.disabled.path, v.disabled.plistFile, v.disabled.type);
  const auto font = makeResourceReference(*builder, v.font.path, v.font.plistFile, v.font.type);
  // An empty string is written too, so the text slot is filled even for a button without a
  // caption.
  const auto text = builder->CreateString(v.text);
  const auto fontName = builder->CreateString(v.fontName);
  // The colour, inset and size structs are locals whose addresses go into the call below. None of
  // those pointers is null, so their slots are filled even when the source gave no values.
  const CsbColor textColour = v.textColour.toTable();
  const CsbInsets insets(v.capX, v.capY, v.capWidth, v.capHeight);
  const CsbVec2 sliceSize(v.scale9Width, v.scale9Height);
  const SourceTextEffects& e = v.effects;
  const CsbColor outline = e.outlineColour.toTable();
  const CsbColor shadow = e.shadowColour.toTable();
  const auto table = makeCsbButtonOptions(
      *builder, common, normal, pressed, disabled, font, text, fontName, v.fontSize, &textColour, &insets,
      &sliceSize, v.scale9Enabled, v.displayState, e.outlineEnabled, &outline, e.outlineSize, e.shadowEnabled,
      &shadow, e.shadowOffsetX, e.shadowOffsetY, e.shadowBlurRadius, v.isLocalized);
  // The offset loses its table type here. applyOptions and verifyOptions have to name
  // CsbButtonOptions again, as nothing in the offset tells which table it is.
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

void ButtonReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* table)
{
  auto* button = dynamic_cast<engine::ui::Button*>(widget);
  const auto* options = optionsAs<CsbButtonOptions>(table);
  if (button == nullptr || options == nullptr)
  {
    return;
  }
  // Nine-slice first, and every image before any size.
  const bool nineSlice = options->scale9_enabled();
  button->setNineSliceEnabled(nineSlice);
  // Shared by the three lookups below. The values count only when findTableImage returns true;
  // after a false they may still be those of the image before, so the setters stay inside the
  // conditions.
  std::string path;
  int type = 0;
  // Only the normal image passes true, which allows a sprite frame named like a missing file to
  // stand in. An image that is not found leaves the button's current one in place.
  if (findTableImage(options->normal_data(), true, &path, &type))
    button->useNormalImage(path, type);
  if (findTableImage(options->pressed_data(), false, &path, &type))
    button->usePressedImage(path, type);
  if (findTableImage(options->disabled_data(), false, &path, &type))
    button->useDisabledImage(path, type);

  const std::string caption = optionText(options->text());
  button->changeCaption(options->is_localized() ? localisedText(caption) : caption);
  // Without a stored colour the caption keeps the one it has, unlike the JSON forms, which fall
  // back to white.
  if (const CsbColor* colour = options->text_colour())
  {
    button->setCaptionColor(engine::ByteRGB(colour->r(), colour->g(), colour->b()));
  }
  // The caption's font comes only from a file; the font name is not consulted and the size is used
  // only with the file.
  const CsbResource* font = options->font_resource();
  const std::string fontPath = font != nullptr ? optionText(font->path()) : "";
  engine::FileUtils* files = engine::FileUtils::shared();
  // The order of the tests matters: an empty path never gets to the file lookup, and the pointer
  // is checked before it is used.
  const bool fontApplied = !fontPath.empty() && files != nullptr && files->isFileExist(fontPath);
  const auto fontSize = static_cast<float>(options->font_size());
  if (fontApplied)
  {
    button->useCaptionFontSized(fontPath, fontSize);
  }
  const bool display = options->display_state();
  // One stored flag drives both the look and whether the button reacts.
  button->assignBright(display);
  button->assignEnabled(display);
  // The label can be null, so it is tested before use; the effect is then skipped and the rest of
  // the options still apply.
  if (options->outline_enabled() && options->outline_colour() != nullptr && button->captionLabel() != nullptr)
  {
    button->captionLabel()->applyOutline(rgbaOf(*options->outline_colour()), options->outline_size());
    if (fontApplied)
    {
      button->useCaptionFontSized(fontPath, fontSize);
    }
  }
  if (options->shadow_enabled() && options->shadow_colour() != nullptr && button->captionLabel() != nullptr)
  {
    button->captionLabel()->applyShadow(
        rgbaOf(*options->shadow_colour()),
        engine::Extent2F(options->shadow_offset_x(), options->shadow_offset_y()),
        options->shadow_blur_radius());
  }

  const CsbWidgetProperties* common = options->widget_options();
  // Comes before the sizes below on purpose of order: a nine-slice button with a common size of
  // 100 by 40 and a slice size of 200 by 60 has to end at 200 by 60.
  WidgetReader::shared()->applyOptions(widget, asTable(common));

  if (nineSlice)
  {
    button->setUniformSizing(false);
    button->assignIgnoreContentSize(false);
    if (const CsbInsets* insets = options->cap_insets())
    {
      button->setSliceInsets(engine::Box2F(insets->x(), insets->y(), insets->width(), insets->height()));
    }
    // If the slot is missing, the size left by the common properties stands.
    if (const CsbVec2* size = options->scale9_size())
    {
      button->assignContentExtent(engine::Extent2F(size->x(), size->y()));
    }
  }
  else if (common != nullptr && common->size() != nullptr)
  {
    // Set after the images, so that the stored size is applied last and not one that follows from
    // a picture.
    button->assignContentExtent(engine::Extent2F(common->size()->x(), common->size()->y()));
  }
  // Repeated because the common properties and the size were applied since the first call; the
  // display state thus has the last word on brightness.
  button->assignBright(display);
}

engine::ui::Widget* ButtonReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  // The template argument fixes the type to Button, which is what the cast in applyOptions needs
  // in order to do anything.
  return makeWidgetApplying<engine::ui::Button>(options);
}

bool ButtonReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  // Must name the same table type that convertXmlToOptions writes and applyOptions reads.
  return verifyOptionsAs<CsbButtonOptions>(verifier, options);
}

} // namespace editor
