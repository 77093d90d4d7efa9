// Builds binary model files (.c3b) for the tests: the container with its section table, and the
// section layouts of each content version the loader reads.
#pragma once

#include "engine/foundation/Matrix4F.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modeltest
{

// Little-endian bytes of one section or of a whole file.
class C3bBytes
{
public:
  C3bBytes& u8(std::uint8_t value)
  {
    bytes.push_back(static_cast<char>(value));
    return *this;
  }
  C3bBytes& u32(std::uint32_t value)
  {
    for (int i = 0; i < 4; ++i)
    {
      bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return *this;
  }
  C3bBytes& u16(std::uint16_t value)
  {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
    return *this;
  }
  C3bBytes& f32(float value)
  {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return u32(bits);
  }
  C3bBytes& floats(std::initializer_list<float> values)
  {
    for (float value : values)
    {
      f32(value);
    }
    return *this;
  }
  C3bBytes& text(const std::string& value)
  {
    u32(static_cast<std::uint32_t>(value.size()));
    bytes += value;
    return *this;
  }
  C3bBytes& matrix(const engine::Matrix4F& value)
  {
    for (float element : value.m)
    {
      f32(element);
    }
    return *this;
  }
  C3bBytes& raw(const std::string& value)
  {
    bytes += value;
    return *this;
  }

  std::string bytes;
};

struct C3bSection
{
  std::string id;
  std::uint32_t type;
  std::string content;
};

// Header, section table, then the sections in order at the offsets the table gives.
inline std::string c3bFile(std::uint8_t major, std::uint8_t minor, const std::vector<C3bSection>& sections)
{
  std::size_t tableSize = 10;
  for (const C3bSection& section : sections)
  {
    tableSize += 12 + section.id.size();
  }
  C3bBytes file;
  file.raw(std::string("C3B\0", 4)).u8(major).u8(minor).u32(static_cast<std::uint32_t>(sections.size()));
  std::size_t offset = tableSize;
  for (const C3bSection& section : sections)
  {
    file.text(section.id).u32(section.type).u32(static_cast<std::uint32_t>(offset));
    offset += section.content.size();
  }
  for (const C3bSection& section : sections)
  {
    file.raw(section.content);
  }
  return file.bytes;
}

inline engine::Matrix4F c3bTranslation(float x, float y, float z)
{
  engine::Matrix4F matrix;
  engine::Matrix4F::buildTranslation(x, y, z, matrix);
  return matrix;
}

// One mesh of position (3 floats) and normal (3 floats), three vertices, one part "body" with the
// given box bytes appended unless the version computes boxes.
inline std::string c3bMeshSection(bool withBoxes)
{
  C3bBytes s;
  s.u32(1);
  s.u32(2).u32(3).text("GL_FLOAT").text("VERTEX_ATTRIB_POSITION");
  s.u32(3).text("GL_FLOAT").text("VERTEX_ATTRIB_NORMAL");
  s.u32(18).floats({0, 0, 0, 0, 0, 1, 4, 0, 0, 0, 0, 1, 0, 5, -2, 0, 0, 1});
  s.u32(1).text("body").u32(3).u16(0).u16(1).u16(2);
  if (withBoxes)
  {
    s.floats({-1, -1, -1, 1, 1, 1});
  }
  return s.bytes;
}

inline std::string c3bMaterialSection()
{
  C3bBytes s;
  s.u32(1).text("skin_mat");
  for (int i = 0; i < 14; ++i)
  {
    s.f32(0.5f);
  }
  s.u32(1).text("tex0").text("skin.png").floats({0, 0, 1, 1}).text("DIFFUSE").text("CLAMP").text("REPEAT");
  return s.bytes;
}

// A drawn node "body" (flag 0) with one skinned part, and a skeleton "root" with child "arm".
inline std::string c3bNodeSection(const engine::Matrix4F& bodyTransform)
{
  C3bBytes s;
  s.u32(2);
  s.text("body").u8(0).matrix(bodyTransform).u32(1);
  s.text("body")
      .text("skin_mat")
      .u32(2)
      .text("root")
      .matrix(c3bTranslation(0, -1, 0))
      .text("arm")
      .matrix(c3bTranslation(0, -2, 0));
  s.u32(1).u32(2).u32(7).u32(9); // one texture-mapping group of two values
  s.u32(0);
  s.text("root").u8(1).matrix(c3bTranslation(0, 1, 0)).u32(0).u32(1);
  s.text("arm").u8(0).matrix(c3bTranslation(0, 1, 0)).u32(0).u32(0);
  return s.bytes;
}

// One animation: bone "arm" with two keys (translation at 0 and 1), keyed by flags unless the version
// stores every value.
inline std::string c3bAnimationBody(const std::string& id, bool withFlags)
{
  C3bBytes s;
  s.text(id).f32(2.0f).u32(1).text("arm").u32(2);
  for (float t : {0.0f, 1.0f})
  {
    s.f32(t);
    if (withFlags)
    {
      s.u8(0x4).floats({10 * t, 0, 0});
    }
    else
    {
      s.floats({0, 0, 0, 1}).floats({1, 1, 1}).floats({10 * t, 0, 0});
    }
  }
  return s.bytes;
}

inline std::string c3bSkinSection()
{
  C3bBytes s;
  s.text("skin").matrix(engine::Matrix4F()).u32(2);
  s.text("root").matrix(c3bTranslation(0, -1, 0)).text("arm").matrix(c3bTranslation(0, -2, 0));
  s.text("root").matrix(c3bTranslation(0, 1, 0));
  s.u32(2);
  s.text("arm").text("root").matrix(c3bTranslation(0, 1, 0));
  s.text("hand").text("arm").matrix(c3bTranslation(0, 0.5f, 0));
  return s.bytes;
}

// A complete small skinned model in the layouts of the given version (0.1 to 0.7).
inline std::string c3bSkinnedModel(std::uint8_t minor)
{
  std::vector<C3bSection> sections;
  if (minor <= 2)
  {
    C3bBytes mesh;
    mesh.u32(2).u32(0).u32(3).u32(3).u32(3);
    mesh.u32(18).floats({0, 0, 0, 0, 0, 1, 4, 0, 0, 0, 0, 1, 0, 5, -2, 0, 0, 1});
    mesh.u32(3).u16(0).u16(1).u16(2);
    sections.push_back({"mesh", 34, mesh.bytes});
    C3bBytes material;
    if (minor == 1)
    {
      material.text("skin.png");
    }
    else
    {
      material.u32(2).text("skin.png").text("detail.png");
    }
    sections.push_back({"mat", 16, material.bytes});
    sections.push_back({"skin", 36, c3bSkinSection()});
  }
  else
  {
    sections.push_back({"mesh", 34, c3bMeshSection(minor >= 6)});
    sections.push_back({"mat", 16, c3bMaterialSection()});
    sections.push_back({"nodes", 2, c3bNodeSection(c3bTranslation(3, 0, 0))});
  }
  if (minor == 3 || minor == 4)
  {
    C3bBytes animations;
    animations.u32(2).raw(c3bAnimationBody("idle", minor == 4)).raw(c3bAnimationBody("wave", minor == 4));
    sections.push_back({"animations", 3, animations.bytes});
  }
  else
  {
    sections.push_back({"waveanimation", 3, c3bAnimationBody("wave", minor >= 4)});
  }
  return c3bFile(0, minor, sections);
}

} // namespace modeltest
