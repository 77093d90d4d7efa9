/*
 * Converts an armature record between its XML element and the binary layout, and turns the binary
 * record back into a live armature. Writing runs through buildCsbOptions, which gathers attributes
 * and nested offsets and passes them to makeCsbArmatureNodeOptions. Loading runs through
 * createNodeWithFlatBuffers, which makes the node, calls applyCsbOptions for the data file and
 * movement, and then has NodeReader apply the common properties. The reader holds no state of its
 * own, so one shared instance serves every record.
 */
#include "engine/editor/ArmatureNodeReader.h"

#include "engine/editor/ContentFileRecords.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/NodeReader.h"
#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureFileLoading.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace editor
{

namespace
{
// Constructed during static initialisation, this entry pairs the reader's type name with the
// function that returns the shared instance.
const engine::ObjectFactory::TypeEntry armatureNodeReaderEntry("ArmatureNodeReader",
                                                               &ArmatureNodeReader::instanceForFactory);
} // namespace

flatbuffers::Offset<CsbArmatureNodeOptions>
makeCsbArmatureNodeOptions(flatbuffers::FlatBufferBuilder& builder,
                           flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                           flatbuffers::Offset<CsbResourceItem> file, bool loop, bool autoPlay,
                           flatbuffers::Offset<flatbuffers::String> currentAnimationName)
{
  // A FlatBuffers table cannot be started while another table or string is being built, so the
  // nested parts arrive here as finished offsets.
  CsbArmatureNodeOptionsBuilder table(builder);
  table.add_current_animation_name(currentAnimationName);
  if (!file.IsNull())
  {
    table.add_file_data(file);
  }
  if (!nodeOptions.IsNull())
  {
    table.add_node_options(nodeOptions);
  }
  table.add_is_auto_play(autoPlay);
  table.add_is_loop(loop);
  return table.Finish();
}

flatbuffers::Offset<flatbuffers::Table>
ArmatureNodeReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                    flatbuffers::FlatBufferBuilder* builder)
{
  // The common properties are a table of their own and must be finished before the armature table
  // that points to them.
  auto common = NodeReader::singleton()->buildCsbOptions(element, builder);
  // An element without these attributes gives a record that neither loops nor starts by itself and
  // names no movement.
  bool loop = false;
  bool autoPlay = false;
  std::string animationName;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    if (std::strcmp(attribute->Name(), "IsLoop") == 0)
    {
      loop = csd::readSwitch(attribute->Value());
    }
    else if (std::strcmp(attribute->Name(), "IsAutoPlay") == 0)
    {
      autoPlay = csd::readSwitch(attribute->Value());
    }
    else if (std::strcmp(attribute->Name(), "CurrentAnimationName") == 0)
    {
      animationName = attribute->Value();
    }
  }
  const SourceFileData file = readSourceFileData(element);
  // Children come before parents: the path string precedes the resource item, and both precede the
  // options table, since an offset can refer only to data already written.
  auto path = builder->CreateString(file.path);
  auto item = CreateCsbResourceItem(*builder, 0, path);
  auto name = builder->CreateString(animationName);
  // The generic offset is rewrapped under its real table type; the number in common.o does not
  // change.
  auto table = makeCsbArmatureNodeOptions(*builder, flatbuffers::Offset<CsbWidgetProperties>(common.o), item,
                                          loop, autoPlay, name);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

// A null record fails at once, before the generated Verify would be called through the pointer.
bool ArmatureNodeReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                          const flatbuffers::Table* options) const
{
  return options != nullptr && reinterpret_cast<const CsbArmatureNodeOptions*>(options)->Verify(verifier);
}

void ArmatureNodeReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  // The cast gives null both for a null node and for a node of another type, so one test covers
  // the two.
  auto* armature = dynamic_cast<Armature*>(node);
  const auto* options = reinterpret_cast<const CsbArmatureNodeOptions*>(table);
  if (armature == nullptr || options == nullptr)
  {
    return;
  }
  const CsbResourceItem* file = options->file_data();
  // The resource item and the path inside it are both optional in the record, so each is tested
  // before it is read.
  const std::string path = file != nullptr && file->path() != nullptr ? file->path()->str() : std::string();
  engine::FileUtils* files = engine::FileUtils::shared();
  // Leaving here keeps the armature as it was and the search list untouched when the data file
  // cannot be found.
  if (!files->isFileExist(path))
  {
    return;
  }
  // The data file names its sheets and images beside itself. Its folder joins the search list once:
  // every load of a layout would otherwise lengthen the list, and every later lookup with it.
  const std::string full = files->resolveFullPath(path);
  // A full path of "ui/hero/hero.json" gives the folder "ui/hero", without the trailing slash.
  const std::size_t slash = full.rfind('/');
  const std::string folder = slash == std::string::npos ? full : full.substr(0, slash);
  const std::vector<std::string> searched = files->readRequestedSearchDirectories();
  if (std::find(searched.begin(), searched.end(), folder) == searched.end())
  {
    files->addSearchDirectory(folder, false);
  }

  const std::string movement =
      options->current_animation_name() != nullptr ? options->current_animation_name()->str() : std::string();
  loadArmatureFile(armature, full, movement, options->is_auto_play(), options->is_loop());
}

engine::Node* ArmatureNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbArmatureNodeOptions*>(table);
  Armature* armature = Armature::make();
  // Without a record the bare armature is returned; without an armature the result is null, so
  // callers must be ready for both.
  if (armature == nullptr || options == nullptr)
  {
    return armature;
  }
  applyCsbOptions(armature, table);
  // The common properties come after the data file has been loaded, so where both set the same
  // thing, the layout record has the last word.
  NodeReader::singleton()->applyCsbOptions(
      armature, reinterpret_cast<const flatbuffers::Table*>(options->node_options()));
  return armature;
}

} // namespace editor
