#pragma once
// Reads one component through the entity factory and the streaming reader, and writes it back, for
// the inventory, selectable, vision, drawing, emitter, sound, script interface and link components.
// The factories that resolve names (models, formation layouts, transporters) read them from a
// scratch bundle holding "tank" (model), "line" (formation layout) and "boat" (transporter).

#include "tests/game/state/EntityReadingSupport.h"

#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/CameraComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ComponentSlots.h"
#include "game/components/EmittersComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SoundComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/VisionComponent.h"
#include "game/state/EntityFactory.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/utils/InternedString.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

namespace componenttest
{

// The data files of the scratch bundle; written before any manager reads the bundle.
class FixtureFiles
{
public:
  FixtureFiles()
  {
    folder.write("data/artinfo.json", R"({"animations": {}, "substitutions": {}})");
    folder.write("data/models/tank.json", R"({"basetexturename": "tank"})");
    folder.write("data/models/lorry.json", R"({"basetexturename": "lorry"})");
    folder.write("data/formations/line.json", R"({"figures": [{"pos": [0, 0, 0]}, {"pos": [1, 0, 0]}]})");
    folder.write("data/transporter-specs/boat.json", R"({"capacity": 2})");
  }

  statetest::ScratchFolder folder;
};

struct ReadResult
{
  bool ok = false;
  // The reader's message: the handler's name, ": " and the text it reported; empty when the read
  // failed without a message or did not fail.
  std::string error;
  std::unique_ptr<components::Component> component;
};

// Every factory of the group, registered with one entity factory as the composition root does.
class FactoryBench
{
public:
  FactoryBench()
  {
    for (components::ComponentFactory* factory : std::initializer_list<components::ComponentFactory*>{
             &inventory, &selectable, &vision, &modelDraw, &staticDraw, &camera, &emitters, &sound, &script,
             &childLinks, &parentLink})
    {
      entityFactory.addFactory(*factory);
    }
  }

  // Reads {"<code>": <value>} as an entity object; the component is the one in the slot of the
  // code's type (null when the read failed or left it empty).
  ReadResult read(const std::string& code, const std::string& value)
  {
    const std::string text = "{\"" + code + "\": " + value + "}";
    components::ComponentSlots draft;
    entityFactory.setDraftEntity(&draft);
    z2d::utils::NestedJsonReader reader;
    ReadResult result;
    result.ok = reader.read(z2d::utils::DataSource(text.c_str(), "component"), &entityFactory);
    result.error = reader.error();
    entityFactory.setDraftEntity(nullptr);
    for (uint32_t t = 0; t < components::COUNT; ++t)
    {
      auto& slot = draft[static_cast<components::ComponentType>(t)];
      if (slot != nullptr)
      {
        result.component = std::move(slot);
      }
    }
    return result;
  }

  // The component's JSON value as its factory writes it.
  std::string write(const components::Component& component)
  {
    rapidjson::StringBuffer buffer;
    components::JsonWriter writer(buffer);
    entityFactory.writeComponent(component, writer);
    return buffer.GetString();
  }

  FixtureFiles files;
  statetest::BundleScope bundle{files.folder.path()};
  // Data files are found through the file service's search list.
  bool searchListSet = (engine::FileUtils::shared()->assignSearchDirectories({files.folder.path()}), true);
  art::ArtInfo artInfo;
  staticmodel::ModelSpecManager modelSpecs{artInfo};
  staticmodel::FormationLayoutManager layouts;
  staticmodel::TransporterSpecManager transporters;
  art::ModelResourceManager modelResources;

  components::InventoryComponentFactory inventory;
  components::SelectableComponentFactory selectable;
  components::VisionComponentFactory vision;
  components::ModelDrawComponentFactory modelDraw{modelSpecs, modelResources};
  components::StaticDrawComponentFactory staticDraw;
  components::CameraComponentFactory camera;
  components::EmittersComponentFactory emitters;
  components::SoundComponentFactory sound;
  components::ScriptComponentFactory script;
  components::ChildLinksComponentFactory childLinks{layouts, transporters};
  components::ParentLinkComponentFactory parentLink;
  state::EntityFactory entityFactory;
};

// True when both texts parse to the same JSON value, members in any order.
inline bool sameJson(const std::string& a, const std::string& b)
{
  rapidjson::Document left;
  rapidjson::Document right;
  left.Parse(a.c_str());
  right.Parse(b.c_str());
  return !left.HasParseError() && !right.HasParseError() && left == right;
}

} // namespace componenttest
