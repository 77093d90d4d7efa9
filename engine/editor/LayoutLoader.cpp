/*
 * Builds node trees from binary layout files in two passes: verifyRecords first walks the whole
 * record tree and checks each option table with its reader, then makeNodeFromCsbRecord walks it
 * again and makes the nodes, parents before children. Both passes pick the reader through
 * readerForRecord, so a table is read by the same reader that checked it. A nested project file
 * goes back through makeNodeFromCsbBytes while its path stays in filesInProgress, which stops
 * files from including themselves. The stack of callback handlers is shared by the nested loads; a
 * load that pushed its root as a handler has to pop it when it ends.
 */
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/WidgetBindings.h"

#include "engine/editor/ActionTimeline.h"
#include "engine/editor/BoneNodeReader.h"
#include "engine/editor/ComAudio.h"
#include "engine/editor/ComAudioReader.h"
#include "engine/editor/ContentNodeReaders.h"
#include "engine/editor/GUIReader.h"
#include "engine/editor/GameNode3DReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/NodeReader.h"
#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ProjectNodeReader.h"
#include "engine/editor/SingleNodeReader.h"
#include "engine/editor/SkeletonNodeReader.h"
#include "engine/editor/SpriteReader.h"
#include "engine/editor/TimelineStore.h"
#include "engine/editor/widgetreaders/ButtonReader.h"
#include "engine/editor/widgetreaders/CheckBoxReader.h"
#include "engine/editor/widgetreaders/ImageViewReader.h"
#include "engine/editor/widgetreaders/LayoutReader.h"
#include "engine/editor/widgetreaders/ListViewReader.h"
#include "engine/editor/widgetreaders/LoadingBarReader.h"
#include "engine/editor/widgetreaders/PageViewReader.h"
#include "engine/editor/widgetreaders/ScrollViewReader.h"
#include "engine/editor/widgetreaders/SliderReader.h"
#include "engine/editor/widgetreaders/TabControlReader.h"
#include "engine/editor/widgetreaders/TextAtlasReader.h"
#include "engine/editor/widgetreaders/TextBMFontReader.h"
#include "engine/editor/widgetreaders/TextFieldReader.h"
#include "engine/editor/widgetreaders/TextReader.h"
#include "engine/editor/widgetreaders/WidgetReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"

#include "engine/editor/LayoutFile_generated.h"

#include <algorithm>
#include <new>

namespace engine
{

namespace
{
// Each pair is an old class name and the name whose reader serves it now; several old names may
// share one, as "TextArea" and "Label" both become "Text".
const char* const loaderLegacyClassNames[][2] = {{"Panel", "Layout"},         {"TextArea", "Text"},
                                                 {"TextButton", "Button"},    {"Label", "Text"},
                                                 {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"}};

// An absent flatbuffers string reads as a null pointer; here it counts as empty text.
std::string textOf(const flatbuffers::String* text)
{
  return text != nullptr ? text->str() : std::string();
}

// The reader that makes a record's node: nested projects and audio nodes have readers of their own;
// any other record's is found by the custom class name when there is one, else by the class name
// mapped from its legacy form.
editor::NodeReaderProtocol* readerForRecord(const editor::CsbNode* record)
{
  std::string className = textOf(record->classname());
  // Tested before the custom class name, so a custom name on a nested project or audio record has
  // no effect on the reader chosen.
  if (className == "ProjectNode")
  {
    return editor::ProjectNodeReader::singleton();
  }
  if (className == "SimpleAudio")
  {
    return editor::ComAudioReader::singleton();
  }
  const std::string custom = textOf(record->custom_class_name());
  if (!custom.empty())
  {
    className = custom;
  }
  // A record of class "Panel" becomes "Layout" and asks the factory for "LayoutReader". A custom
  // name passes through the same mapping.
  Ref* object =
      ObjectFactory::shared()->createByClassName(LayoutLoader::modernClassName(className) + "Reader");
  // Null when the factory gives nothing or the object isn't a node reader; both passes then leave
  // out the record with its subtree.
  return dynamic_cast<editor::NodeReaderProtocol*>(object);
}

// The bytes carry no type of their own here: only the record's class name tells which table they
// hold, so the result must go to that class's reader.
const flatbuffers::Table* optionTableOf(const editor::CsbNode* record)
{
  const editor::CsbNodeOptions* wrapper = record->options();
  return wrapper != nullptr ? reinterpret_cast<const flatbuffers::Table*>(wrapper->data()) : nullptr;
}

// The depth and source of the record whose option table is being verified: a node tree carried inside
// that table (a tab's container) is verified as the level below it, under the same node limit.
int verifyingDepth = 0;
// Null while no option table is being verified; verifyNestedNodeTree then falls back to a general
// name.
const std::string* verifyingSource = nullptr;

// Checks a record, then its children depth first, with the root at depth 1. The first failure
// refuses the whole file, before any node has been made from it.
bool verifyRecords(const editor::CsbNode* record, int depth, flatbuffers::Verifier& verifier,
                   const std::string& sourceName)
{
  if (depth > editor::LayoutSourceConverter::maxNodeDepth)
  {
    printLog("LayoutLoader: '%s' nests nodes deeper than %d levels; refused", sourceName.c_str(),
             editor::LayoutSourceConverter::maxNodeDepth);
    return false;
  }
  // Every record visited is charged, a record reused by offset at each of its uses: the load's one
  // budget, shared with the files around this one, bounds what the tree can grow into.
  LoadBudget* budget = LoadBudget::current();
  // Without a current load there is no budget and nothing is charged.
  if (budget != nullptr && !budget->chargeNodes(1, sourceName))
  {
    return false;
  }
  editor::NodeReaderProtocol* reader = readerForRecord(record);
  if (reader == nullptr)
  {
    return true; // neither the record nor its subtree is read
  }
  const flatbuffers::Table* options = optionTableOf(record);
  // The reader may come back into this function through verifyNestedNodeTree, which overwrites
  // both variables. The outer values are put back after the call, or later tables would be checked
  // at the wrong depth and under the wrong source name.
  const int outerDepth = verifyingDepth;
  const std::string* outerSource = verifyingSource;
  verifyingDepth = depth;
  verifyingSource = &sourceName;
  // A record without an option table passes here; makeNodeFromCsbRecord makes no node from it.
  const bool optionsValid = options == nullptr || reader->verifyCsbOptions(verifier, options);
  verifyingDepth = outerDepth;
  verifyingSource = outerSource;
  if (!optionsValid)
  {
    printLog("LayoutLoader: '%s' holds a malformed option record of class '%s'; refused", sourceName.c_str(),
             textOf(record->classname()).c_str());
    return false;
  }
  if (const auto* children = record->children())
  {
    for (const editor::CsbNode* child : *children)
    {
      if (!verifyRecords(child, depth + 1, verifier, sourceName))
      {
        return false;
      }
    }
  }
  return true;
}
} // namespace

void LayoutLoader::haltTreeActions(Node* root)
{
  // Walks the tree with a list of its own instead of recursion, so a deep tree costs no call
  // stack. A null root leaves the list empty and nothing happens.
  std::vector<Node*> pending;
  if (root != nullptr)
  {
    pending.push_back(root);
  }
  while (!pending.empty())
  {
    Node* node = pending.back();
    pending.pop_back();
    node->haltAllActions();
    for (Node* child : node->readChildren())
    {
      pending.push_back(child);
    }
  }
}

LayoutLoader* LayoutLoader::singleton()
{
  // Made once, on the first call. If the allocation fails, null is kept for good, which is why
  // makeNodeFromFile tests the result.
  static LayoutLoader* shared = []
  {
    auto* loader = new (std::nothrow) LayoutLoader();
    if (loader != nullptr)
    {
      loader->prepare();
    }
    return loader;
  }();
  return shared;
}

// The hooks start with what the widget bindings hold at this moment; assignWidgetHooks replaces
// them later.
LayoutLoader::LayoutLoader() : widgetHooks(editor::widgetLoaderHooks())
{
  registerReaders();
}

// The names must be the modern class name plus "Reader", exactly as readerForRecord composes them.
// A class whose reader isn't registered raises no error: its records, with all their children, are
// simply left out of the tree.
void LayoutLoader::registerReaders()
{
  ObjectFactory::TypeEntry("NodeReader", &editor::NodeReader::instanceForFactory);
  ObjectFactory::TypeEntry("SingleNodeReader", &editor::SingleNodeReader::instanceForFactory);
  ObjectFactory::TypeEntry("SpriteReader", &editor::SpriteReader::instanceForFactory);
  ObjectFactory::TypeEntry("BoneNodeReader", &editor::BoneNodeReader::instanceForFactory);
  ObjectFactory::TypeEntry("SkeletonNodeReader", &editor::SkeletonNodeReader::instanceForFactory);
  // Widget readers.
  ObjectFactory::TypeEntry("WidgetReader", &editor::WidgetReader::instanceForFactory);
  ObjectFactory::TypeEntry("TextReader", &editor::TextReader::instanceForFactory);
  ObjectFactory::TypeEntry("TextFieldReader", &editor::TextFieldReader::instanceForFactory);
  ObjectFactory::TypeEntry("TextBMFontReader", &editor::TextBMFontReader::instanceForFactory);
  ObjectFactory::TypeEntry("ButtonReader", &editor::ButtonReader::instanceForFactory);
  ObjectFactory::TypeEntry("CheckBoxReader", &editor::CheckBoxReader::instanceForFactory);
  ObjectFactory::TypeEntry("ImageViewReader", &editor::ImageViewReader::instanceForFactory);
  ObjectFactory::TypeEntry("LoadingBarReader", &editor::LoadingBarReader::instanceForFactory);
  editor::registerContentNodeReaders();
  ObjectFactory::TypeEntry("TextAtlasReader", &editor::TextAtlasReader::instanceForFactory);
  ObjectFactory::TypeEntry("SliderReader", &editor::SliderReader::instanceForFactory);
  ObjectFactory::TypeEntry("LayoutReader", &editor::LayoutReader::instanceForFactory);
  ObjectFactory::TypeEntry("ScrollViewReader", &editor::ScrollViewReader::instanceForFactory);
  ObjectFactory::TypeEntry("PageViewReader", &editor::PageViewReader::instanceForFactory);
  ObjectFactory::TypeEntry("ListViewReader", &editor::ListViewReader::instanceForFactory);
  ObjectFactory::TypeEntry("TabControlReader", &TabControlReader::instanceForFactory);
  // Widget classes by name, which the older widget documents make their widgets from.
  editor::GUIReader::registerClasses();
}

bool LayoutLoader::verifyNestedNodeTree(const editor::CsbNode* record, flatbuffers::Verifier& verifier)
{
  // Static because verifyRecords keeps a pointer to the name it is given while a reader runs.
  static const std::string unnamed = "layout data";
  // A tree carried in the options of a record at depth 3 starts at depth 4. With no verification
  // under way the depth is 0, so the tree starts at 1 like a file's root. A null tree is valid.
  return record == nullptr || verifyRecords(record, verifyingDepth + 1, verifier,
                                            verifyingSource != nullptr ? *verifyingSource : unnamed);
}

// Matches the whole name, case included, and maps it once; a name not in the table comes back
// unchanged.
std::string LayoutLoader::modernClassName(const std::string& className)
{
  for (const auto& pair : loaderLegacyClassNames)
  {
    if (className == pair[0])
    {
      return pair[1];
    }
  }
  return className;
}

Node* LayoutLoader::makeNodeFromFile(const std::string& fileName)
{
  const std::size_t dot = fileName.rfind('.');
  // A name without a dot is taken as the extension itself. The comparisons below are case
  // sensitive, so "a.CSB" gives null.
  const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
  LayoutLoader* loader = singleton();
  if (loader == nullptr)
  {
    return nullptr;
  }
  if (extension == "csb")
  {
    Node* root = loader->makeNodeFromCsbFile(fileName);
    // Making the records pushed the root if it is a callback handler. It is popped once the load
    // is over, so that the next load doesn't bind its widgets to it.
    loader->popHandlerWhenRootIsOne(root);
    return root;
  }
  if (extension == "json" || extension == "ExportJson")
  {
    return loader->makeNodeFromJsonFile(fileName);
  }
  return nullptr;
}

// The callback receives each attached child but not the root. A root that is a callback handler is
// still on the handler stack on return; makeNodeFromFile pops it.
Node* LayoutLoader::makeNodeFromCsbFile(const std::string& fileName, const ChildCallback& callback)
{
  const std::string fullPath = FileUtils::shared()->resolveFullPath(fileName);
  // Admission comes before reading, so a refused file is never opened.
  if (!admitsFile(fullPath, fileName))
  {
    return nullptr;
  }
  const Data data = FileUtils::shared()->getDataFromFile(fullPath);
  if (data.isEmpty())
  {
    return nullptr;
  }
  // The path is listed only while the bytes are being built, which is when a nested record could
  // name this same file. Every push needs its pop, or later loads of the file would be refused as
  // including themselves.
  filesInProgress.push_back(fullPath);
  Node* root =
      makeNodeFromCsbBytes(data.readBytes(), static_cast<std::size_t>(data.readLength()), callback, fileName);
  filesInProgress.pop_back();
  // Done here and in makeNodeFromCsbData but not in makeProjectNode, so the end of a nested file
  // doesn't take the sky box from the records that follow it.
  editor::GameNode3DReader::clearSceneSkyBox();
  return root;
}

bool LayoutLoader::admitsFile(const std::string& fullPath, const std::string& fileName) const
{
  // A path that could not be resolved is empty and tells nothing about identity, so it is kept out
  // of the comparison.
  if (!fullPath.empty() &&
      std::find(filesInProgress.begin(), filesInProgress.end(), fullPath) != filesInProgress.end())
  {
    printLog("LayoutLoader: '%s' includes itself; refused", fileName.c_str());
    return false;
  }
  // The outermost file counts too: with 16 files in progress, the seventeenth is refused.
  if (filesInProgress.size() >= static_cast<std::size_t>(maxNestedFiles))
  {
    printLog("LayoutLoader: '%s' is nested more than %d files deep; refused", fileName.c_str(),
             maxNestedFiles);
    return false;
  }
  return true;
}

// Bytes in memory have no path, so nothing is added to filesInProgress; files nested in them are
// still tracked. Unlike makeNodeFromCsbFile, this pops a root that is a handler itself.
Node* LayoutLoader::makeNodeFromCsbData(const Data& data, const ChildCallback& callback)
{
  if (data.isEmpty() || data.readLength() <= 0)
  {
    return nullptr;
  }
  Node* root = makeNodeFromCsbBytes(data.readBytes(), static_cast<std::size_t>(data.readLength()), callback,
                                    "layout data");
  popHandlerWhenRootIsOne(root);
  editor::GameNode3DReader::clearSceneSkyBox();
  return root;
}

bool LayoutLoader::verifyDocument(const std::uint8_t* bytes, std::size_t length,
                                  const std::string& sourceName)
{
  flatbuffers::Verifier::Options options;
  // Each node level costs the verifier a few tables of depth; the node limit is checked below with its
  // own message.
  options.max_depth = 8 * editor::LayoutSourceConverter::maxNodeDepth;
  flatbuffers::Verifier verifier(bytes, length, options);
  // The buffer's structure is checked before any record is followed, because verifyRecords reads
  // offsets, strings and child lists straight from it.
  if (length >= FLATBUFFERS_MAX_BUFFER_SIZE || !editor::VerifyCsbDocumentBuffer(verifier))
  {
    printLog("LayoutLoader: '%s' is not a valid layout file; refused", sourceName.c_str());
    return false;
  }
  const editor::CsbDocument* document = editor::GetCsbDocument(bytes);
  // A document without a node tree is valid, but the load then gives null.
  return document->node_tree() == nullptr || verifyRecords(document->node_tree(), 1, verifier, sourceName);
}

Node* LayoutLoader::makeNodeFromCsbBytes(const std::uint8_t* bytes, std::size_t length,
                                         const ChildCallback& callback, const std::string& sourceName)
{
  LoadScope load;
  // The size is charged first, so a buffer over the budget is refused before any work is spent on
  // verifying it.
  if (!load.budget().chargeBytes(length, sourceName) || !verifyDocument(bytes, length, sourceName))
  {
    return nullptr;
  }
  const editor::CsbDocument* document = editor::GetCsbDocument(bytes);
  if (const auto* sheets = document->textures())
  {
    // The sheets are loaded before the first node is made, so the readers run with the cache
    // already filled.
    for (const flatbuffers::String* sheet : *sheets)
    {
      SpriteFrameCache::singleton()->loadSheet(sheet->str());
    }
  }
  Node* root = makeNodeFromCsbRecord(document->node_tree(), callback);
  // A nested file that went over the budget left its place empty; the load as a whole is refused.
  if (load.isOutermost() && load.budget().isExhausted())
  {
    printLog("LayoutLoader: '%s' builds more than one load may; refused", sourceName.c_str());
    // The callers pop a handler by looking at the returned root, and null tells them nothing, so
    // the pop has to happen here.
    popHandlerWhenRootIsOne(root);
    haltTreeActions(root);
    return nullptr;
  }
  return root;
}

// Makes the node, binds its callback, then makes and attaches its children. Null, for a record
// without a reader, options or node, drops the whole subtree, since the children are reached only
// after the node exists.
Node* LayoutLoader::makeNodeFromCsbRecord(const editor::CsbNode* record, const ChildCallback& callback)
{
  if (record == nullptr)
  {
    return nullptr;
  }
  editor::NodeReaderProtocol* reader = readerForRecord(record);
  if (reader == nullptr)
  {
    return nullptr;
  }
  const flatbuffers::Table* options = optionTableOf(record);
  if (options == nullptr)
  {
    return nullptr;
  }
  const std::string className = textOf(record->classname());
  Node* node = nullptr;
  // These two need more than their options: a nested file to load or a component to attach. For
  // them the reader found above only shows that the record is readable.
  if (className == "ProjectNode")
  {
    node = makeProjectNode(reinterpret_cast<const editor::CsbProjectNodeOptions*>(options), callback);
  }
  else if (className == "SimpleAudio")
  {
    node = makeAudioNode(reinterpret_cast<const editor::CsbComAudioOptions*>(options));
  }
  else
  {
    node = reader->createNodeWithFlatBuffers(options);
  }
  if (node == nullptr)
  {
    return nullptr;
  }

  std::string callbackName;
  std::string callbackType;
  // Without the hook no node counts as a widget and this step is skipped.
  if (widgetHooks.readCallbackTexts && widgetHooks.readCallbackTexts(node, &callbackName, &callbackType))
  {
    bindWidgetCallback(callbackName, callbackType, node, currentCallbackHandler);
  }
  // A handler that is also a widget has bound its own callback to the previous handler just above.
  if (dynamic_cast<editor::WidgetCallBackHandlerProtocol*>(node) != nullptr)
  {
    // From here on the widgets among this node's descendants bind to it. The list and the current
    // handler must change together, because popCallbackHandler takes the current one from the
    // list's end.
    callbackHandlers.append(node);
    currentCallbackHandler = node;
  }

  if (const auto* children = record->children())
  {
    for (const editor::CsbNode* childRecord : *children)
    {
      Node* child = makeNodeFromCsbRecord(childRecord, callback);
      if (child == nullptr)
      {
        // A child that gives no node is skipped and its siblings are still made.
        continue;
      }
      // The container's rule goes first; the plain attachment is for parents without one, so a
      // child is never attached twice.
      if (!widgetHooks.attachByContainerRule || !widgetHooks.attachByContainerRule(node, child))
      {
        node->attachChild(child);
      }
      // Called once the child has its own subtree and is attached. For a root A with child B and
      // grandchild C, the callback gets C, then B, and not A.
      if (callback)
      {
        callback(child);
      }
    }
  }
  return node;
}

// A name that is empty or not found still gives a plain node, so the record keeps its place and
// children. A file that exists but is refused, empty or malformed gives null, and the record goes
// with it.
Node* LayoutLoader::makeProjectNode(const editor::CsbProjectNodeOptions* options,
                                    const ChildCallback& callback)
{
  const std::string fileName = textOf(options->file_name());
  Node* node = nullptr;
  editor::timeline::ActionTimeline* timeline = nullptr;
  if (fileName.empty() || !FileUtils::shared()->isFileExist(fileName))
  {
    node = Node::make();
  }
  else
  {
    // A file among those being loaded would include itself without end: it is refused, and the
    // record with it.
    const std::string fullPath = FileUtils::shared()->resolveFullPath(fileName);
    if (!admitsFile(fullPath, fileName))
    {
      return nullptr;
    }
    const Data data = FileUtils::shared()->getDataFromFile(fullPath);
    if (data.isEmpty() || data.readLength() <= 0)
    {
      return nullptr;
    }
    filesInProgress.push_back(fullPath);
    node = makeNodeFromCsbBytes(data.readBytes(), static_cast<std::size_t>(data.readLength()), callback,
                                fileName);
    filesInProgress.pop_back();
    // The nested root is taken off the stack here because makeNodeFromCsbRecord pushes the
    // returned node again for the record's own children. Without the pop it would be listed twice
    // and the outer handler would not come back as current.
    popHandlerWhenRootIsOne(node);
    if (node == nullptr)
    {
      return nullptr;
    }
    // Made from the bytes already read, and only after the nodes were built, so a refused file
    // gets no timeline.
    timeline = makeTimelineFromData(data, fileName);
  }
  if (node == nullptr)
  {
    return nullptr;
  }
  // Applied after the nested file was built, so the values of the record are written over those
  // the file gave its root.
  editor::ProjectNodeReader::singleton()->applyCsbOptions(
      node, reinterpret_cast<const flatbuffers::Table*>(options));
  if (timeline != nullptr)
  {
    timeline->assignSpeed(options->inner_action_speed());
    // Started and then frozen: the action is attached to the node but rests at frame 0 until
    // something plays it.
    node->startAction(timeline);
    timeline->freezeAtFrame(0);
  }
  return node;
}

Node* LayoutLoader::makeAudioNode(const editor::CsbComAudioOptions* options)
{
  // The node is returned even when no component can be made, so the record's children still have a
  // parent.
  Node* node = Node::make();
  if (node == nullptr)
  {
    return nullptr;
  }
  editor::ComAudioReader* reader = editor::ComAudioReader::singleton();
  if (editor::ComAudio* component = reader->makeComponentFromCsb(options))
  {
    // Named and attached before the options are applied, because applyCsbOptions is given the node
    // alone and not the component.
    component->assignName(editor::timeline::kPlayableExtensionName);
    node->attachComponent(component);
    reader->applyCsbOptions(node, reinterpret_cast<const flatbuffers::Table*>(options));
  }
  return node;
}

editor::timeline::ActionTimeline* LayoutLoader::makeTimelineFromData(const Data& data,
                                                                     const std::string& fileName)
{
  const std::size_t dot = fileName.rfind('.');
  const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
  editor::timeline::TimelineStore* store = editor::timeline::TimelineStore::singleton();
  if (store == nullptr)
  {
    return nullptr;
  }
  if (extension == "csb")
  {
    // The store gets a copy of its own, and the caller's data stays as it was.
    return store->makeActionFromCsbData(Data(data), fileName);
  }
  if (extension == "json" || extension == "ExportJson")
  {
    const char* text = reinterpret_cast<const char*>(data.readBytes());
    // The length is passed explicitly because file bytes need not end in a zero. Null bytes give
    // an empty text.
    const std::string json =
        text != nullptr ? std::string(text, static_cast<std::size_t>(data.readLength())) : std::string();
    return store->makeActionFromJsonText(fileName, json);
  }
  return nullptr;
}

// Asks the handler for a callable by name and hands it to the widget through the hook for that
// type. False means nothing was bound: a missing handler, widget or name, a handler without the
// protocol, an unknown type, no callable under the name, or no hook. The loader itself ignores the
// result, so an unbound callback doesn't stop a load.
bool LayoutLoader::bindWidgetCallback(const std::string& name, const std::string& type, Node* widget,
                                      Node* handler)
{
  auto* source = dynamic_cast<editor::WidgetCallBackHandlerProtocol*>(handler);
  if (handler == nullptr || name.empty() || source == nullptr || widget == nullptr)
  {
    return false;
  }
  // The type text is matched exactly and selects both the lookup and the hook, as their callables
  // have different signatures.
  if (type == "Click")
  {
    auto callable = source->clickCallbackNamed(name);
    if (!callable || !widgetHooks.setClickCallback)
    {
      return false;
    }
    widgetHooks.setClickCallback(widget, std::move(callable));
    return true;
  }
  if (type == "Touch")
  {
    auto callable = source->touchCallbackNamed(name);
    if (!callable || !widgetHooks.setTouchCallback)
    {
      return false;
    }
    widgetHooks.setTouchCallback(widget, std::move(callable));
    return true;
  }
  if (type == "Event")
  {
    auto callable = source->eventCallbackNamed(name);
    if (!callable || !widgetHooks.setEventCallback)
    {
      return false;
    }
    widgetHooks.setEventCallback(widget, std::move(callable));
    return true;
  }
  return false;
}

void LayoutLoader::popCallbackHandler()
{
  // With A and then B on the stack, the first call makes A current and the second leaves none. On
  // an empty stack it only sets the current handler to null.
  if (!callbackHandlers.empty())
  {
    callbackHandlers.eraseAt(callbackHandlers.size() - 1);
  }
  currentCallbackHandler = callbackHandlers.empty() ? nullptr : callbackHandlers.back();
}

void LayoutLoader::popHandlerWhenRootIsOne(Node* root)
{
  // A null root is no handler, so a failed load pops nothing here.
  if (dynamic_cast<editor::WidgetCallBackHandlerProtocol*>(root) != nullptr)
  {
    popCallbackHandler();
  }
}

} // namespace engine
