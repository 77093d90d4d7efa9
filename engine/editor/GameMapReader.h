// The reader of tile-map records in layout files: a tile map from a TMX file with the common node
// properties, keeping the map's own size; a plain node when the file is missing, and a node holding an
// empty label when the map's layers show no tile of any tileset.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

namespace engine
{
class TMXMapInfo;
}

namespace editor
{

// Slot 1 (the file) is written first, then slot 0, each when its offset is not 0.
flatbuffers::Offset<CsbGameMapOptions>
makeCsbGameMapOptions(flatbuffers::FlatBufferBuilder& builder,
                      flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                      flatbuffers::Offset<CsbResource> file);

class GameMapReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static GameMapReader* singleton() { return madeOnce<GameMapReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }
  // Whether every layer of the description can show tiles: a hidden layer passes; a map without
  // layers, a shown layer without tilesets, without rows or columns, or whose non-empty tiles all lie
  // below every tileset's first gid fails.
  static bool layersShowTiles(const engine::TMXMapInfo& description);

  ~GameMapReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  GameMapReader() = default;
  friend GameMapReader* madeOnce<GameMapReader>();

private:
  engine::Node* makeFallbackNode(const flatbuffers::Table* options);
};

} // namespace editor
