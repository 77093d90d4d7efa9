// Turns a layout file made in the layout editor into a live node tree: the binary form is verified
// whole, its sprite sheets are loaded, and every node record is made by the reader registered with the
// class factory under the record's class name followed by "Reader".
#pragma once

#include "engine/editor/WidgetCallBackHandlerProtocol.h"
#include "engine/runtime/memory/Data.h"
#include "engine/scene/RefVector.h"

#include <flatbuffers/flatbuffers.h>
#include <rapidjson/fwd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace editor
{
struct CsbNode;
struct CsbProjectNodeOptions;
struct CsbComAudioOptions;
namespace timeline
{
class ActionTimeline;
}
class NodeReaderProtocol;
} // namespace editor

namespace engine
{

class Component;
class Node;
class Ref;
namespace ui
{
class Widget;
}

class LayoutLoader
{
public:
  using ChildCallback = std::function<void(Ref*)>;

  // What the loader needs of widgets, installed by the widget library's adapter. Until then no node
  // counts as a widget: no callback is bound and every child is attached as a plain child.
  struct WidgetHooks
  {
    // The callback name and type texts of a widget; false for a node that is not a widget.
    std::function<bool(Node* node, std::string* name, std::string* type)> readCallbackTexts;
    std::function<void(Node* widget, editor::WidgetCallBackHandlerProtocol::ClickCallback)> setClickCallback;
    std::function<void(Node* widget, editor::WidgetCallBackHandlerProtocol::TouchCallback)> setTouchCallback;
    std::function<void(Node* widget, editor::WidgetCallBackHandlerProtocol::EventCallback)> setEventCallback;
    // For a parent that takes children by a rule of its own (pages of a page view, items of a list
    // view): applies the rule and returns true; false for any other parent.
    std::function<bool(Node* parent, Node* child)> attachByContainerRule;
  };

  // A nested file deeper than this is refused, like a node deeper than the converter's node limit.
  static constexpr int maxNestedFiles = 16;

  static LayoutLoader* singleton();
  static std::string modernClassName(const std::string& className);

  // The root owed to the release pool, or null.
  static Node* makeNodeFromFile(const std::string& fileName);

  Node* makeNodeFromCsbFile(const std::string& fileName, const ChildCallback& callback = ChildCallback());
  Node* makeNodeFromCsbData(const Data& data, const ChildCallback& callback = ChildCallback());
  // The record must lie in a buffer that passed verification.
  Node* makeNodeFromCsbRecord(const editor::CsbNode* record, const ChildCallback& callback);
  Node* makeNodeTree(const editor::CsbNode* record) { return makeNodeFromCsbRecord(record, ChildCallback()); }
  // For a reader whose option table carries a node tree of its own: verifies that tree's records as
  // the file's own, one level below the record being verified.
  static bool verifyNestedNodeTree(const editor::CsbNode* record, flatbuffers::Verifier& verifier);
  // A fresh copy of the action of a nested file ("csb", "json" or "ExportJson" by the name's
  // extension), owed to the release pool; null for any other name.
  editor::timeline::ActionTimeline* makeTimelineFromData(const Data& data, const std::string& fileName);
  bool bindWidgetCallback(const std::string& name, const std::string& type, Node* widget, Node* handler);

  void assignWidgetHooks(WidgetHooks hooks) { widgetHooks = std::move(hooks); }
  Node* readCurrentCallbackHandler() const { return currentCallbackHandler; }
  // Pops the top handler, as a top-level load whose root is a handler does.
  void popCallbackHandler();

  // Registers the reader names with the class factory (which keeps a name's first registration); the
  // constructor does so, and so must whoever makes a new class factory after the Director's end.
  static void registerReaders();

  LayoutLoader();
  // Fills the JSON class and component loaders; names already present keep their loader.
  bool prepare();

  // The JSON layout path ("json" and "ExportJson" files). Nodes are owed to the release pool; text
  // that does not parse, or a node whose class has no loader, gives null.
  Node* makeNodeFromJsonFile(const std::string& fileName);
  Node* makeNodeFromJsonText(const std::string& text);
  Node* makeNodeFromJson(const rapidjson::Value& object);
  Component* makeComponentFromJson(const rapidjson::Value& object);
  void applyJsonNodeProperties(Node* node, const rapidjson::Value& options);
  Node* makeJsonPlainNode(const rapidjson::Value& options);
  Node* makeJsonSubGraph(const rapidjson::Value& options);
  Node* makeJsonSprite(const rapidjson::Value& options);
  Node* makeJsonParticle(const rapidjson::Value& options);
  Node* makeJsonTileMap(const rapidjson::Value& options);
  Node* makeJsonWidget(const rapidjson::Value& options);
  Component* makeJsonComAudio(const rapidjson::Value& object);
  static bool isWidgetClassName(const std::string& className);
  // The reader name of the widget's most specific built-in kind; empty for null.
  static std::string readerNameForWidget(const ui::Widget* widget);
  const std::string& readJsonFolder() const { return jsonFolder; }
  const std::string& readDocumentVersion() const { return documentVersion; }

private:
  // Checks the whole buffer, then every record's option table against its reader, and the nesting.
  bool verifyDocument(const std::uint8_t* bytes, std::size_t length, const std::string& sourceName);
  Node* makeNodeFromCsbBytes(const std::uint8_t* bytes, std::size_t length, const ChildCallback& callback,
                             const std::string& sourceName);
  void popHandlerWhenRootIsOne(Node* root);
  // Stops the actions of a tree that a refused load built (nested files' timelines run on their
  // roots), so that nothing keeps the refused nodes alive.
  static void haltTreeActions(Node* root);
  // False, with a log line, for a file already being loaded or one nested too deep.
  bool admitsFile(const std::string& fullPath, const std::string& fileName) const;
  // A nested layout file loaded in the record's place, frozen at frame 0 of its own action; a plain
  // node when the file is not there.
  Node* makeProjectNode(const editor::CsbProjectNodeOptions* options, const ChildCallback& callback);
  // A plain node with the record's audio component.
  Node* makeAudioNode(const editor::CsbComAudioOptions* options);

  Node* currentCallbackHandler = nullptr;
  RefVector<Node> callbackHandlers;
  // Full paths of the files being loaded, outermost first: a nested file that is already among them
  // would load itself without end.
  std::vector<std::string> filesInProgress;
  WidgetHooks widgetHooks;

  // The JSON path.
  Node* makeNodeFromJsonDocument(const std::string& text);
  Node* makeNodeFromJsonAt(const rapidjson::Value& object, int depth);
  void attachJsonChild(Node* parent, Node* child);

  std::unordered_map<std::string, std::function<Node*(const rapidjson::Value&)>> jsonClassLoaders;
  std::unordered_map<std::string, std::function<Component*(const rapidjson::Value&)>> jsonComponentLoaders;
  std::string jsonFolder;
  std::string documentVersion;
};

} // namespace engine
