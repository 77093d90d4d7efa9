#pragma once
// Loads blueprints from data/blueprints/<name>.json (else data/blueprints/variants/<name>.json) on
// first use, completes each from its base blueprint, keeps them (and the names that failed) for the
// whole run, and lists the variants derived from a blueprint. Its source is compiled into the state
// library, because it drives the entity factory and the state readers and spawner call it.

#include "game/components/Blueprint.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace state
{
class EntityFactory;
}

namespace components
{

class BlueprintManager
{
public:
  explicit BlueprintManager(state::EntityFactory& entityFactory);
  ~BlueprintManager();
  BlueprintManager(const BlueprintManager&) = delete;
  BlueprintManager& operator=(const BlueprintManager&) = delete;

  // The blueprint of that name, loaded on first use; null when it cannot be found or read (and for
  // the rest of the run). With reportMissing clear a miss logs nothing, for callers that probe.
  // The blueprint lives as long as the manager.
  const Blueprint* getBlueprint(const std::string& name, bool reportMissing);

  // Appends the names of the variant blueprints (files of data/blueprints/variants/ whose name holds
  // a "_") that have the blueprint among their ancestors.
  void variantsOf(const Blueprint& blueprint, std::vector<std::string>& variants);

private:
  const Blueprint* loadBlueprint(const std::string& name, int depth, bool reportMissing);
  // Builds the blueprint from the text of its file, named in messages by its bundle-relative path.
  std::unique_ptr<Blueprint> readBlueprintText(const std::string& name, const std::string& relativePath,
                                               const std::string& text, int depth);
  void listVariants();

  // Name -> blueprint; a null entry remembers a name that failed.
  std::unordered_map<std::string, std::unique_ptr<Blueprint>> cache_;
  state::EntityFactory& entityFactory_;
  std::vector<std::string> variantNames_;
  bool variantsListed_ = false;
  // Blueprints built at the deeper levels of a chain of bases that names itself again: the cache
  // keeps the one built first under the name, but the others are parents of what callers received.
  std::vector<std::unique_ptr<Blueprint>> uncached_;
};

} // namespace components
