// The reader of the properties every widget shares, and the base of every widget reader. A widget
// reaches it in four forms: a JSON layout object, a binary JSON object whose values are all texts,
// an XML source element that it turns into an option table, and that option table itself. One
// reader object exists per reader class.
#pragma once

#include "engine/editor/NodeReader.h"
#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/editor/widgetreaders/WidgetReaderProtocol.h"
#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>
#include <functional>
#include <string>

namespace editor
{

class WidgetReader : public engine::Ref, public WidgetReaderProtocol, public NodeReaderProtocol
{
public:
  // The shared reader, made on first use; null when allocation fails (the next call tries again).
  static WidgetReader* shared() { return madeOnDemand<WidgetReader>(); }
  // The class factory's creator: the shared reader.
  static engine::Ref* instanceForFactory() { return shared(); }

  ~WidgetReader() override;

  // The common JSON keys. Concrete readers call this first, then read their own keys, then
  // applyJsonColourProperties last.
  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  // Opacity, colour, anchor and flips of a JSON object.
  virtual void applyJsonColourProperties(engine::ui::Widget* widget, const rapidjson::Value& object);
  // The common binary JSON keys, without the colour group.
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  // Writes the option table of the source element; returns its offset.
  virtual flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder);
  // The widget must be of the reader's kind; anything else is left alone.
  virtual void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options);
  // A new widget of the reader's kind with the options applied, owed to the release pool; null when
  // it cannot be made.
  virtual engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options);
  // Whether the table, read as this reader's, lies inside the verified buffer.
  virtual bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const;

  // The node reader face reaches the operations above.
  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) final;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) final;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) final;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const final;

  // Bracket one binary JSON read: the begin step takes the widget's position, opacity and anchor,
  // paints it white and zeroes the fractions and the size; the end step applies what was gathered.
  void beginBinaryJsonProperties(engine::ui::Widget* widget);
  void endBinaryJsonProperties(engine::ui::Widget* widget);

  // A resource member turned into a path: type 0 a file under the layout's folder, type 1 a frame
  // name as written, any other type empty.
  std::string resolveJsonResourcePath(const rapidjson::Value& object, const char* key, int type) const;
  // The same for a binary JSON resource object, whose first child holds the path; a path of two
  // characters or fewer gives empty.
  std::string resolveBinaryJsonResourcePath(const BinaryJsonDocument& document, const BinaryJsonNode* object,
                                            int type) const;
  // The resource type of a binary JSON resource object: its third child's value.
  int binaryJsonResourceType(const BinaryJsonDocument& document, const BinaryJsonNode* object) const;
  // An image a resource object names: the path resolved for its type, as the two calls above give it.
  struct ResourceImage
  {
    std::string path;
    int type = 0;
    // Whether the JSON object's "path" is a non-empty text (the binary form does not say).
    bool named = false;
  };
  // The JSON resource object under the key: its "resourceType" (0 when absent) and "path". A missing
  // object reads as a file with an empty path.
  ResourceImage jsonResourceImage(const rapidjson::Value& object, const char* key) const;
  // A binary JSON resource object: its type and path.
  ResourceImage binaryJsonResourceImage(const BinaryJsonDocument& document,
                                        const BinaryJsonNode& object) const;

  // "anchorPointX" and "anchorPointY"; a missing one keeps the widget's current value.
  void applyJsonAnchor(engine::ui::Widget* widget, const rapidjson::Value& object);

  // Whether the JSON object has the member with a value other than null: a null member counts as
  // absent, for the keys applied only when present as for those that take a default.
  static bool hasJsonValue(const rapidjson::Value& object, const char* key);

  // The common table applied to a widget (the base's applyOptions).
  void applyWidgetOptions(engine::ui::Widget* widget, const CsbWidgetProperties* options);
  // The layout step of applyWidgetOptions: only when the table carries a layout component.
  void applyLayoutComponentOptions(engine::ui::Widget* widget, const CsbWidgetProperties* options);

  std::function<std::int32_t(const char*)> textToInt;
  std::function<bool(const char*)> textToBool;
  std::function<float(const char*)> textToFloat;

  // Gathered by a binary JSON read, applied by its end step.
  engine::Vector2F pendingSizeFraction;
  engine::Vector2F pendingPositionFraction;
  engine::Extent2F pendingSize;
  engine::ByteRGB pendingColour;
  std::uint8_t pendingOpacity = 255;
  engine::Vector2F pendingPosition;
  // Set only by the layout reader's "adaptScreen" key: the end step then sizes the widget to the scene.
  bool fitToScreen = false;
  engine::Vector2F pendingAnchor;

protected:
  WidgetReader();
  friend WidgetReader* madeOnDemand<WidgetReader>();

  // A new widget of the given kind with the options applied by this reader, owed to the release pool;
  // null when it cannot be made.
  template <typename Kind> engine::ui::Widget* makeWidgetApplying(const flatbuffers::Table* options)
  {
    Kind* widget = Kind::make();
    if (widget != nullptr)
    {
      applyOptions(widget, options);
    }
    return widget;
  }

  // Called for each member of a concrete reader's binary JSON object whose key is neither a common
  // key nor one of the colour group; returns whether the key was the reader's.
  using OwnKeyHandler =
      std::function<bool(const std::string& key, const BinaryJsonNode& member, const char* value)>;
  // One pass over the members in document order: the common keys, the colour group, then the
  // reader's own keys. Brackets are the caller's.
  void readBinaryJsonMembers(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                             const BinaryJsonNode* object, const OwnKeyHandler& ownKey);
  // One member against the common keys and "layoutParameter"; false when it is none of them.
  bool applyCommonBinaryJsonKey(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                const BinaryJsonNode& member, const std::string& key, const char* value);
  // One member against the colour group; false when it is none of it.
  bool applyBinaryJsonColourKey(engine::ui::Widget* widget, const std::string& key, const char* value);

private:
  void applyBinaryJsonLayoutParameter(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                      const BinaryJsonNode& object);
  void applyJsonLayoutParameter(engine::ui::Widget* widget, const rapidjson::Value& object);
};

// The option table of a concrete reader, read from a table the loader has verified. Null for null.
template <typename Options> const Options* optionsAs(const flatbuffers::Table* table)
{
  return reinterpret_cast<const Options*>(table);
}

// Whether a concrete reader's table, read as Options, lies inside the verified buffer; false for null.
template <typename Options>
bool verifyOptionsAs(flatbuffers::Verifier& verifier, const flatbuffers::Table* table)
{
  return table != nullptr && optionsAs<Options>(table)->Verify(verifier);
}

// The common table nested in a concrete reader's table, as the base's applyOptions takes it.
inline const flatbuffers::Table* asTable(const CsbWidgetProperties* options)
{
  return reinterpret_cast<const flatbuffers::Table*>(options);
}

// A resource table: the path and the plist file (written before the table), and the type, which is
// stored only when it is not 0 unless the builder stores defaults.
flatbuffers::Offset<CsbResource> makeResourceReference(flatbuffers::FlatBufferBuilder& builder,
                                                       const std::string& path, const std::string& plistFile,
                                                       std::int32_t resourceType);

// The current localisation table's text for the key, or the key itself.
std::string localisedText(const std::string& key);
// The text of a string field; empty when the field is absent.
const char* optionText(const flatbuffers::String* text);
// The four channels of a colour struct.
engine::ByteRGBA rgbaOf(const CsbColor& colour);

// The image a resource table names, as the option-table form finds it: type 0 the file when it
// exists, else (with the frame fallback) a cached sprite frame of that name; type 1 a cached frame.
// False, leaving the outputs alone, when there is none; no sprite sheet is ever loaded here.
bool findTableImage(const CsbResource* resource, bool frameFallback, std::string* path, int* type);

// A resource element of the source form: its "Path", "Plist" and "Type" attributes.
struct SourceResource
{
  std::string path;
  std::string plistFile;
  int type = 0;
};
// A colour element of the source form ("A", "R", "G", "B"); attributes it lacks keep their value.
struct SourceColour
{
  std::uint8_t a = 255;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  CsbColor toTable() const { return CsbColor(a, r, g, b); }
};
void readSourceColour(const tinyxml2::XMLElement* element, SourceColour* colour);
// The outline and shadow of a caption in the source form, at the defaults they start from.
struct SourceTextEffects
{
  bool outlineEnabled = false;
  std::int32_t outlineSize = 1;
  SourceColour outlineColour;
  bool shadowEnabled = false;
  SourceColour shadowColour;
  float shadowOffsetX = 2.0f;
  float shadowOffsetY = -2.0f;
  std::int32_t shadowBlurRadius = 0;
};
// One attribute against the outline and shadow keys; false when it is none of them.
bool readSourceTextEffectAttribute(SourceTextEffects* effects, const std::string& key, const char* value);
// One child element against "OutlineColor" and "ShadowColor"; false when it is neither.
bool readSourceTextEffectChild(SourceTextEffects* effects, const tinyxml2::XMLElement* child);
// A file name under the layout's folder when such a file exists, else the bare name.
std::string fileUnderLayoutFolderOr(const std::string& name);

// With the type word read ("Normal" and "Default" a file, any other word a frame), or ignored (0).
SourceResource readSourceResource(const tinyxml2::XMLElement* element, bool readType);
// For a frame (type 1): the plist name, written into the builder, joins the converter's sprite-sheet
// list, so that the loader loads the sheet before it makes any node.
void noteSpriteSheetOf(const SourceResource& resource, flatbuffers::FlatBufferBuilder& builder);

} // namespace editor
