// The GPU programs of the sprites the game draws itself: an alpha mask tinted by the sprite's colour
// (hex highlights, fog tiles), the same mask clipped by a height map (marks and fog on slopes), and a
// brightening program for highlighted interface elements. Each is built on first request.
#pragma once

#include <cstdint>
#include <map>

namespace engine::backend
{
class Program;
}

namespace z2d::utils
{

class ShaderManager
{
public:
  // The program types callers ask for.
  static constexpr int32_t kAlphaMask = 0;
  static constexpr int32_t kHeightMask = 1;
  static constexpr int32_t kBrighten = 2;

  ShaderManager() = default;
  ~ShaderManager();
  ShaderManager(const ShaderManager&) = delete;
  ShaderManager& operator=(const ShaderManager&) = delete;

  // The program of the type, built through the graphics device on the first request; the manager
  // keeps its reference, callers that hold on to it add their own. Null (logged) for an unknown type,
  // without a device, or when the device refuses the sources.
  engine::backend::Program* getProgram(int32_t type);

  // The sources, shared by every type's vertex stage; null for an unknown type.
  static const char* vertexSource();
  static const char* fragmentSource(int32_t type);

private:
  std::map<int32_t, engine::backend::Program*> programs_;
};

} // namespace z2d::utils
