// Reads armature data files into the armature data manager, each file at most once until it is
// forgotten. A file is an XML document, a JSON document or a binary JSON document, chosen by its
// extension; what cannot be read is simply absent from the store.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <rapidjson/fwd.h>

#include <mutex>
#include <string>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

namespace editor
{

class AnimationData;
class ArmatureData;
class BaseData;
class BinaryJsonDocument;
class BinaryJsonNode;
class BoneData;
class ContourData;
class DisplayData;
class FrameData;
class MovementBoneData;
class MovementData;
class TextureData;

// The state of one readFile call, handed to the readers of the file forms.
struct ReadContext
{
  float contentScale = 1.0f;
  std::string fileName;
  std::string baseDirectory;
  float toolVersion = 0.0f;
  // Movements read before any armature follow the armature record's own default version.
  float dataVersion = 0.1f;
};

class DataReaderHelper : public engine::Ref
{
public:
  using JsonValue = rapidjson::Value;
  using XmlElement = tinyxml2::XMLElement;

  // Made on the first call and kept for the process; null only when that allocation fails.
  static DataReaderHelper* singleton();

  // Reads the file unless it was read already; the path stays listed even when nothing could be
  // read from it.
  void readFile(const std::string& filePath);
  // Removes the first listed entry equal to the path.
  void forgetFile(const std::string& filePath);

  // The document readers: each adds what it reads to the data manager under context.fileName.
  static void readXmlText(const std::string& text, ReadContext& context);
  static void readJsonText(const std::string& text, ReadContext& context);
  static void readBinaryDocument(const std::string& bytes, ReadContext& context);

  // Record readers of the XML form. Each returns a new record owned by the caller, or null when the
  // element lacks what names it.
  static ArmatureData* readArmature(const XmlElement& element, ReadContext& context);
  static BoneData* readBone(const XmlElement& element, ReadContext& context);
  static DisplayData* readDisplay(const XmlElement& element, ReadContext& context);
  static AnimationData* readAnimation(const XmlElement& element, ReadContext& context);
  static MovementData* readMovement(const XmlElement& element, const ArmatureData& armature,
                                    ReadContext& context);
  static MovementBoneData* readBoneMovement(const XmlElement& element, const XmlElement* parentElement,
                                            ReadContext& context);
  static FrameData* readFrame(const XmlElement& element, const XmlElement* parentFrame, ReadContext& context);
  static TextureData* readTexture(const XmlElement& element, ReadContext& context);
  static ContourData* readContour(const XmlElement& element, ReadContext& context);

  // Record readers of the JSON form.
  static ArmatureData* readArmature(const JsonValue& object, ReadContext& context);
  static BoneData* readBone(const JsonValue& object, ReadContext& context);
  static DisplayData* readDisplay(const JsonValue& object, ReadContext& context);
  static AnimationData* readAnimation(const JsonValue& object, ReadContext& context);
  static MovementData* readMovement(const JsonValue& object, ReadContext& context);
  static MovementBoneData* readBoneMovement(const JsonValue& object, ReadContext& context);
  static FrameData* readFrame(const JsonValue& object, ReadContext& context);
  static TextureData* readTexture(const JsonValue& object, ReadContext& context);
  static ContourData* readContour(const JsonValue& object, ReadContext& context);
  static void readNodeFields(const JsonValue& object, BaseData& node, const ReadContext& context);

  // Record readers of the binary form; a display node that is not one gives null.
  using BinaryNode = BinaryJsonNode;
  using BinaryDocument = BinaryJsonDocument;
  static ArmatureData* readArmature(const BinaryNode& node, const BinaryDocument& document,
                                    ReadContext& context);
  static BoneData* readBone(const BinaryNode& node, const BinaryDocument& document, ReadContext& context);
  static DisplayData* readDisplay(const BinaryNode& node, const BinaryDocument& document,
                                  ReadContext& context);
  static AnimationData* readAnimation(const BinaryNode& node, const BinaryDocument& document,
                                      ReadContext& context);
  static MovementData* readMovement(const BinaryNode& node, const BinaryDocument& document,
                                    ReadContext& context);
  static MovementBoneData* readBoneMovement(const BinaryNode& node, const BinaryDocument& document,
                                            ReadContext& context);
  static FrameData* readFrame(const BinaryNode& node, const BinaryDocument& document, ReadContext& context);
  static TextureData* readTexture(const BinaryNode& node, const BinaryDocument& document,
                                  ReadContext& context);
  static ContourData* readContour(const BinaryNode& node, const BinaryDocument& document,
                                  ReadContext& context);
  static void readNodeFields(const BinaryNode& node, const BinaryDocument& document, BaseData& target,
                             const ReadContext& context);

private:
  DataReaderHelper() = default;

  std::vector<std::string> loadedFiles;
  std::mutex fileLock;
};

} // namespace editor
