/*
 * Writes a tile-map element as a record and turns such a record back into a node. On loading, the
 * path decides first: a record that does not name an existing file gives a plain node. Otherwise
 * the map description is parsed and tested by layersShowTiles before the map itself is built, so a
 * map that fails the test is replaced by makeFallbackNode. Each of these routes passes the common
 * properties through applyCsbOptions, which leaves them to NodeReader.
 */
#include "engine/editor/GameMapReader.h"

#include "engine/editor/ContentFileRecords.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/Node.h"
#include "engine/scene/TMXTiledMap.h"
#include "engine/scene/TMXXMLParser.h"
#include "engine/text/Label.h"

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry gameMapReaderEntry("GameMapReader",
                                                          &GameMapReader::instanceForFactory);

bool gameMapLayerShowsTiles(const engine::TMXLayerInfo& layer,
                            const std::vector<engine::TMXTilesetInfo*>& tilesets)
{
  if (!layer.visible)
  {
    return true;
  }
  // The size test also guards the conversions below: turning a negative float into an unsigned
  // count is undefined.
  if (tilesets.empty() || layer.layerSize.height <= 0.0f || layer.layerSize.width <= 0.0f || !layer.tiles)
  {
    return false;
  }
  const auto columns = static_cast<std::size_t>(layer.layerSize.width);
  const auto rows = static_cast<std::size_t>(layer.layerSize.height);
  for (std::size_t i = 0; i < columns * rows; ++i)
  {
    // TMX keeps flip flags in the top bits of a gid. The mask takes them off, leaving the tile
    // number, with 0 for an empty cell.
    const std::uint32_t gid = layer.tiles[i] & engine::kTMXFlippedMask;
    if (gid == 0)
    {
      continue;
    }
    for (const engine::TMXTilesetInfo* tileset : tilesets)
    {
      // One match is enough for the layer. With tilesets starting at 101 and 201, gid 50 matches
      // neither, while gid 120 matches the first and ends the search.
      if (tileset != nullptr && tileset->firstGid <= gid)
      {
        return true;
      }
    }
  }
  return false;
}
} // namespace

flatbuffers::Offset<CsbGameMapOptions>
makeCsbGameMapOptions(flatbuffers::FlatBufferBuilder& builder,
                      flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                      flatbuffers::Offset<CsbResource> file)
{
  CsbGameMapOptionsBuilder table(builder);
  if (!file.IsNull())
  {
    table.add_file_name_data(file);
  }
  if (!nodeOptions.IsNull())
  {
    table.add_node_options(nodeOptions);
  }
  return table.Finish();
}

bool GameMapReader::layersShowTiles(const engine::TMXMapInfo& description)
{
  if (description.layers.empty())
  {
    return false;
  }
  for (const engine::TMXLayerInfo* layer : description.layers)
  {
    if (layer == nullptr || !gameMapLayerShowsTiles(*layer, description.tilesets))
    {
      return false;
    }
  }
  return true;
}

flatbuffers::Offset<flatbuffers::Table>
GameMapReader::buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  // The nested parts, from the common properties to the resource, are finished first, since
  // FlatBuffers cannot build one table inside another.
  auto common = NodeReader::singleton()->buildCsbOptions(element, builder);
  const SourceFileData file = readSourceFileData(element);
  auto path = builder->CreateString(file.path);
  auto plist = builder->CreateString(file.plist);
  // Type 0 marks the record as naming its own file, which createNodeWithFlatBuffers requires
  // before it loads a map.
  auto resource = CreateCsbResource(*builder, path, plist, 0);
  auto table = makeCsbGameMapOptions(*builder, flatbuffers::Offset<CsbWidgetProperties>(common.o), resource);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool GameMapReader::verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  // The cast just names the table type; Verify is what checks the offsets, so it belongs before
  // any read of the fields.
  return options != nullptr && reinterpret_cast<const CsbGameMapOptions*>(options)->Verify(verifier);
}

void GameMapReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbGameMapOptions*>(table);
  if (node == nullptr || options == nullptr)
  {
    return;
  }
  NodeReader::singleton()->applyCsbOptions(
      node, reinterpret_cast<const flatbuffers::Table*>(options->node_options()));
}

engine::Node* GameMapReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbGameMapOptions*>(table);
  if (options == nullptr)
  {
    return nullptr;
  }
  const CsbResource* file = options->file_name_data();
  const std::string path = pathOfResource(file);
  if (!namesOwnFile(file) || !engine::FileUtils::shared()->isFileExist(path))
  {
    engine::Node* node = engine::Node::make();
    if (node != nullptr)
    {
      applyCsbOptions(node, table);
    }
    return node;
  }
  // The map description refuses gids that no tileset serves, which is what the tile test looks
  // for: a refused description takes the same fallback as a failed test.
  engine::TMXMapInfo* description = engine::TMXMapInfo::make(path);
  if (description == nullptr || !layersShowTiles(*description))
  {
    return makeFallbackNode(table);
  }
  engine::TMXTiledMap* map = engine::TMXTiledMap::make(path);
  if (map == nullptr)
  {
    return nullptr;
  }
  // The record's size never changes a map's size.
  const engine::Extent2F size = map->readContentExtent();
  // The common properties can carry a size that would replace the map's own, so that size is read
  // before this call and put back after it.
  applyCsbOptions(map, table);
  map->assignContentExtent(size);
  return map;
}

engine::Node* GameMapReader::makeFallbackNode(const flatbuffers::Table* table)
{
  engine::Node* node = engine::Node::make();
  if (node == nullptr)
  {
    return nullptr;
  }
  applyCsbOptions(node, table);
  engine::Label* label = engine::Label::makeEmpty();
  // The editor's own wording for a map it cannot show yet; kept so that logs read the same.
  engine::printLog("TODO in %s %s %d", __FILE__, "createNodeWithFlatBuffers", __LINE__);
  node->assignScale(1.0f);
  // Without a label the node is still returned, just with no child.
  if (label != nullptr)
  {
    node->attachChild(label);
  }
  return node;
}

} // namespace editor
