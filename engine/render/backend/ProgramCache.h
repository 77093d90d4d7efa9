// The process-wide tables of shader modules (one per distinct text) and of the built-in programs
// (one per program type, all made at the first use of any).
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>

namespace engine::backend
{

class Program;
class ShaderModule;

class ShaderCache
{
public:
  // The module of the text, made through the device on first request; the table keeps it. No
  // reference is taken for the caller. Null without a device.
  static ShaderModule* makeModule(ShaderStage stage, const std::string& text);
  static ShaderModule* makeVertexModule(const std::string& text);
  static ShaderModule* makeFragmentModule(const std::string& text);
  // Modules belong to the device that made them: a new device starts from an empty table.
  static void dropAll();
};

class ProgramCache : public Ref
{
public:
  static ProgramCache* singleton();
  // Drops the cache and its programs (states holding one keep it); the next use rebuilds them.
  static void dropSingleton();

  // The light counts the lit programs are built for (1, 1, 1 until set); takes effect at the next
  // build of the cache.
  static void assignMaxLightCounts(int directional, int point, int spot);

  Program* findStandardProgram(ProgramType type) const;
  bool prepare();

private:
  ProgramCache() = default;
  ~ProgramCache() override;
};

} // namespace engine::backend
