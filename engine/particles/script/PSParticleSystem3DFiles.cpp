// Building script particle systems from files: these members of PSParticleSystem3D live in the
// script library because they need its compiler, translators and material store.
#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/particles/script/PSScriptCompiler.h"
#include "engine/particles/script/PSTranslateManager.h"

#include <new>
#include <string>
#include <vector>

namespace engine
{

namespace
{

std::string resolveScriptPath(const std::string& name)
{
  FileUtils* files = FileUtils::shared();
  return files != nullptr ? files->resolveFullPath(name) : std::string();
}

// "materials" beside the folder that holds the script's folder: /a/b/scripts/fire.pu gives
// /a/b/materials; a path with fewer than two "/" keeps the relative "materials".
std::string materialFolderFor(const std::string& scriptPath)
{
  const std::string::size_type lastSlash = scriptPath.rfind('/');
  if (lastSlash == std::string::npos)
  {
    return "materials";
  }
  const std::string dir = scriptPath.substr(0, lastSlash);
  const std::string::size_type parentSlash = dir.rfind('/');
  if (parentSlash == std::string::npos)
  {
    return "materials";
  }
  return dir.substr(0, parentSlash + 1) + "materials";
}

// Folders already walked for materials, so each is walked once per process whatever it held.
std::vector<std::string>& loadedMaterialFolders()
{
  static std::vector<std::string> folders;
  return folders;
}

bool translateScriptInto(PSParticleSystem3D* system, const std::string& path)
{
  bool firstTime = false;
  PSAbstractNodeList* nodes = PSScriptCompiler::shared()->compileFile(path, firstTime);
  if (nodes == nullptr || nodes->empty())
  {
    return false;
  }
  PSTranslateManager::shared()->translateParticleSystem(system, *nodes);
  const std::string cycle = system->describeEmissionCycle();
  if (!cycle.empty())
  {
    engineutil::logDataRefusal("PSParticleSystem3D: %s: techniques emit each other without end: %s",
                               path.c_str(), cycle.c_str());
    return false;
  }
  return true;
}

// Makes a system, prepares it, and hands it to the release pool; a system whose preparation fails
// is deleted at once and the caller gets null.
template <typename Prepare> PSParticleSystem3D* makePrepared(Prepare prepare)
{
  auto* system = new (std::nothrow) PSParticleSystem3D();
  if (system == nullptr)
  {
    return nullptr;
  }
  if (!prepare(system))
  {
    system->dropReference();
    return nullptr;
  }
  system->deferRelease();
  return system;
}

} // namespace

bool PSParticleSystem3D::prepareFromFile(const std::string& scriptFile)
{
  const std::string path = resolveScriptPath(scriptFile);
  const std::string folder = materialFolderFor(path);
  std::vector<std::string>& loaded = loadedMaterialFolders();
  bool known = false;
  for (const std::string& each : loaded)
  {
    known = known || each == folder;
  }
  if (!known)
  {
    PSMaterialStore::shared()->loadMaterialsFromFolder(folder);
    loaded.push_back(folder);
  }
  return translateScriptInto(this, path);
}

bool PSParticleSystem3D::prepareFromFiles(const std::string& scriptFile, const std::string& materialFile)
{
  PSMaterialStore::shared()->loadMaterialsFromFile(resolveScriptPath(materialFile));
  return translateScriptInto(this, resolveScriptPath(scriptFile));
}

PSParticleSystem3D* PSParticleSystem3D::make(const std::string& scriptFile)
{
  return makePrepared([&](PSParticleSystem3D* system) { return system->prepareFromFile(scriptFile); });
}

PSParticleSystem3D* PSParticleSystem3D::make(const std::string& scriptFile, const std::string& materialFile)
{
  return makePrepared([&](PSParticleSystem3D* system)
                      { return system->prepareFromFiles(scriptFile, materialFile); });
}

} // namespace engine
