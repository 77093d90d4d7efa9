// One row of a kind translator's table: read the property's value in its form and hand it to the
// part's setter; false (and nothing stored) when the check or the read fails.
#pragma once

#include "engine/particles/script/PSPropertyReader.h"

#include <cstdint>
#include <string>

namespace engine::psscriptrows
{

template <typename T, typename Setter> bool floatRow(const PSPropertyReader& read, T* part, Setter setter)
{
  float value = 0.0f;
  if (!read.number(value))
    return false;
  (part->*setter)(value);
  return true;
}

template <typename T, typename Setter> bool flagRow(const PSPropertyReader& read, T* part, Setter setter)
{
  bool value = false;
  if (!read.flag(value))
    return false;
  (part->*setter)(value);
  return true;
}

template <typename T, typename Setter> bool vectorRow(const PSPropertyReader& read, T* part, Setter setter)
{
  Vector3F value;
  if (!read.vector3(value))
    return false;
  (part->*setter)(value);
  return true;
}

template <typename T, typename Setter> bool countRow(const PSPropertyReader& read, T* part, Setter setter)
{
  std::uint32_t value = 0;
  if (!read.count(value))
    return false;
  (part->*setter)(value);
  return true;
}

template <typename T, typename Setter> bool textRow(const PSPropertyReader& read, T* part, Setter setter)
{
  std::string value;
  if (!read.text(value))
    return false;
  (part->*setter)(value);
  return true;
}

// An enumeration: the word's position in the list is stored; an unlisted word stores nothing.
template <typename T, typename Setter>
bool wordRow(const PSPropertyReader& read, T* part, Setter setter, std::initializer_list<const char*> words)
{
  const int position = read.word(words);
  if (position < 0)
    return false;
  (part->*setter)(static_cast<std::int32_t>(position));
  return true;
}

} // namespace engine::psscriptrows
