#pragma once
// The shooting-modifier view the era's factory names for the combat analysis: the Napoleonic view in
// the Ancient, Renaissance, Napoleonic and ACW eras, the tank view in every other era.

#include <memory>

namespace art
{
class Frames;
}
namespace engine::ui
{
class Layout;
}
namespace gamerules
{
class EraFactory;
}
namespace logic
{
class EntityInfo;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}

namespace gameui
{

class ShootingModifierView;

// panel must not be null.
std::unique_ptr<ShootingModifierView>
makeShootingModifierView(const gamerules::EraFactory& factory, engine::ui::Layout* panel,
                         const art::Frames& frames, bool isAttacker, logic::EntityInfo& entityInfo,
                         state::EntityManager& entities, const staticmodel::Mod& mod);

} // namespace gameui
