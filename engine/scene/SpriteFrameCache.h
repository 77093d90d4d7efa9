// The process-wide map from frame names to sprite frames, filled from sprite sheets (property lists
// naming rectangles of one texture, in the four frame-dictionary formats 0 to 3) and from their aliases.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Value.h"
#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class PolygonMesh;
class SpriteFrame;
class Texture2D;

class SpriteFrameCache : public Ref
{
public:
  SpriteFrameCache();
  ~SpriteFrameCache() override;

  static SpriteFrameCache* singleton();
  static void discardSingleton();

  void loadSheet(const std::string& plist);
  // Appends every frame this call adds to collected (without a reference) when it is not null.
  void loadSheetCollecting(const std::string& plist, std::vector<SpriteFrame*>* collected);
  // Uses textureFile, through the texture cache, instead of the sheet's own texture.
  void loadSheetWithTextureFile(const std::string& plist, const std::string& textureFile);
  // Removes the frames the sheet lists; aliases stay and resolve to nothing.
  void unloadSheet(const std::string& plist);
  // Removes every frame that nothing but the cache holds.
  void dropUnsharedFrames();

  // The frame, or the frame an alias of that name stands for; null when neither exists. Not held for
  // the caller.
  SpriteFrame* lookupFrameNamed(const std::string& name) const;
  SpriteFrame* resolveFrameNamed(const std::string& name) const { return lookupFrameNamed(name); }

  // Loads the texture (with the sheet's pixel format, if it names one) and adds the dictionary's
  // frames. A texture that cannot be loaded adds nothing.
  void readSheetDictionary(const ValueStringMap& dictionary, const std::string& texturePath,
                           const std::string& plist, std::vector<SpriteFrame*>* collected);
  // Adds the frames of "frames" over the texture. Frames whose region lies outside the texture, and
  // polygons whose lists do not describe a mesh, are refused with a log line naming the frame.
  void addFramesFromDictionary(const ValueStringMap& dictionary, Texture2D* texture, const std::string& plist,
                               std::vector<SpriteFrame*>* collected);
  // A mesh from integer lists: positions in pixels of the untrimmed image (y downwards), texture
  // coordinates in texture pixels, three indices a triangle. False, with the mesh untouched, when the
  // lists do not form a mesh over that many vertices or the texture size is zero.
  static bool buildPolygonMesh(const Extent2F& textureSize, const Extent2F& sourceSize,
                               const std::vector<std::int32_t>& vertices,
                               const std::vector<std::int32_t>& verticesUV,
                               const std::vector<std::int32_t>& triangles, PolygonMesh& mesh);
  void removeFrames(const std::vector<std::string>& names);

  // The texture pixel format a sheet's "pixelFormat" text names, if the table has it.
  static std::optional<backend::PixelFormat> lookupPixelFormat(const std::string& name);

  std::size_t readFrameCount() const { return frames.size(); }

private:
  static SpriteFrameCache* shared;

  std::unordered_map<std::string, Value> aliases;
  std::unordered_map<std::string, SpriteFrame*> frames;
};

} // namespace engine
