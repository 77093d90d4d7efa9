/*
 * Loads sprite sheets and hands out their frames by name or alias. A load resolves the sheet file,
 * reads it as a dictionary, finds the texture and then turns each entry into a frame, refusing bad
 * entries one by one. The cache holds one reference to each stored frame, so a frame removed here
 * lives on while others hold it. Frames already stored under a name win over newly loaded ones,
 * and lookups try frame names before aliases. The singleton is created on first use and lasts
 * until it is discarded.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/device/image/Image.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/TextParsing.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NinePatchImageParser.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/PolygonMesh.h"
#include "engine/scene/SpriteFrame.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

SpriteFrameCache* SpriteFrameCache::shared = nullptr;

namespace spritesheet
{

// A key of a dictionary, or the shared none value when it is absent.
const Value& entryOf(const ValueStringMap& map, const char* key)
{
  const auto found = map.find(key);
  return found != map.end() ? found->second : Value::sharedNone;
}

bool hasEntry(const ValueStringMap& map, const char* key)
{
  return map.find(key) != map.end();
}

// Null covers both an absent entry and one of another kind; a caller that must tell them apart
// also checks isNone, as readSheetDictionary does for the metadata.
const ValueStringMap* dictionaryOf(const Value& value)
{
  return value.readKind() == Value::Kind::StringMap ? &value.stringMapRef() : nullptr;
}

float contentScale()
{
  const Director* director = Director::readExisting();
  return director != nullptr ? director->readContentScale() : 1.0f;
}

// What one frame dictionary says, before a frame is made of it.
struct FrameFields
{
  Box2F rect;
  bool rotated = false;
  Vector2F offset;
  Extent2F untrimmed;
};

// Translates the key names of the sheet formats into one set of fields. The caller has limited the
// format to 0 through 3, so the last branch means 3. Sizes are those of the upright image, also
// for rotated frames.
FrameFields readFrameFields(const ValueStringMap& frame, std::int32_t format)
{
  FrameFields fields;
  if (format == 0)
  {
    fields.rect = Box2F(entryOf(frame, "x").floatValue(), entryOf(frame, "y").floatValue(),
                        entryOf(frame, "width").floatValue(), entryOf(frame, "height").floatValue());
    fields.offset = Vector2F(entryOf(frame, "offsetX").floatValue(), entryOf(frame, "offsetY").floatValue());
    // Through float: the absolute value of the smallest integer does not exist as an integer.
    fields.untrimmed = Extent2F(std::fabs(static_cast<float>(entryOf(frame, "originalWidth").intValue())),
                                std::fabs(static_cast<float>(entryOf(frame, "originalHeight").intValue())));
  }
  else if (format == 1 || format == 2)
  {
    fields.rect = parseRectText(entryOf(frame, "frame").stringValue());
    // Format 1 has no rotation, so a "rotated" entry in such a sheet is ignored.
    fields.rotated = format == 2 && entryOf(frame, "rotated").boolValue();
    fields.offset = parsePointText(entryOf(frame, "offset").stringValue());
    fields.untrimmed = parseSizeText(entryOf(frame, "sourceSize").stringValue());
  }
  else
  {
    const Box2F textureRect = parseRectText(entryOf(frame, "textureRect").stringValue());
    // Here the position and the size come from different keys: the origin from "textureRect", the
    // size from "spriteSize".
    fields.rect = Box2F(textureRect.origin, parseSizeText(entryOf(frame, "spriteSize").stringValue()));
    fields.rotated = entryOf(frame, "textureRotated").boolValue();
    fields.offset = parsePointText(entryOf(frame, "spriteOffset").stringValue());
    fields.untrimmed = parseSizeText(entryOf(frame, "spriteSourceSize").stringValue());
  }
  return fields;
}

// The area the region covers in the texture (a rotated region lies on its side) must lie inside it:
// sprites would otherwise sample beyond the image and the nine-patch scan read beyond its pixels.
bool regionFitsTexture(const FrameFields& fields, const Texture2D& texture)
{
  // A rotated region swaps its sides: a 100 by 20 frame covers 20 by 100 pixels and fits a 32 by
  // 128 texture, which it would not do upright.
  const float width = fields.rotated ? fields.rect.size.height : fields.rect.size.width;
  const float height = fields.rotated ? fields.rect.size.width : fields.rect.size.height;
  const float x = fields.rect.origin.x;
  const float y = fields.rect.origin.y;
  // Touching the far edge is allowed, so x 64 with width 64 fits a texture 128 wide. A NaN fails
  // every comparison and is refused with the rest.
  return x >= 0.0f && y >= 0.0f && width >= 0.0f && height >= 0.0f &&
         x + width <= static_cast<float>(texture.pixelWidth()) &&
         y + height <= static_cast<float>(texture.pixelHeight());
}

// Restores the texture default pixel format when a sheet load ends, however it ends.
class DefaultPixelFormatScope
{
public:
  // The old default is saved in the initialiser, before the body replaces it.
  explicit DefaultPixelFormatScope(backend::PixelFormat format) : saved(Texture2D::defaultPixelFormat())
  {
    Texture2D::chooseDefaultPixelFormat(format);
  }
  ~DefaultPixelFormatScope() { Texture2D::chooseDefaultPixelFormat(saved); }
  // A copy would restore the saved format a second time, at the end of its own life.
  DefaultPixelFormatScope(const DefaultPixelFormatScope&) = delete;
  DefaultPixelFormatScope& operator=(const DefaultPixelFormatScope&) = delete;

private:
  backend::PixelFormat saved;
};

// Null when there is no Director, no texture cache or no such texture. No reference is taken here;
// each frame made later adds its own.
Texture2D* loadSheetTexture(const std::string& texturePath)
{
  const Director* director = Director::readExisting();
  TextureCache* textures = director != nullptr ? director->readTextureCache() : nullptr;
  return textures != nullptr ? textures->textureForFile(texturePath) : nullptr;
}

// A texture named in the metadata is resolved relative to the sheet. Without one, the sheet's own
// name is used with its extension exchanged: "ui/hero.plist" gives "ui/hero.png".
std::string sheetTexturePath(const ValueStringMap& dictionary, const std::string& plist)
{
  std::string texturePath;
  if (const ValueStringMap* metadata = dictionaryOf(entryOf(dictionary, "metadata")))
  {
    texturePath = entryOf(*metadata, "textureFileName").stringValue();
  }
  if (!texturePath.empty())
  {
    return FileUtils::shared()->resolveRelativeTo(texturePath, plist);
  }
  texturePath = plist;
  if (const std::size_t dot = texturePath.rfind('.'); dot != std::string::npos)
  {
    texturePath.erase(dot);
  }
  return texturePath + ".png";
}

} // namespace spritesheet

// The load factor is set before the reservation because reserve works out its bucket count from
// it. Twenty entries then fit in each table without rehashing.
SpriteFrameCache::SpriteFrameCache()
{
  aliases.max_load_factor(1.0f);
  aliases.reserve(20);
  frames.max_load_factor(1.0f);
  frames.reserve(20);
}

// The aliases need no such loop: they store names, not references to frames.
SpriteFrameCache::~SpriteFrameCache()
{
  for (auto& entry : frames)
  {
    if (entry.second != nullptr)
    {
      entry.second->dropReference();
    }
  }
}

// Null when the allocation fails; the next call then tries again.
SpriteFrameCache* SpriteFrameCache::singleton()
{
  if (shared == nullptr)
  {
    shared = new (std::nothrow) SpriteFrameCache();
  }
  return shared;
}

void SpriteFrameCache::discardSingleton()
{
  if (shared != nullptr)
  {
    SpriteFrameCache* cache = shared;
    // The shared pointer is cleared first, so it does not refer to a cache whose destructor is
    // running.
    shared = nullptr;
    cache->dropReference();
  }
}

// Names are matched exactly, including case, and some formats have two: "RGB5A1" and "RGBA5551"
// give the same one. An unknown name gives no value, and the sheet's texture is then loaded with
// the current default format.
std::optional<backend::PixelFormat> SpriteFrameCache::lookupPixelFormat(const std::string& name)
{
  using backend::PixelFormat;
  static const std::unordered_map<std::string, PixelFormat> table = {
      {"RGBA8888", PixelFormat::RGBA8888}, {"RGBA4444", PixelFormat::RGBA4444},
      {"RGB5A1", PixelFormat::RGB5A1},     {"RGBA5551", PixelFormat::RGB5A1},
      {"RGB565", PixelFormat::RGB565},     {"A8", PixelFormat::A8},
      {"ALPHA", PixelFormat::A8},          {"I8", PixelFormat::I8},
      {"AI88", PixelFormat::AI88},         {"ALPHA_INTENSITY", PixelFormat::AI88},
      {"RGB888", PixelFormat::RGB888},
  };
  const auto found = table.find(name);
  if (found == table.end())
  {
    return std::nullopt;
  }
  return found->second;
}

void SpriteFrameCache::loadSheet(const std::string& plist)
{
  loadSheetCollecting(plist, nullptr);
}

// Appends the newly stored frames to collected when it is not null. Frames that were in the cache
// before are left out, and the pointers carry no reference, so a caller that keeps them must add
// its own.
void SpriteFrameCache::loadSheetCollecting(const std::string& plist, std::vector<SpriteFrame*>* collected)
{
  FileUtils* files = FileUtils::shared();
  const std::string fullPath = files->resolveFullPath(plist);
  if (fullPath.empty())
  {
    printLog("SpriteFrameCache: cannot find the sheet '%s'", plist.c_str());
    return;
  }
  const ValueStringMap dictionary = files->readValueMapFromFile(fullPath);
  readSheetDictionary(dictionary, spritesheet::sheetTexturePath(dictionary, plist), plist, collected);
}

// The given texture replaces the one named in the sheet, but a pixel format in the metadata still
// applies.
void SpriteFrameCache::loadSheetWithTextureFile(const std::string& plist, const std::string& textureFile)
{
  FileUtils* files = FileUtils::shared();
  const std::string fullPath = files->resolveFullPath(plist);
  if (fullPath.empty())
  {
    printLog("SpriteFrameCache: cannot find the sheet '%s'", plist.c_str());
    return;
  }
  readSheetDictionary(files->readValueMapFromFile(fullPath), textureFile, plist, nullptr);
}

void SpriteFrameCache::readSheetDictionary(const ValueStringMap& dictionary, const std::string& texturePath,
                                           const std::string& plist, std::vector<SpriteFrame*>* collected)
{
  using namespace spritesheet;
  const Value& metadataValue = entryOf(dictionary, "metadata");
  const ValueStringMap* metadata = dictionaryOf(metadataValue);
  // Absent metadata is acceptable and leads to format 0, while metadata of the wrong kind stops
  // the load before a texture is fetched.
  if (!metadataValue.isNone() && metadata == nullptr)
  {
    printLog("SpriteFrameCache: the sheet '%s' has a \"metadata\" that is not a dictionary; nothing loaded",
             plist.c_str());
    return;
  }
  Texture2D* texture = nullptr;
  std::optional<backend::PixelFormat> format;
  if (metadata != nullptr && hasEntry(*metadata, "pixelFormat"))
  {
    format = lookupPixelFormat(entryOf(*metadata, "pixelFormat").stringValue());
  }
  if (format)
  {
    // The sheet's format is the default just for this one load; the scope restores the old default
    // at the closing brace.
    const DefaultPixelFormatScope scope(*format);
    texture = loadSheetTexture(texturePath);
  }
  else
  {
    texture = loadSheetTexture(texturePath);
  }
  if (texture == nullptr)
  {
    printLog("SpriteFrameCache: the texture '%s' of the sheet '%s' cannot be loaded; nothing loaded",
             texturePath.c_str(), plist.c_str());
    return;
  }
  addFramesFromDictionary(dictionary, texture, plist, collected);
}

void SpriteFrameCache::addFramesFromDictionary(const ValueStringMap& dictionary, Texture2D* texture,
                                               const std::string& plist, std::vector<SpriteFrame*>* collected)
{
  using namespace spritesheet;
  const ValueStringMap* frameDictionaries = dictionaryOf(entryOf(dictionary, "frames"));
  if (frameDictionaries == nullptr || texture == nullptr)
  {
    return;
  }
  const ValueStringMap* metadata = dictionaryOf(entryOf(dictionary, "metadata"));
  // A sheet without metadata is read as format 0, the one with plain numeric keys.
  const std::int32_t format = metadata != nullptr ? entryOf(*metadata, "format").intValue() : 0;
  if (format < 0 || format > 3)
  {
    printLog("SpriteFrameCache: the sheet '%s' has the unknown format %d; nothing loaded", plist.c_str(),
             format);
    return;
  }
  // Used for nothing but the texture coordinates of polygon meshes. Without metadata it keeps its
  // default value, and polygons are not read then, as they need format 3.
  const Extent2F textureSize =
      metadata != nullptr ? parseSizeText(entryOf(*metadata, "size").stringValue()) : Extent2F();

  // Sorted names make the order of collected frames the same on every run.
  std::vector<const std::string*> names;
  names.reserve(frameDictionaries->size());
  for (const auto& entry : *frameDictionaries)
  {
    // Pointers to the keys save copying the strings and remain good because the dictionary does
    // not change during the load.
    names.push_back(&entry.first);
  }
  std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });

  Image ninePatchImage;
  // Two flags, since a failed load must be remembered as well: with ten nine-patch frames on a
  // sheet whose image cannot be read, the file is tried once and not ten times.
  bool ninePatchImageTried = false;
  bool ninePatchImageLoaded = false;
  NinePatchImageParser ninePatchParser;
  for (const std::string* namePointer : names)
  {
    const std::string& name = *namePointer;
    // The first frame stored under a name stays. Skipping also leaves out the entry's aliases and
    // its place in collected, so reloading a changed sheet takes effect only after its frames were
    // removed.
    if (const auto existing = frames.find(name); existing != frames.end() && existing->second != nullptr)
    {
      continue;
    }
    const ValueStringMap* frameDictionary = dictionaryOf(frameDictionaries->at(name));
    if (frameDictionary == nullptr)
    {
      printLog("SpriteFrameCache: the frame '%s' of '%s' is not a dictionary; refused", name.c_str(),
               plist.c_str());
      continue;
    }
    const FrameFields fields = readFrameFields(*frameDictionary, format);
    // A bad entry costs just that frame; the loop goes on with the others.
    if (!regionFitsTexture(fields, *texture))
    {
      printLog("SpriteFrameCache: the frame '%s' of '%s' (%g, %g, %g, %g%s) lies outside its %dx%d texture; "
               "refused",
               name.c_str(), plist.c_str(), fields.rect.origin.x, fields.rect.origin.y,
               fields.rect.size.width, fields.rect.size.height, fields.rotated ? ", rotated" : "",
               texture->pixelWidth(), texture->pixelHeight());
      continue;
    }
    // The mesh is built before the aliases and the frame, so an entry with a broken polygon leaves
    // nothing behind in the cache.
    PolygonMesh mesh;
    const bool hasPolygon = format == 3 && hasEntry(*frameDictionary, "vertices");
    if (hasPolygon &&
        !buildPolygonMesh(textureSize, fields.untrimmed,
                          engineutil::parseIntegerList(entryOf(*frameDictionary, "vertices").stringValue()),
                          engineutil::parseIntegerList(entryOf(*frameDictionary, "verticesUV").stringValue()),
                          engineutil::parseIntegerList(entryOf(*frameDictionary, "triangles").stringValue()),
                          mesh))
    {
      printLog("SpriteFrameCache: the polygon of the frame '%s' of '%s' is not a mesh; refused", name.c_str(),
               plist.c_str());
      continue;
    }
    if (format == 3)
    {
      const Value& aliasList = entryOf(*frameDictionary, "aliases");
      if (aliasList.readKind() == Value::Kind::List)
      {
        for (const Value& alias : aliasList.listRef())
        {
          if (alias.readKind() == Value::Kind::String)
          {
            // An alias listed twice ends up with the frame handled last. Since names are sorted,
            // if "a" and "b" both list it, it leads to "b"; an alias from an earlier sheet is
            // replaced in the same way.
            aliases[alias.stringValue()] = Value(name);
          }
        }
      }
    }
    SpriteFrame* frame = SpriteFrame::makeFromTextureRect(texture, fields.rect, fields.rotated, fields.offset,
                                                          fields.untrimmed);
    if (frame == nullptr)
    {
      continue;
    }
    if (hasPolygon)
    {
      frame->assignPolygonMesh(mesh);
    }
    // Set after the frame is made, because preparation resets the anchor to unset.
    if (format == 3 && hasEntry(*frameDictionary, "anchor"))
    {
      frame->assignAnchor(parsePointText(entryOf(*frameDictionary, "anchor").stringValue()));
    }
    if (NinePatchImageParser::isNinePatchFileName(name))
    {
      // The pixels are read from the image file again, found through the texture cache's key for
      // this texture, and only once a nine-patch name turns up. Sheets without one do not pay for
      // it.
      if (!ninePatchImageTried)
      {
        ninePatchImageTried = true;
        const Director* director = Director::readExisting();
        TextureCache* textures = director != nullptr ? director->readTextureCache() : nullptr;
        ninePatchImageLoaded =
            textures != nullptr && ninePatchImage.loadFromFile(textures->keyOfTexture(texture));
      }
      if (ninePatchImageLoaded)
      {
        // One parser serves all frames of the sheet, so it must be given the current frame before
        // its insets are read.
        ninePatchParser.assignFrameInfo(&ninePatchImage, frame->rectInPixels, frame->rotated);
        texture->assignFrameCapInsets(frame, ninePatchParser.readCapInsets());
      }
    }
    // This reference is the cache's own; removeFrames or the destructor gives it back. The
    // creation reference is already owed to the release pool.
    frame->addReference();
    SpriteFrame*& slot = frames[name];
    if (slot != nullptr)
    {
      slot->dropReference();
    }
    slot = frame;
    if (collected != nullptr)
    {
      collected->push_back(frame);
    }
  }
}

// Builds the mesh from flat lists: x, y pairs for the vertices, matching pairs for the texture,
// and three indices per triangle. The output mesh is assigned in the last step, so it is untouched
// when this returns false.
bool SpriteFrameCache::buildPolygonMesh(const Extent2F& textureSize, const Extent2F& sourceSize,
                                        const std::vector<std::int32_t>& vertices,
                                        const std::vector<std::int32_t>& verticesUV,
                                        const std::vector<std::int32_t>& triangles, PolygonMesh& mesh)
{
  // 16-bit indices reach 65536 vertices; every index must name one of them.
  constexpr std::size_t maxVertices = 65536;
  // An odd last value has no partner and is dropped by the division: 9 numbers make 4 vertices.
  const std::size_t vertexTotal = vertices.size() / 2;
  // The texture list may be longer than needed but not shorter, as the loop below reads two values
  // per vertex. Writing the size tests as a negated "greater than" also refuses NaN, and keeps the
  // later divisions away from zero.
  if (vertexTotal > maxVertices || verticesUV.size() < vertexTotal * 2 || triangles.size() % 3 != 0 ||
      !(textureSize.width > 0.0f) || !(textureSize.height > 0.0f))
  {
    return false;
  }
  for (const std::int32_t index : triangles)
  {
    // The sign is tested first, because -1 cast to an unsigned type would become a huge number
    // instead of a negative one.
    if (index < 0 || static_cast<std::size_t>(index) >= vertexTotal)
    {
      return false;
    }
  }
  const float scale = spritesheet::contentScale();
  std::vector<TexturedVertex> built(vertexTotal);
  for (std::size_t i = 0; i < vertexTotal; ++i)
  {
    TexturedVertex& vertex = built[i];
    vertex.x = static_cast<float>(vertices[2 * i]) / scale;
    // The sheet measures y downwards from the top and the mesh upwards from the bottom. In an
    // image 100 high at a scale of 2, y 30 becomes (100 - 30) / 2 = 35.
    vertex.y = (sourceSize.height - static_cast<float>(vertices[2 * i + 1])) / scale;
    vertex.z = 0.0f;
    vertex.r = vertex.g = vertex.b = vertex.a = 255;
    // Texture coordinates are fractions of the sheet's stated size, so the content scale plays no
    // part: pixel 64 of 256 gives 0.25.
    vertex.u = static_cast<float>(verticesUV[2 * i]) / textureSize.width;
    vertex.v = static_cast<float>(verticesUV[2 * i + 1]) / textureSize.height;
  }
  std::vector<std::uint16_t> indices(triangles.size());
  // Narrowing loses nothing here: every index was found to be below vertexTotal, so it is at most
  // 65535.
  std::transform(triangles.begin(), triangles.end(), indices.begin(),
                 [](std::int32_t index) { return static_cast<std::uint16_t>(index); });
  // This mesh is filled from the local arrays, which end with the function, so it must not leave
  // it; the assignment below is what the caller gets.
  PolygonMesh view;
  view.assignTriangles(built.data(), indices.data(), static_cast<std::uint32_t>(vertexTotal),
                       static_cast<std::uint32_t>(indices.size()));
  view.rect = Box2F(0.0f, 0.0f, sourceSize.width, sourceSize.height);
  mesh = view; // the copy owns its arrays
  return true;
}

// Names not in the cache are passed over. Aliases stay in their table, and a lookup through one
// whose frame is gone gives null.
void SpriteFrameCache::removeFrames(const std::vector<std::string>& names)
{
  for (const std::string& name : names)
  {
    const auto found = frames.find(name);
    if (found == frames.end())
    {
      continue;
    }
    if (found->second != nullptr)
    {
      // Gives back the cache's reference before the entry, the last record of the pointer here, is
      // erased.
      found->second->dropReference();
    }
    frames.erase(found);
  }
}

// Reads the sheet file again to learn which names it lists, so the file must still be there;
// otherwise nothing is removed. Frames are matched by name.
void SpriteFrameCache::unloadSheet(const std::string& plist)
{
  FileUtils* files = FileUtils::shared();
  const std::string fullPath = files->resolveFullPath(plist);
  if (fullPath.empty())
  {
    return;
  }
  const ValueStringMap dictionary = files->readValueMapFromFile(fullPath);
  const ValueStringMap* listed = spritesheet::dictionaryOf(spritesheet::entryOf(dictionary, "frames"));
  if (listed == nullptr)
  {
    return;
  }
  std::vector<std::string> names;
  for (const auto& entry : *listed)
  {
    if (const auto found = frames.find(entry.first); found != frames.end() && found->second != nullptr)
    {
      names.push_back(entry.first);
    }
  }
  removeFrames(names);
}

// A count of 1 means that the cache alone holds the frame. A frame loaded a moment ago has 2, its
// own and the one owed to the release pool, so it is kept until the pool has run.
void SpriteFrameCache::dropUnsharedFrames()
{
  // The names are copied out first because erasing entries inside the loop would invalidate its
  // iterator.
  std::vector<std::string> names;
  for (const auto& entry : frames)
  {
    SpriteFrame* frame = entry.second;
    if (frame != nullptr && frame->readReferenceCount() == 1)
    {
      names.push_back(entry.first);
      if (Texture2D* texture = frame->readTexture())
      {
        texture->removeFrameCapInsets(frame);
      }
    }
  }
  removeFrames(names);
}

// Follows a single alias step: if "hero" leads to "hero_01", that must be a stored frame, as a
// second alias is not looked up. The pointer is borrowed from the cache, so a caller that keeps it
// needs its own reference.
SpriteFrame* SpriteFrameCache::lookupFrameNamed(const std::string& name) const
{
  if (const auto found = frames.find(name); found != frames.end() && found->second != nullptr)
  {
    return found->second;
  }
  const auto alias = aliases.find(name);
  if (alias == aliases.end())
  {
    return nullptr;
  }
  const std::string target = alias->second.stringValue();
  if (target.empty())
  {
    return nullptr;
  }
  const auto found = frames.find(target);
  // Null when the frame behind the alias was removed or could not be made.
  return found != frames.end() ? found->second : nullptr;
}

} // namespace engine
