#pragma once
// The factories of the inventory, selectable, vision, drawing, emitter, sound, script interface and
// link components registered together, reading and writing through the shared round-trip helpers.
// The factories that resolve names (models, formation layouts, transporters) read them from a
// scratch bundle holding "tank" (model), "line" (formation layout) and "boat" (transporter).

#include "tests/game/components/ComponentRoundTrip.h"
#include "tests/game/state/EntityReadingSupport.h"
#include "tests/support/TempFolder.h"

#include "game/art/FrameAnimation.h"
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

#include <memory>
#include <string>

namespace componentroundtrip
{

// The data files of the scratch bundle; written before any manager reads the bundle.
class FixtureFiles
{
public:
  FixtureFiles()
  {
    folder.writeFile("data/artinfo.json", R"({"animations": {}, "substitutions": {}})");
    folder.writeFile("data/models/tank.json", R"({"basetexturename": "tank"})");
    folder.writeFile("data/models/lorry.json", R"({"basetexturename": "lorry"})");
    folder.writeFile("data/formations/line.json", R"({"figures": [{"pos": [0, 0, 0]}, {"pos": [1, 0, 0]}]})");
    folder.writeFile("data/transporter-specs/boat.json", R"({"capacity": 2})");
  }

  testsupport::TempFolder folder{"components"};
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
    components::ComponentSlots draft;
    ReadResult result;
    result.ok = readEntityObject(entityFactory, code, value, "component", draft, result.error);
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
    return writeComponent(entityFactory, component);
  }

  FixtureFiles files;
  statetest::BundleScope bundle{files.folder.root().string()};
  // Data files are found through the file service's search list.
  bool searchListSet =
      (engine::FileUtils::shared()->assignSearchDirectories({files.folder.root().string()}), true);
  art::ArtInfo artInfo;
  staticmodel::ModelSpecManager modelSpecs{artInfo};
  staticmodel::FormationLayoutManager layouts;
  staticmodel::TransporterSpecManager transporters;
  art::FrameAnimationManager frameSets{artInfo};
  art::ModelResourceManager modelResources{frameSets, artInfo};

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

} // namespace componentroundtrip
