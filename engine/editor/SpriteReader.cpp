/*
 * Converts sprite elements of the XML source into binary option tables and applies such tables to
 * sprites. Building collects the image reference and blend factors from the child elements, with
 * NodeReader supplying the common properties. Applying runs the other way, common properties
 * first, so that the sprite-specific values set afterwards win. Blend factors are stored as GL
 * numbers and translated to backend values on load.
 */
#include "engine/editor/SpriteReader.h"

#include "engine/editor/CsdValues.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/graphics/BlendFactorMapping.h"
#include "engine/render/BlendFactors.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry spriteReaderEntry("SpriteReader", &SpriteReader::instanceForFactory);

// The default pair, used when the element has no BlendFunc child: the usual blending for colours
// already multiplied by their alpha.
constexpr int glOne = 1;
constexpr int glOneMinusSourceAlpha = 771;
} // namespace

flatbuffers::Offset<CsbSpriteOptions>
makeCsbSpriteOptions(flatbuffers::FlatBufferBuilder& builder,
                     flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                     flatbuffers::Offset<CsbResource> image, const CsbBlendFunc* blend)
{
  // The blend function is a FlatBuffers struct, written inline into the table, so the pointer
  // needs to stay valid just for this call.
  return CreateCsbSpriteOptions(builder, nodeOptions, image, blend);
}

flatbuffers::Offset<flatbuffers::Table> SpriteReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                                                      flatbuffers::FlatBufferBuilder* builder)
{
  auto common = NodeReader::singleton()->buildCsbOptions(element, builder);

  std::string path;
  std::string plist;
  // Type 0 means a plain image file and 1 a frame of a sprite sheet; an element without a Type
  // attribute stays at 0.
  int resourceType = 0;
  // Backend factors: a function given in the source goes through both mapping tables before it is
  // stored, so only what the backend can draw is written.
  engine::backend::BlendFactor source = engine::engineutil::glBlendFactorToBackend(glOne);
  engine::backend::BlendFactor destination =
      engine::engineutil::glBlendFactorToBackend(glOneMinusSourceAlpha);
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (std::strcmp(child->Name(), "FileData") == 0)
    {
      path = csd::attributeText(child, "Path");
      if (const char* type = child->Attribute("Type"))
      {
        resourceType = resourceTypeFromWord(type);
      }
      plist = csd::attributeText(child, "Plist");
      // A sheet is also reported to the converter, because the frame name alone does not tell
      // which sheet must be loaded.
      if (resourceType == 1)
      {
        if (LayoutSourceConverter* converter = LayoutSourceConverter::singleton())
        {
          converter->appendSpriteSheet(builder->CreateString(plist));
        }
      }
    }
    else if (std::strcmp(child->Name(), "BlendFunc") == 0)
    {
      source = engine::engineutil::glBlendFactorToBackend(csd::readInteger(child->Attribute("Src")));
      destination = engine::engineutil::glBlendFactorToBackend(csd::readInteger(child->Attribute("Dst")));
    }
  }

  // FlatBuffers forbids nesting: both strings must be finished before the resource table begins,
  // and that table before the sprite table.
  auto pathText = builder->CreateString(path);
  auto plistText = builder->CreateString(plist);
  auto image = CreateCsbResource(*builder, pathText, plistText, resourceType);
  // Back to GL numbers, the form that applyCsbOptions expects when it maps the stored factors
  // again.
  const CsbBlendFunc blend(engine::engineutil::backendBlendFactorToGL(source),
                           engine::engineutil::backendBlendFactorToGL(destination));
  auto table =
      makeCsbSpriteOptions(*builder, flatbuffers::Offset<CsbWidgetProperties>(common.o), image, &blend);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

// To be called before the accessors are used on unchecked data: they follow the stored offsets
// without bounds checks of their own.
bool SpriteReader::verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return options != nullptr && reinterpret_cast<const CsbSpriteOptions*>(options)->Verify(verifier);
}

void SpriteReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  // The cast also yields null for a null node, so one test covers both a missing node and one of
  // another type.
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  const auto* options = reinterpret_cast<const CsbSpriteOptions*>(table);
  if (sprite == nullptr || options == nullptr)
  {
    return;
  }
  const CsbWidgetProperties* common = options->node_options();
  NodeReader::singleton()->applyCsbOptions(sprite, reinterpret_cast<const flatbuffers::Table*>(common));

  const CsbResource* image = options->file_name_data();
  const std::string path = image->path()->str();
  if (image->resource_type() == 1)
  {
    // For a sheet image the path is the frame's name in the cache. A frame not found there leaves
    // the sprite's image as it was.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::singleton()->lookupFrameNamed(path))
    {
      sprite->assignFrame(frame);
    }
  }
  else if (image->resource_type() == 0)
  {
    // The file is looked up first, so a missing one leaves the image unchanged instead of being
    // handed to the sprite.
    if (engine::FileUtils::shared()->isFileExist(path))
    {
      sprite->assignTextureFile(path);
    }
  }

  // Set after the image, so the stored function is the one that remains. A table without this slot
  // keeps the sprite's current blending.
  if (const CsbBlendFunc* blend = options->blend_func())
  {
    engine::BlendFactors factors;
    factors.source = engine::engineutil::glBlendFactorToBackend(blend->src());
    factors.destination = engine::engineutil::glBlendFactorToBackend(blend->dst());
    sprite->assignBlend(factors);
  }

  // The colour's own alpha, when set, overrides the common opacity.
  const CsbColor* colour = common->color();
  // 255 counts as not set: alpha 128 gives opacity 128, whereas 255 keeps the opacity applied with
  // the common properties.
  if (colour->a() != 255)
  {
    sprite->assignOpacity(colour->a());
  }
  // Pure white is likewise treated as not set and leaves the current colour alone.
  if (colour->r() != 255 || colour->g() != 255 || colour->b() != 255)
  {
    sprite->assignColour(engine::ByteRGB(colour->r(), colour->g(), colour->b()));
  }

  // Flips are only ever switched on here; a false flag does not undo mirroring already present on
  // the sprite.
  if (common->flip_x())
  {
    sprite->assignMirroredX(true);
  }
  if (common->flip_y())
  {
    sprite->assignMirroredY(true);
  }
}

engine::Node* SpriteReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  // A failed allocation falls through and returns null without reading the options.
  engine::Sprite* sprite = engine::Sprite::make();
  if (sprite != nullptr)
  {
    applyCsbOptions(sprite, options);
  }
  return sprite;
}

} // namespace editor
