// What an editor component reads itself from: a JSON object, or a binary JSON node with its document.
#pragma once

#include <rapidjson/document.h>

namespace editor
{

class BinaryJsonDocument;
struct BinaryJsonNode;

struct EditorComponentData
{
  const rapidjson::Value* json = nullptr;
  const BinaryJsonNode* node = nullptr;
  const BinaryJsonDocument* document = nullptr;
};

} // namespace editor
