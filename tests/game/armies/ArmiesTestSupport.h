// Test helpers of the army data: a private bundle whose blueprints, entity groups, fixed armies, sides
// and army templates a test writes, read through an entity factory that knows the components
// the army code looks at.
#pragma once

#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/armies/EntityGroup.h"
#include "game/armies/FixedArmy.h"
#include "game/components/BlueprintManager.h"
#include "game/components/CoreForceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/state/EntityFactory.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/InternedString.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace armiestest
{

using staticmodel::testing::LogCapture;

class ArmyData
{
public:
  ArmyData()
  {
    for (components::ComponentFactory* factory : std::initializer_list<components::ComponentFactory*>{
             &victoryPoints, &hitPoints, &quality, &coreForce})
    {
      entityFactory.addFactory(*factory);
    }
  }
  ArmyData(const ArmyData&) = delete;
  ArmyData& operator=(const ArmyData&) = delete;

  void write(const std::string& name, const std::string& text) const { bundle.write(name, text); }
  // A blueprint whose "components" object holds the given members.
  void blueprint(const std::string& name, const std::string& components) const
  {
    write("data/blueprints/" + name + ".json", "{\"components\": {" + components + "}}");
  }
  // A blueprint costing ap army points with c hit points.
  void unit(const std::string& name, double ap, int hp = 5) const
  {
    blueprint(name, "\"vp\": {\"v\": 1, \"ap\": " + std::to_string(ap) +
                        "}, \"hp\": {\"c\": " + std::to_string(hp) + ", \"f\": " + std::to_string(hp) + "}");
  }
  void entityGroup(const std::string& name, const std::string& text) const
  {
    write("data/entitygroups/" + name + ".json", text);
  }

  // A side of that code and display name.
  void side(const std::string& code, const std::string& displayName) const
  {
    write("data/sides/" + code + ".json",
          "{\"code\": \"" + code + "\", \"displayName\": \"" + displayName + "\"}");
  }
  // An army template file data/armyspecs/<name>.json whose "army" object holds the members.
  void spec(const std::string& name, const std::string& members) const
  {
    write("data/armyspecs/" + name + ".json", "{\"army\": {" + members + "}}");
  }
  // A saved army file in the Library folder.
  void savedArmy(const std::string& name, const std::string& text) const
  {
    testsupport::writeFile(library.path("armies/" + name + ".json"), text);
  }

  staticmodel::testing::TempBundle bundle;
  core::testing::WritableFolder library;
  components::VictoryPointsComponentFactory victoryPoints;
  components::HitPointsComponentFactory hitPoints;
  components::QualityComponentFactory quality;
  components::CoreForceComponentFactory coreForce;
  state::EntityFactory entityFactory;
  components::BlueprintManager blueprints{entityFactory};
  armies::EntityGroupBuilder groupBuilder{entityFactory};
  armies::EntityGroupList groups{groupBuilder, blueprints};
  armies::FixedArmies fixedArmies{blueprints};
  staticmodel::SideSpecList sides;
  armies::ArmySpecList specs{groups, sides};
};

// The army's slot states in slot order.
inline std::vector<int32_t> states(const armies::ArmySpecChoice& army)
{
  std::vector<int32_t> values;
  for (int32_t i = 0; i < army.spec().slotCount(); ++i)
  {
    values.push_back(army.stateAt(i));
  }
  return values;
}

} // namespace armiestest
