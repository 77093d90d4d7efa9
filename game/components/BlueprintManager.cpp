/*
 * Turns a blueprint name into a finished blueprint and keeps the result, including failures, in a
 * cache. A look-up that misses the cache reads the file's text, lets the shared entity factory
 * fill a draft, then loads the base blueprint by the same route and clones from it what the draft
 * lacks. That makes loading recursive, with a depth count to stop bases that form a cycle. Variant
 * search lists the variant folder once and then loads each variant to walk its parents.
 */
#include "game/components/BlueprintManager.h"

#include "game/components/BlueprintFactory.h"
#include "game/components/ComponentSlots.h"
#include "game/core/log/Logger.h"
#include "game/state/EntityFactory.h"
#include "game/utils/NestedJsonReader.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <algorithm>

namespace components
{

namespace
{

// Deeper chains of bases are taken for a cycle.
constexpr int kRecursionLimit = 10;
// Ancestors of a variant searched for the blueprint it derives from.
constexpr int kVariantAncestorLimit = 8;

const std::string kBlueprintFolder = "data/blueprints/";
const std::string kVariantFolder = "data/blueprints/variants/";

bool endsWith(const std::string& text, const std::string& suffix)
{
  // The size test must come first, since the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Blueprint names come from saved games and remote players too: a name may not lead the path out of
// the blueprint folders.
bool isSafeName(const std::string& name)
{
  if (name.find('\0') != std::string::npos)
  {
    return false;
  }
  size_t start = 0;
  // Checks the name one segment at a time between slashes. "a/../b" is refused for its middle
  // segment, while "a..b" passes because the dots are only part of a segment.
  while (start <= name.size())
  {
    size_t end = name.find('/', start);
    if (end == std::string::npos)
    {
      end = name.size();
    }
    if (name.compare(start, end - start, "..") == 0)
    {
      return false;
    }
    start = end + 1;
  }
  return true;
}

} // namespace

BlueprintManager::BlueprintManager(state::EntityFactory& entityFactory) : entityFactory_(entityFactory)
{
}

BlueprintManager::~BlueprintManager() = default;

const Blueprint* BlueprintManager::getBlueprint(const std::string& name, bool reportMissing)
{
  return loadBlueprint(name, 0, reportMissing);
}

const Blueprint* BlueprintManager::loadBlueprint(const std::string& name, int depth, bool reportMissing)
{
  // Depth is 0 for a caller's request and grows by one per base, so levels 0 to 9 may load.
  // Nothing is cached here, and the level above goes on without a base.
  if (depth >= kRecursionLimit)
  {
    logger_log(LOG_LEVEL_ERROR, "BlueprintManager: Reached recursion limit: %d", kRecursionLimit);
    return nullptr;
  }

  const auto cached = cache_.find(name);
  if (cached != cache_.end())
  {
    // A name that failed before is not tried on disk again; it is only reported again if the
    // caller asks.
    if (cached->second == nullptr && reportMissing)
    {
      logger_log(LOG_LEVEL_WARNING, "BlueprintManager: Missing blueprint '%s'",
                 z2d::utils::escapedForLog(name).c_str());
    }
    return cached->second.get();
  }

  std::unique_ptr<Blueprint> blueprint;
  const std::string plainPath = kBlueprintFolder + name + ".json";
  const std::string variantPath = kVariantFolder + name + ".json";
  const std::string bundle = z2d::utils::bundleDirectory();
  const bool safe = isSafeName(name);
  // The files are opened directly: asking whether one exists first would cost a look-up as dear as
  // the open, on every blueprint a load reads.
  std::string text;
  if (safe && z2d::utils::readWholeFile(bundle + plainPath, text))
  {
    blueprint = readBlueprintText(name, plainPath, text, depth);
  }
  else if (safe && z2d::utils::readWholeFile(bundle + variantPath, text))
  {
    blueprint = readBlueprintText(name, variantPath, text, depth);
  }
  else if (reportMissing)
  {
    // Names come from saved states and may hold control bytes.
    logger_log(LOG_LEVEL_WARNING, "BlueprintManager: cannot find %s",
               z2d::utils::escapedForLog(plainPath).c_str());
  }

  // Taken before the ownership moves into the cache or uncached_, after which blueprint is null.
  const Blueprint* result = blueprint.get();
  // Looked up again because reading the bases may have added this name. If A names itself as base,
  // levels 0 to 9 each build an A; level 9 finishes first and is cached, and the other nine go to
  // uncached_.
  if (cache_.find(name) == cache_.end())
  {
    cache_.emplace(name, std::move(blueprint));
  }
  else if (blueprint != nullptr)
  {
    // A cycle through this name cached a deeper copy meanwhile; this one is still the parent of what
    // the shallower levels build, so it stays alive with the manager.
    uncached_.push_back(std::move(blueprint));
  }
  return result;
}

std::unique_ptr<Blueprint> BlueprintManager::readBlueprintText(const std::string& name,
                                                               const std::string& relativePath,
                                                               const std::string& text, int depth)
{
  ComponentSlots draft;
  entityFactory_.setDraftEntity(&draft);
  BlueprintFactory reader(entityFactory_);
  z2d::utils::NestedJsonReader json;
  const bool read = json.read(z2d::utils::DataSource(text.c_str(), relativePath), &reader);
  const std::string baseName = entityFactory_.blueprintName();
  // The draft is a local and the entity factory is shared, so it must be detached before
  // returning. It also comes before the base is loaded, as that call installs a draft of its own
  // in the same factory.
  entityFactory_.setDraftEntity(nullptr);
  if (!read)
  {
    logger_log(LOG_LEVEL_WARNING, "BlueprintManager: Can't parse '%s'", relativePath.c_str());
    return nullptr;
  }

  const Blueprint* base = nullptr;
  if (!baseName.empty())
  {
    // Missing bases are reported even when the caller probes silently, since a file asks for them
    // by name.
    base = loadBlueprint(baseName, depth + 1, true);
    // Not fatal: the blueprint is still built, with only its own components and no parent.
    if (base == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "BlueprintManager: Needed a blueprint called '%s'", baseName.c_str());
    }
  }

  Blueprint::ComponentMap components;
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    const auto type = static_cast<ComponentType>(t);
    std::unique_ptr<Component>& slot = draft[type];
    // The file's own component wins as a whole; the base fills only empty slots and its values are
    // not merged in. The clone keeps the base's component untouched.
    if (slot == nullptr && base != nullptr)
    {
      if (const Component* inherited = base->component(type))
      {
        slot = inherited->clone();
      }
    }
    if (slot == nullptr)
    {
      continue;
    }
    // The map is keyed by the type the component reports, not by its slot. If two slots report the
    // same type, the lower slot's component is kept.
    const ComponentType own = slot->type();
    if (components.find(own) == components.end())
    {
      components.emplace(own, std::move(slot));
    }
    else
    {
      slot.reset();
    }
  }
  return std::make_unique<Blueprint>(std::move(components), base, reader.takeChildren(), name, 1);
}

void BlueprintManager::listVariants()
{
  // Set before the listing, so a folder that yields nothing is not searched again.
  variantsListed_ = true;
  for (const z2d::utils::DirectoryEntry& entry :
       z2d::utils::listDirectory(z2d::utils::bundleDirectory() + kVariantFolder))
  {
    if (entry.isDirectory || !endsWith(entry.name, ".json") || entry.name.find('_') == std::string::npos)
    {
      continue;
    }
    variantNames_.push_back(entry.name.substr(0, entry.name.size() - 5));
  }
  // Gives callers a fixed order that does not depend on how the directory is listed.
  std::sort(variantNames_.begin(), variantNames_.end());
}

void BlueprintManager::variantsOf(const Blueprint& blueprint, std::vector<std::string>& variants)
{
  if (!variantsListed_)
  {
    listVariants();
  }
  for (const std::string& variantName : variantNames_)
  {
    // Loads and caches the variant with its bases, so the first call may read many files.
    const Blueprint* variant = getBlueprint(variantName, false);
    if (variant == nullptr)
    {
      continue;
    }
    const Blueprint* ancestor = variant->parent();
    for (int step = 0; ancestor != nullptr && step < kVariantAncestorLimit;
         ++step, ancestor = ancestor->parent())
    {
      // Compared by name, not by pointer, because a chain of bases that repeats can hold several
      // blueprints of one name. The search starts at the parent, so a variant is not listed as its
      // own.
      if (ancestor->name() == blueprint.name())
      {
        variants.push_back(variantName);
        break;
      }
    }
  }
}

} // namespace components
