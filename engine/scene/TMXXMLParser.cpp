/*
 * Turns a TMX map into layer, tileset and object group records by acting as the delegator of a SAX
 * parser. The callbacks keep their place in parentElement and a few flags: a start handler appends
 * a record, and later nested elements are applied to the last record of its list. Element text
 * gathers in currentString and is decoded when the data or property element closes. The first
 * problem found sets refused, after which the callbacks do nothing, and make and makeFromText
 * return null. Tile numbers are checked against the tilesets only after the outermost document has
 * been read.
 */
#include "engine/scene/TMXXMLParser.h"

#include "engine/foundation/Base64Utils.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace engine
{

namespace tmxdetail
{

// Returns a reference, either into the map or to a shared empty string, so a missing attribute and
// an empty one look the same to callers. The reference is valid only while the attribute map
// lives; code that needs the text after the element's start handler returns must copy it, as
// startProperty does with its key.
const std::string& textOf(const std::unordered_map<std::string, std::string>& attributes, const char* key)
{
  static const std::string empty;
  const auto found = attributes.find(key);
  return found == attributes.end() ? empty : found->second;
}

// A number as written; 0 for an empty, malformed or infinite text.
double numberOf(const std::string& text)
{
  if (text.empty())
    return 0.0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod accepts a numeric prefix, so "32px" gives 32. It also accepts words such as "inf" and
  // "nan"; both are turned into 0 here, so the conversions built on this function never see a
  // value that is not finite.
  return end == text.c_str() || !std::isfinite(value) ? 0.0 : value;
}

// Truncated towards zero and kept inside the 32-bit range.
std::int32_t integerOf(const std::string& text)
{
  const double value = numberOf(text);
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined behaviour. "3000000000" therefore becomes 2147483647, and "-7.9" becomes -7.
  if (value >= 2147483647.0)
    return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Clamps to the finite float range before narrowing, so a text such as "1e300" gives the largest
// float and not infinity. Sizes and offsets built from it start out finite.
float floatOf(const std::string& text)
{
  const double value = numberOf(text);
  const double limit = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -limit, limit));
}

// Decimal digits after optional white space, up to the first other character; false when there is
// no digit or the value does not fit 32 bits.
bool unsignedOf(const char* text, const char* end, std::uint32_t& out)
{
  while (text < end && (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n'))
    ++text;
  std::uint64_t value = 0;
  const char* digits = text;
  while (text < end && *text >= '0' && *text <= '9')
  {
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    // Testing after each digit also protects the 64-bit sum: it is at most 0xFFFFFFFF before the
    // next multiplication, so it cannot wrap however long the digit run is. "4294967295" passes,
    // while "4294967296" fails on its last digit and leaves out untouched.
    if (value > 0xFFFFFFFFull)
      return false;
    ++text;
  }
  // A sign is not a digit, so "-1" ends here as a failure, whereas "12 " gives 12 because reading
  // stops at the first other character.
  if (text == digits)
    return false;
  out = static_cast<std::uint32_t>(value);
  return true;
}

// An empty range counts as blank, which lets the csv reader skip what lies between a trailing
// comma and the line break after it.
bool isBlank(const char* text, const char* end)
{
  for (; text < end; ++text)
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
      return false;
  return true;
}

// Inflates a gzip or zlib stream into exactly the expected number of bytes: a stream that ends
// early, is damaged or holds more is refused without growing past expected + 1 bytes.
enum class InflateResult
{
  Exact,
  Damaged,
  // Covers a stream that ends properly with too few bytes as well as one whose input runs out; in
  // both cases produced holds the smaller count, which the caller uses in its message.
  Short,
  TooLong,
};

InflateResult inflateExactly(const unsigned char* bytes, std::size_t length, unsigned char* out,
                             std::size_t expected, std::size_t& produced)
{
  produced = 0;
  z_stream stream{};
  // 15 window bits plus 32: zlib and gzip headers are both recognised.
  if (inflateInit2(&stream, 15 + 32) != Z_OK)
    return InflateResult::Damaged;
  stream.next_in = const_cast<unsigned char*>(bytes);
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(length, std::numeric_limits<uInt>::max()));
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(expected);
  // Z_FINISH asks for the whole stream in one call. Z_STREAM_END means that the end was reached
  // and the checksum matched; Z_BUF_ERROR means that either the input or the output space ran out,
  // and avail_out tells the two apart.
  int status = inflate(&stream, Z_FINISH);
  produced = expected - stream.avail_out;
  InflateResult result = InflateResult::Exact;
  if (status == Z_STREAM_END)
  {
    result = produced == expected ? InflateResult::Exact : InflateResult::Short;
  }
  else if (status == Z_BUF_ERROR && stream.avail_out == 0)
  {
    // The buffer is full but the stream goes on: one more byte tells whether it holds more data.
    unsigned char extra = 0;
    stream.next_out = &extra;
    stream.avail_out = 1;
    // Three outcomes are possible here. If the extra byte gets filled, the stream is too long; if
    // the stream ends without filling it, the size was exact and only the trailer was left;
    // anything else, such as a cut-off trailer, counts as damage.
    status = inflate(&stream, Z_FINISH);
    result = stream.avail_out == 0    ? InflateResult::TooLong
             : status == Z_STREAM_END ? InflateResult::Exact
                                      : InflateResult::Damaged;
  }
  else
  {
    result = status == Z_BUF_ERROR ? InflateResult::Short : InflateResult::Damaged;
  }
  // Every path after a successful inflateInit2 must reach this call, because it frees zlib's
  // internal state. That is why the branches above set result and do not return.
  inflateEnd(&stream);
  return result;
}

// Gives up the one reference the list holds on each record. Clearing the list afterwards leaves no
// pointers to records that may be gone.
template <typename T> void dropAll(std::vector<T*>& records)
{
  for (T* record : records)
    record->dropReference();
  records.clear();
}

} // namespace tmxdetail

TMXLayerInfo::~TMXLayerInfo()
{
  // When ownTiles is false the array must outlive the layer, so the smart pointer is made to let
  // go of it without freeing. Otherwise the pointer's own destructor frees the array.
  if (!ownTiles)
    static_cast<void>(tiles.release());
}

Box2F TMXTilesetInfo::rectForGid(std::uint32_t gid) const
{
  // The flip bits are masked off before the subtraction. The gid must not be below firstGid, since
  // the unsigned difference would wrap to a huge index.
  const std::uint32_t index = (gid & kTMXFlippedMask) - firstGid;
  // One spacing is added because the last tile of a row has none after it. With an image 138 wide,
  // margin 1, spacing 2 and tiles 32 wide, this is 139 / 34, or 4 whole columns. Index 5 then
  // falls in column 1, row 1, and its rectangle starts at 35, 35.
  const float across = (imageSize.width - static_cast<float>(margin) + static_cast<float>(spacing)) /
                       (tileSize.width + static_cast<float>(spacing));
  // A degenerate tile size gives no whole column.
  const std::int64_t columns = std::isfinite(across) && across >= 1.0f && across < 2147483647.0f
                                   ? static_cast<std::int64_t>(across)
                                   : 0;
  // With no whole column the index itself serves as the column in row 0, which avoids a division
  // by zero.
  std::uint32_t column = index;
  std::uint32_t row = 0;
  if (columns > 0)
  {
    column = index % static_cast<std::uint32_t>(columns);
    row = index / static_cast<std::uint32_t>(columns);
  }
  return Box2F(static_cast<float>(column) * (tileSize.width + static_cast<float>(spacing)) +
                   static_cast<float>(margin),
               static_cast<float>(row) * (tileSize.height + static_cast<float>(spacing)) +
                   static_cast<float>(margin),
               tileSize.width, tileSize.height);
}

TMXMapInfo* TMXMapInfo::make(const std::string& tmxFile)
{
  TMXMapInfo* info = new (std::nothrow) TMXMapInfo();
  if (info == nullptr)
    return nullptr;
  // refused is tested separately because a refusal does not stop the SAX parser: parseFile can
  // return true for a well-formed document whose content was turned down. The order matters too,
  // as prepare sets the tmxFileName that parseFile is given.
  if (!info->prepare(tmxFile, std::string()) || !info->parseFile(info->tmxFileName) || info->refused)
  {
    // A refusal has already printed its own reason, so the general message is kept for failures
    // that printed nothing here, such as an unreadable file.
    if (!info->refused)
      printLog("TMXMapInfo: cannot read the map '%s'", tmxFile.c_str());
    info->dropReference();
    return nullptr;
  }
  info->deferRelease();
  return info;
}

TMXMapInfo* TMXMapInfo::makeFromText(const std::string& tmxText, const std::string& resourcePath)
{
  TMXMapInfo* info = new (std::nothrow) TMXMapInfo();
  if (info == nullptr)
    return nullptr;
  // No file name is passed, so tmxFileName stays empty. References to images and tileset files are
  // then resolved against resourcePath, and messages name their source as "map text".
  if (!info->prepare(std::string(), resourcePath) || !info->parseText(tmxText) || info->refused)
  {
    if (!info->refused)
      printLog("TMXMapInfo: cannot read the map text");
    info->dropReference();
    return nullptr;
  }
  info->deferRelease();
  return info;
}

// The lists own their records even after a refusal, so a partly read map is released here in the
// same way as a complete one.
TMXMapInfo::~TMXMapInfo()
{
  tmxdetail::dropAll(layers);
  tmxdetail::dropAll(tilesets);
  tmxdetail::dropAll(objectGroups);
}

bool TMXMapInfo::prepare(const std::string& fileName, const std::string& resourcePath)
{
  if (!fileName.empty())
  {
    FileUtils* files = FileUtils::shared();
    // The resolved path is stored, not the name as given, because pathBesideMap cuts the map's
    // folder out of it.
    tmxFileName = files != nullptr ? files->resolveFullPath(fileName) : fileName;
  }
  if (!resourcePath.empty())
    resources = resourcePath;
  objectGroups.reserve(4);
  currentString.clear();
  storingCharacters = false;
  layerAttribs = EncodingNone;
  parentElement = ParentNone;
  currentFirstGid = -1;
  return true;
}

// Used for the map and, re-entered from startTileset, for an external tileset file. Each call has
// its own parser, but both report to this same object, so the elements of a tileset file land in
// the same lists and state as those of the map.
bool TMXMapInfo::parseFile(const std::string& path)
{
  SAXParser parser;
  if (!parser.prepare("UTF-8"))
    return false;
  parser.assignDelegator(this);
  FileUtils* files = FileUtils::shared();
  const bool parsed = parser.parseFile(files != nullptr ? files->resolveFullPath(path) : path);
  // While externalDepth is above 0 the map around the tileset file is still being read, and later
  // tilesets may yet supply gids that its layers use. The check therefore waits for the outermost
  // parse.
  if (parsed && externalDepth == 0)
    checkGids();
  return parsed;
}

bool TMXMapInfo::parseText(const std::string& text)
{
  if (text.empty())
    return false;
  SAXParser parser;
  if (!parser.prepare("UTF-8"))
    return false;
  parser.assignDelegator(this);
  const bool parsed = parser.parseText(text.data(), text.size());
  if (parsed)
    checkGids();
  return parsed;
}

// Records a failure without unwinding anything: it neither throws nor stops the parser, so a
// caller must return by itself when it cannot go on. It also clears currentString, so pointers
// into that text must not be used afterwards. Messages longer than the buffer are cut off by
// vsnprintf.
void TMXMapInfo::refuse(const char* format, ...)
{
  char message[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  const std::string& source = tmxFileName.empty() ? std::string("map text") : tmxFileName;
  // The first refusal is the one worth reading; the rest of the document is ignored.
  if (!refused)
    printLog("TMXMapInfo: %s: %s", source.c_str(), message);
  refused = true;
  storingCharacters = false;
  currentString.clear();
}

// The parser's three callbacks only filter: once the map is refused they drop the event, so the
// handlers behind them need not test refused on entry.
void TMXMapInfo::onStartElement(void*, const char* name, const char** attributes)
{
  if (refused || name == nullptr)
    return;
  onElementStart(name, attributes);
}

void TMXMapInfo::onEndElement(void*, const char* name)
{
  if (refused || name == nullptr)
    return;
  onElementEnd(name);
}

void TMXMapInfo::onText(void*, const char* text, std::size_t length)
{
  if (refused)
    return;
  onText(text, length);
}

void TMXMapInfo::onElementStart(const std::string& element, const char** attributes)
{
  Attributes gathered;
  // The parser hands over names and values alternately, ended by a null pointer. Testing both
  // entries of a pair keeps the loop from reading past an odd or empty list.
  for (std::size_t i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr;
       i += 2)
    gathered.emplace(attributes[i], attributes[i + 1]); // the first occurrence of a name counts

  if (element == "map")
    startMap(gathered);
  else if (element == "tileset")
    startTileset(gathered);
  else if (element == "tile")
    startTile(gathered);
  else if (element == "layer")
    startLayer(gathered);
  else if (element == "objectgroup")
    startObjectGroup(gathered);
  else if (element == "tileoffset")
  {
    // A tileoffset carries no name of its tileset, so it applies to the one opened last.
    // startImage and the tileset branch of startTile rely on the same rule, which makes the order
    // of the tilesets list significant during parsing.
    if (!tilesets.empty())
      tilesets.back()->tileOffset = Vector2F(tmxdetail::floatOf(tmxdetail::textOf(gathered, "x")),
                                             tmxdetail::floatOf(tmxdetail::textOf(gathered, "y")));
  }
  else if (element == "image")
    startImage(gathered);
  else if (element == "data")
    startData(gathered);
  else if (element == "chunk" && insideData)
  {
    // An infinite map keeps its cells in chunks placed by their own coordinates: their text is no
    // layer's data as written, and reading it as such would put every tile in a wrong cell.
    refuse("layer '%s' holds the chunks of an infinite map, which are not read",
           layers.empty() ? "" : layers.back()->name.c_str());
  }
  else if (element == "object")
    startObject(gathered);
  else if (element == "property")
    startProperty(gathered);
  else if (element == "polygon")
    startPoints(gathered, "points");
  else if (element == "polyline")
    startPoints(gathered, "polylinePoints");
}

// An orientation or stagger value that is not recognised leaves the member as it was. The map and
// tile sizes must be known before any object group or object is read, because startObjectGroup and
// startObject compute positions from them.
void TMXMapInfo::startMap(const Attributes& attributes)
{
  const std::string& kind = tmxdetail::textOf(attributes, "orientation");
  if (kind == "orthogonal")
    orientation = Orthogonal;
  else if (kind == "isometric")
    orientation = Isometric;
  else if (kind == "hexagonal")
    orientation = Hexagonal;
  else if (kind == "staggered")
    orientation = Staggered;
  const std::string& axis = tmxdetail::textOf(attributes, "staggeraxis");
  if (axis == "x")
    staggerAxis = StaggerAxisX;
  else if (axis == "y")
    staggerAxis = StaggerAxisY;
  const std::string& index = tmxdetail::textOf(attributes, "staggerindex");
  if (index == "odd")
    staggerIndex = StaggerIndexOdd;
  else if (index == "even")
    staggerIndex = StaggerIndexEven;
  hexSideLength = tmxdetail::integerOf(tmxdetail::textOf(attributes, "hexsidelength"));
  mapSize = Extent2F(tmxdetail::floatOf(tmxdetail::textOf(attributes, "width")),
                     tmxdetail::floatOf(tmxdetail::textOf(attributes, "height")));
  tileSize = Extent2F(tmxdetail::floatOf(tmxdetail::textOf(attributes, "tilewidth")),
                      tmxdetail::floatOf(tmxdetail::textOf(attributes, "tileheight")));
  parentElement = ParentMap;
}

std::string TMXMapInfo::pathBesideMap(const std::string& name) const
{
  const std::size_t slash = tmxFileName.find_last_of('/');
  // A map at "maps/a.tmx" that names "tiles.png" gives "maps/tiles.png". The resources folder is
  // used only when the map's own path has no slash, as with a map read from text.
  if (slash != std::string::npos)
    return tmxFileName.substr(0, slash + 1) + name;
  // Without a folder the name stays relative: an empty folder must not turn it into a root path.
  return resources.empty() ? name : resources + "/" + name;
}

void TMXMapInfo::startTileset(const Attributes& attributes)
{
  const std::string& source = tmxdetail::textOf(attributes, "source");
  const std::int32_t firstGid = std::max(0, tmxdetail::integerOf(tmxdetail::textOf(attributes, "firstgid")));
  if (!source.empty())
  {
    // A tileset file may not refer to a further one. This bounds the recursion through parseFile
    // at one level, so a file that names itself is refused and cannot recurse without end.
    if (externalDepth > 0)
    {
      refuse("the tileset file '%s' names another tileset file '%s'", externalTilesetFilename.c_str(),
             source.c_str());
      return;
    }
    externalTilesetFilename = source;
    FileUtils* files = FileUtils::shared();
    const std::string beside = pathBesideMap(source);
    const std::string path = files != nullptr ? files->resolveFullPath(beside) : beside;
    // The first gid stands in the map, not in the tileset file. It is handed to the nested parse
    // through currentFirstGid, and recordFirstGid set to false tells the nested startTileset to
    // use it. A reference with firstgid 101 thus gives the file's tileset the first gid 101,
    // whatever the file itself says.
    currentFirstGid = firstGid;
    recordFirstGid = false;
    // Tile elements in the tileset file change parentElement. Restoring it afterwards lets the map
    // go on in the context it had before the reference.
    const std::int32_t savedParent = parentElement;
    ++externalDepth;
    const bool parsed = parseFile(path);
    --externalDepth;
    parentElement = savedParent;
    // Set again here because a file that fails or holds no tileset element never reaches the end
    // handler that would do it, and the map's next tileset would then ignore its own firstgid.
    recordFirstGid = true;
    if (!parsed && !refused)
      refuse("cannot read the tileset file '%s'", source.c_str());
    return;
  }
  TMXTilesetInfo* tileset = new (std::nothrow) TMXTilesetInfo();
  if (tileset == nullptr)
  {
    refuse("out of memory for a tileset");
    return;
  }
  tileset->name = tmxdetail::textOf(attributes, "name");
  if (recordFirstGid)
  {
    tileset->firstGid = static_cast<std::uint32_t>(firstGid);
  }
  else
  {
    tileset->firstGid = static_cast<std::uint32_t>(std::max(0, currentFirstGid));
    // The handed-over gid is used once; a further tileset read before recordFirstGid is set again
    // would start at 0.
    currentFirstGid = 0;
  }
  tileset->spacing = tmxdetail::integerOf(tmxdetail::textOf(attributes, "spacing"));
  tileset->margin = tmxdetail::integerOf(tmxdetail::textOf(attributes, "margin"));
  tileset->tileSize = Extent2F(tmxdetail::floatOf(tmxdetail::textOf(attributes, "tilewidth")),
                               tmxdetail::floatOf(tmxdetail::textOf(attributes, "tileheight")));
  tileset->tileCount = static_cast<std::uint32_t>(
      std::max(0, tmxdetail::integerOf(tmxdetail::textOf(attributes, "tilecount"))));
  tilesets.push_back(tileset);
}

void TMXMapInfo::startTile(const Attributes& attributes)
{
  // The same element name has two meanings. Inside a layer it is one cell of the map; otherwise it
  // describes a tile of the last tileset and opens a place for that tile's properties.
  if (parentElement == ParentLayer)
  {
    // Only tile elements inside the layer's data fill it.
    if (!insideData || layers.empty() || !layers.back()->tiles)
      return;
    TMXLayerInfo* layer = layers.back();
    const std::string& text = tmxdetail::textOf(attributes, "gid");
    std::uint32_t gid = 0;
    // A missing or empty gid is accepted and leaves the cell at 0, the number for an empty cell.
    if (!text.empty() && !tmxdetail::unsignedOf(text.data(), text.data() + text.size(), gid))
    {
      refuse("layer '%s': tile gid '%s' is not a number", layer->name.c_str(), text.c_str());
      return;
    }
    // The count goes on past the end of the array while the index stops there. In a 2 x 2 layer
    // with five tile elements, four are stored and the count reaches 5, which makes endData refuse
    // the layer.
    ++xmlTileCount;
    const std::int64_t cells = static_cast<std::int64_t>(layer->layerSize.width) *
                               static_cast<std::int64_t>(layer->layerSize.height);
    if (xmlTileIndex < cells)
      layer->tiles[static_cast<std::size_t>(xmlTileIndex++)] = gid;
    return;
  }
  if (tilesets.empty())
    return;
  // Ids count from 0 within a tileset, so id 4 in a tileset whose first gid is 101 is stored under
  // gid 105. The assignment below starts with an empty map and so replaces earlier properties of
  // the same gid.
  parentGid = tilesets.back()->firstGid +
              static_cast<std::uint32_t>(tmxdetail::integerOf(tmxdetail::textOf(attributes, "id")));
  tileProperties[static_cast<std::int32_t>(parentGid)] = Value(ValueStringMap());
  parentElement = ParentTile;
}

void TMXMapInfo::startLayer(const Attributes& attributes)
{
  TMXLayerInfo* layer = new (std::nothrow) TMXLayerInfo();
  if (layer == nullptr)
  {
    refuse("out of memory for a layer");
    return;
  }
  layer->name = tmxdetail::textOf(attributes, "name");
  const std::int32_t width = tmxdetail::integerOf(tmxdetail::textOf(attributes, "width"));
  const std::int32_t height = tmxdetail::integerOf(tmxdetail::textOf(attributes, "height"));
  // The layer joins the list before its size is checked, so that the destructor releases it even
  // when the size is refused.
  layers.push_back(layer);
  parentElement = ParentLayer;
  // The product is taken in 64 bits, as two 32-bit sizes could overflow. The limit also bounds
  // every later allocation, since the handlers derive their cell and byte counts from this size.
  if (width < 0 || height < 0 || static_cast<std::int64_t>(width) * height > kMaxLayerCells)
  {
    refuse("layer '%s' has a size of %d x %d tiles", layer->name.c_str(), width, height);
    return;
  }
  layer->layerSize = Extent2F(static_cast<float>(width), static_cast<float>(height));
  const auto visibleFlag = attributes.find("visible");
  layer->visible = visibleFlag == attributes.end() || Value(visibleFlag->second).boolValue();
  const auto opacityText = attributes.find("opacity");
  if (opacityText != attributes.end())
  {
    const double scaled = tmxdetail::numberOf(opacityText->second) * 255.0;
    // Clamping comes before the narrowing cast, so an opacity above 1 stays at 255 and does not
    // wrap. An opacity of 0.5 gives 127.5, stored as 127. Without the attribute the record keeps
    // its initial value.
    layer->opacity = static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
  }
  layer->offset = Vector2F(tmxdetail::floatOf(tmxdetail::textOf(attributes, "x")),
                           tmxdetail::floatOf(tmxdetail::textOf(attributes, "y")));
}

void TMXMapInfo::startObjectGroup(const Attributes& attributes)
{
  TMXObjectGroup* group = new (std::nothrow) TMXObjectGroup();
  if (group == nullptr)
  {
    refuse("out of memory for an object group");
    return;
  }
  group->groupName = tmxdetail::textOf(attributes, "name");
  // The group's position is written in tiles and converted with the map's tile size: x = 2 with
  // tiles 32 wide gives an offset of 64.
  group->positionOffset = Vector2F(tmxdetail::floatOf(tmxdetail::textOf(attributes, "x")) * tileSize.width,
                                   tmxdetail::floatOf(tmxdetail::textOf(attributes, "y")) * tileSize.height);
  objectGroups.push_back(group);
  parentElement = ParentObjectGroup;
}

void TMXMapInfo::startImage(const Attributes& attributes)
{
  if (tilesets.empty())
    return;
  TMXTilesetInfo* tileset = tilesets.back();
  tileset->originSourceImage = tmxdetail::textOf(attributes, "source");
  tileset->sourceImage = pathBesideMap(tileset->originSourceImage);
}

void TMXMapInfo::startData(const Attributes& attributes)
{
  if (layers.empty())
    return;
  TMXLayerInfo* layer = layers.back();
  // tiles is set once a layer's data has been taken in, so a non-null pointer here means that a
  // second data element has begun.
  if (layer->tiles)
  {
    refuse("layer '%s' has more than one data element", layer->name.c_str());
    return;
  }
  const std::string& encoding = tmxdetail::textOf(attributes, "encoding");
  const std::string& compression = tmxdetail::textOf(attributes, "compression");
  // Each data element is decoded by its own encoding, so layers of one map may differ in it.
  currentString.clear();
  xmlTileIndex = 0;
  xmlTileCount = 0;
  insideData = true;
  if (encoding.empty())
  {
    layerAttribs = EncodingNone;
    const std::size_t cells =
        static_cast<std::size_t>(layer->layerSize.width) * static_cast<std::size_t>(layer->layerSize.height);
    // Plain tile elements write straight into the array, so it must exist before the first of
    // them; the encoded forms allocate only after decoding. At least one entry is allocated, and
    // all start at 0. A layer without cells thus still has a non-null pointer, which endLayer
    // takes as proof that data was present.
    layer->tiles.reset(new (std::nothrow) std::uint32_t[std::max<std::size_t>(cells, 1)]());
    if (!layer->tiles)
      refuse("out of memory for the tiles of layer '%s'", layer->name.c_str());
  }
  else if (encoding == "base64")
  {
    layerAttribs = EncodingBase64;
    if (compression == "gzip")
      layerAttribs |= EncodingGzip;
    else if (compression == "zlib")
      layerAttribs |= EncodingZlib;
    else if (!compression.empty())
      refuse("layer '%s' uses the unknown compression '%s'", layer->name.c_str(), compression.c_str());
    storingCharacters = true;
  }
  else if (encoding == "csv")
  {
    layerAttribs = EncodingCsv;
    storingCharacters = true;
  }
  else
  {
    refuse("layer '%s' uses the unknown encoding '%s'", layer->name.c_str(), encoding.c_str());
  }
}

void TMXMapInfo::startObject(const Attributes& attributes)
{
  if (objectGroups.empty())
    return;
  TMXObjectGroup* group = objectGroups.back();
  ValueStringMap object;
  // Missing attributes are stored as empty strings, so these keys exist in every object. The texts
  // for width and height are replaced by scaled numbers further down.
  for (const char* key : {"name", "type", "width", "height", "gid", "id"})
    object[key] = Value(tmxdetail::textOf(attributes, key));
  const Director* director = Director::readExisting();
  const float scale =
      director != nullptr && director->readContentScale() > 0.0f ? director->readContentScale() : 1.0f;
  const float x = static_cast<float>(tmxdetail::integerOf(tmxdetail::textOf(attributes, "x")));
  const float y = static_cast<float>(tmxdetail::integerOf(tmxdetail::textOf(attributes, "y")));
  const float width = static_cast<float>(tmxdetail::integerOf(tmxdetail::textOf(attributes, "width")));
  const float height = static_cast<float>(tmxdetail::integerOf(tmxdetail::textOf(attributes, "height")));
  object["x"] = Value((x + group->positionOffset.x) / scale);
  // TMX measures y downwards from the top, while the stored value is the distance from the map's
  // bottom to the object's lower edge. For a map of 10 rows of 32, an object at y = 64 with height
  // 32 and no group offset gives 320 - 64 - 32 = 224, or 112 at a content scale of 2.
  object["y"] = Value((mapSize.height * tileSize.height - y - group->positionOffset.y - height) / scale);
  object["width"] = Value(width / scale);
  object["height"] = Value(height / scale);
  object["rotation"] = Value(tmxdetail::numberOf(tmxdetail::textOf(attributes, "rotation")));
  group->objects.emplace_back(std::move(object));
  parentElement = ParentObject;
}

void TMXMapInfo::startProperty(const Attributes& attributes)
{
  const std::string& key = tmxdetail::textOf(attributes, "name");
  if (attributes.find("value") != attributes.end())
  {
    storeProperty(key, Value(tmxdetail::textOf(attributes, "value")));
    return;
  }
  // Values with line breaks are written as the element's text instead of an attribute.
  propertyTextPending = true;
  // The key is copied because the attributes are gone by the time the end tag arrives.
  // onElementEnd then stores the gathered text under it.
  pendingPropertyKey = key;
  storingCharacters = true;
  currentString.clear();
}

// Files the property under whatever element parentElement names, so each start handler must set
// that before its properties arrive. For maps, layers and groups the first of two equal names is
// kept, while for objects and tiles the last one wins. With no known parent the property is
// dropped.
void TMXMapInfo::storeProperty(const std::string& key, const Value& value)
{
  switch (parentElement)
  {
  case ParentMap:
    properties.emplace(key, value);
    break;
  case ParentLayer:
    if (!layers.empty())
      layers.back()->properties.emplace(key, value);
    break;
  case ParentObjectGroup:
    if (!objectGroups.empty())
      objectGroups.back()->properties.emplace(key, value);
    break;
  case ParentObject:
    if (!objectGroups.empty() && !objectGroups.back()->objects.empty())
    {
      Value& object = objectGroups.back()->objects.back();
      if (object.readKind() == Value::Kind::StringMap)
        object.stringMapRef()[key] = value;
    }
    break;
  case ParentTile:
  {
    Value& tile = tileProperties[static_cast<std::int32_t>(parentGid)];
    if (tile.readKind() != Value::Kind::StringMap)
      tile = Value(ValueStringMap());
    tile.stringMapRef()[key] = value;
    break;
  }
  default:
    break;
  }
}

void TMXMapInfo::startPoints(const Attributes& attributes, const char* key)
{
  if (objectGroups.empty() || objectGroups.back()->objects.empty())
    return;
  TMXObjectGroup* group = objectGroups.back();
  Value& object = group->objects.back();
  const std::string& text = tmxdetail::textOf(attributes, "points");
  if (text.empty() || object.readKind() != Value::Kind::StringMap)
    return;
  // The offsets are clamped first because casting a float outside the 32-bit range is undefined.
  const auto offsetX = static_cast<std::int32_t>(std::clamp(group->positionOffset.x, -1e9f, 1e9f));
  const auto offsetY = static_cast<std::int32_t>(std::clamp(group->positionOffset.y, -1e9f, 1e9f));
  ValueList points;
  std::size_t start = 0;
  // The last pair sets start to one past the text's size, which ends the loop. With a group offset
  // of 64, 0 the text "0,0 32,-16" gives the points 64, 0 and 96, -16. Repeated spaces give empty
  // pairs, which are skipped.
  while (start <= text.size())
  {
    std::size_t space = text.find(' ', start);
    if (space == std::string::npos)
      space = text.size();
    const std::string pair = text.substr(start, space - start);
    start = space + 1;
    if (pair.empty())
      continue;
    ValueStringMap point;
    const std::size_t comma = pair.find(',');
    // Integer sums are done wide: a huge coordinate must not overflow.
    const auto sum = [](const std::string& part, std::int32_t offset)
    {
      const std::int64_t value = static_cast<std::int64_t>(tmxdetail::integerOf(part)) + offset;
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(
          value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    point["x"] = Value(sum(pair.substr(0, comma), offsetX));
    // A pair without a comma yields a point that has only an x entry.
    if (comma != std::string::npos)
      point["y"] = Value(sum(pair.substr(comma + 1), offsetY));
    points.emplace_back(std::move(point));
  }
  object.stringMapRef()[key] = Value(points);
}

void TMXMapInfo::onText(const char* text, std::size_t length)
{
  // Text is appended, not assigned, since a SAX parser may deliver one element's text in several
  // pieces. Outside data and property elements the flag is off, so indentation between elements is
  // not collected.
  if (storingCharacters && text != nullptr)
    currentString.append(text, length);
}

void TMXMapInfo::onElementEnd(const std::string& element)
{
  if (element == "property")
  {
    if (propertyTextPending)
    {
      propertyTextPending = false;
      storingCharacters = false;
      storeProperty(pendingPropertyKey, Value(currentString));
      currentString.clear();
    }
  }
  else if (element == "data")
    endData();
  else if (element == "layer")
  {
    // Runs while the layer is still the last in the list; only then is the parent cleared, so that
    // later properties do not go to a closed layer.
    endLayer();
    parentElement = ParentNone;
  }
  else if (element == "map" || element == "objectgroup" || element == "object")
    parentElement = ParentNone;
  else if (element == "tileset")
    recordFirstGid = true;
}

// Turns raw bytes into the tiles of the last layer, accepting only four bytes per cell: a 100 x
// 100 layer needs exactly 40000. endData also calls it with a length it knows to be short, just to
// get the refusal that states both sizes.
bool TMXMapInfo::storeDecodedTiles(const unsigned char* bytes, std::size_t length)
{
  TMXLayerInfo* layer = layers.back();
  const std::size_t cells =
      static_cast<std::size_t>(layer->layerSize.width) * static_cast<std::size_t>(layer->layerSize.height);
  if (length != cells * 4)
  {
    refuse("layer '%s' holds %zu bytes of tiles where %zu x %zu tiles need %zu", layer->name.c_str(), length,
           static_cast<std::size_t>(layer->layerSize.width),
           static_cast<std::size_t>(layer->layerSize.height), cells * 4);
    return false;
  }
  layer->tiles.reset(new (std::nothrow) std::uint32_t[std::max<std::size_t>(cells, 1)]());
  if (!layer->tiles)
  {
    refuse("out of memory for the tiles of layer '%s'", layer->name.c_str());
    return false;
  }
  for (std::size_t i = 0; i < cells; ++i)
  {
    const unsigned char* at = bytes + i * 4;
    // Each gid is stored with its lowest byte first. Putting it together byte by byte gives the
    // same result on any host and needs no alignment: the bytes 05 00 00 80 give 0x80000005.
    layer->tiles[i] = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                      static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
  }
  return true;
}

// Finishes the data element according to the encoding that startData recorded. Every successful
// path leaves the layer with a full array, and every mismatch in the number of cells is refused,
// so later code can index the tiles by the layer's size.
void TMXMapInfo::endData()
{
  insideData = false;
  if (layers.empty())
    return;
  TMXLayerInfo* layer = layers.back();
  const std::size_t cells =
      static_cast<std::size_t>(layer->layerSize.width) * static_cast<std::size_t>(layer->layerSize.height);
  if (layerAttribs & EncodingBase64)
  {
    storingCharacters = false;
    unsigned char* decoded = nullptr;
    const int decodedLength = Base64Utils::decodeToNewBuffer(
        reinterpret_cast<const unsigned char*>(currentString.data()),
        static_cast<unsigned int>(std::min<std::size_t>(currentString.size(), 0xFFFFFFFFu)), &decoded);
    currentString.clear();
    // A null buffer is tolerated for a layer without cells, as there is nothing to decode;
    // storeDecodedTiles then gets a length of 0 and reads no bytes.
    if (decoded == nullptr && cells > 0)
    {
      refuse("layer '%s': its base64 data does not decode", layer->name.c_str());
      return;
    }
    // The decoder's buffer is released with free, not delete, and the holder does so on each of
    // the returns below.
    std::unique_ptr<unsigned char, decltype(&std::free)> holder(decoded, &std::free);
    if (layerAttribs & (EncodingGzip | EncodingZlib))
    {
      std::unique_ptr<unsigned char[]> inflated(new (std::nothrow) unsigned char[cells * 4 + 1]);
      std::size_t produced = 0;
      const tmxdetail::InflateResult result =
          inflated ? tmxdetail::inflateExactly(decoded, static_cast<std::size_t>(std::max(decodedLength, 0)),
                                               inflated.get(), cells * 4, produced)
                   : tmxdetail::InflateResult::Damaged;
      if (result == tmxdetail::InflateResult::TooLong)
      {
        refuse("layer '%s': its compressed data inflates beyond the %zu bytes of %zu tiles",
               layer->name.c_str(), cells * 4, cells);
        return;
      }
      if (result != tmxdetail::InflateResult::Exact)
      {
        if (result == tmxdetail::InflateResult::Short)
          storeDecodedTiles(inflated.get(), produced); // refuses with the sizes
        else
          refuse("layer '%s': its compressed data is damaged", layer->name.c_str());
        return;
      }
      storeDecodedTiles(inflated.get(), cells * 4);
      return;
    }
    storeDecodedTiles(decoded, static_cast<std::size_t>(std::max(decodedLength, 0)));
    return;
  }
  if (layerAttribs & EncodingCsv)
  {
    storingCharacters = false;
    std::vector<std::uint32_t> values;
    values.reserve(cells);
    const char* at = currentString.data();
    const char* const end = at + currentString.size();
    while (at < end)
    {
      const char* tokenEnd = at;
      // Line breaks separate tokens as commas do. In "1,2," followed by a new line and "3,4" the
      // piece between the comma and the line break is blank and skipped, which leaves four
      // numbers.
      while (tokenEnd < end && *tokenEnd != ',' && *tokenEnd != '\n')
        ++tokenEnd;
      // Blank tokens are the line breaks and indentation around the numbers.
      if (!tmxdetail::isBlank(at, tokenEnd))
      {
        std::uint32_t gid = 0;
        // The size test comes before the number is added, so the list never grows beyond the
        // layer's cells, however long the text is.
        if (!tmxdetail::unsignedOf(at, tokenEnd, gid) || values.size() >= cells)
        {
          refuse(values.size() >= cells ? "layer '%s': its csv data holds more than %zu x %zu tiles"
                                        : "layer '%s': its csv data holds a token that is not a tile number",
                 layer->name.c_str(), static_cast<std::size_t>(layer->layerSize.width),
                 static_cast<std::size_t>(layer->layerSize.height));
          return;
        }
        values.push_back(gid);
      }
      at = tokenEnd + 1;
    }
    currentString.clear();
    if (values.size() != cells)
    {
      refuse("layer '%s': its csv data holds %zu tiles where %zu x %zu are needed", layer->name.c_str(),
             values.size(), static_cast<std::size_t>(layer->layerSize.width),
             static_cast<std::size_t>(layer->layerSize.height));
      return;
    }
    layer->tiles.reset(new (std::nothrow) std::uint32_t[std::max<std::size_t>(cells, 1)]());
    if (!layer->tiles)
    {
      refuse("out of memory for the tiles of layer '%s'", layer->name.c_str());
      return;
    }
    std::copy(values.begin(), values.end(), layer->tiles.get());
    return;
  }
  if (layerAttribs & EncodingNone)
  {
    // The tile elements have already filled the array, so only their number is left to check. Too
    // few would leave cells at 0 that the map never mentioned.
    if (xmlTileCount != static_cast<std::int64_t>(cells))
    {
      refuse("layer '%s' holds %lld tile elements where %zu x %zu are needed", layer->name.c_str(),
             static_cast<long long>(xmlTileCount), static_cast<std::size_t>(layer->layerSize.width),
             static_cast<std::size_t>(layer->layerSize.height));
      return;
    }
    xmlTileIndex = 0;
  }
}

// Catches a layer that closes without a data element having produced tiles; a layer of zero cells
// passes, because its data still allocates one entry.
void TMXMapInfo::endLayer()
{
  if (layers.empty())
    return;
  TMXLayerInfo* layer = layers.back();
  if (!layer->tiles)
    refuse("layer '%s' has no tile data", layer->name.c_str());
}

// Makes sure that every tile in use belongs to a tileset. It scans all cells of all layers once
// the document is complete, so the order of tilesets and layers in the map does not matter.
void TMXMapInfo::checkGids()
{
  if (refused)
    return;
  for (const TMXLayerInfo* layer : layers)
  {
    if (!layer->tiles)
    {
      refuse("layer '%s' has no tile data", layer->name.c_str());
      return;
    }
    const std::size_t cells =
        static_cast<std::size_t>(layer->layerSize.width) * static_cast<std::size_t>(layer->layerSize.height);
    for (std::size_t i = 0; i < cells; ++i)
    {
      // The flip bits share the word with the gid and would make a flipped tile look like a huge
      // number, so they are masked off for the comparison. The stored value keeps them.
      const std::uint32_t number = layer->tiles[i] & kTMXFlippedMask;
      if (number == 0)
        continue;
      // The tileset serving a gid is the one with the greatest first gid not above it.
      const TMXTilesetInfo* serving = nullptr;
      for (const TMXTilesetInfo* tileset : tilesets)
        if (tileset->firstGid <= number && (serving == nullptr || tileset->firstGid >= serving->firstGid))
          serving = tileset;
      // With first gids 1 and 101 and 50 tiles in the second tileset, gid 120 is its tile 19 and
      // passes, while gid 151 gives 50, one past its last tile, and is refused. A tile count of 0
      // means that no count was given, so no upper end is checked.
      const bool beyond =
          serving == nullptr || (serving->tileCount > 0 && number - serving->firstGid >= serving->tileCount);
      if (beyond)
      {
        refuse("layer '%s': tile %zu has gid %u, which no tileset holds", layer->name.c_str(), i, number);
        return;
      }
    }
  }
}

} // namespace engine
