// Saved games edited by hand, as a player or an earlier program may leave them: the ridge saved at the
// start of play on a root, and that text with one entity's entry changed.
#pragma once

#include "game/core/Config.h"
#include "game/core/SavedGames.h"
#include "game/shell/GameRoot.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace core::testing
{

// A saved game's text with the entry of the entity given changed by edit; empty when the text does not
// read as a saved game.
inline std::string withEntityEdited(const std::string& save, uint32_t id,
                                    const std::function<void(rapidjson::Value&, rapidjson::Document&)>& edit)
{
  rapidjson::Document document;
  document.Parse(save.c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("entities") ||
      !document["entities"].IsArray())
  {
    return {};
  }
  rapidjson::Value& entities = document["entities"];
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (entities[i].IsUint() && entities[i].GetUint() == id && entities[i + 1].IsObject())
    {
      edit(entities[i + 1], document);
    }
  }
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  document.Accept(writer);
  return text.GetString();
}

// Sets (or adds) the member key of an object to an array of the numbers given.
inline void setVector(rapidjson::Value& entity, rapidjson::Document& document, const char* key,
                      std::initializer_list<double> values)
{
  rapidjson::Value array(rapidjson::kArrayType);
  for (const double value : values)
  {
    array.PushBack(value, document.GetAllocator());
  }
  if (entity.HasMember(key))
  {
    entity[key] = array;
  }
  else
  {
    entity.AddMember(rapidjson::Value(key, document.GetAllocator()), array, document.GetAllocator());
  }
}

// The ridge saved at the start of play, before any order, as a later hand edit starts from (it is
// kept as "start.json"); empty when it could not be started or saved.
inline std::string ridgeAtStart(Config& config)
{
  GameRoot root(config, withHeldComputerClock());
  if (!root.isBuilt() || !root.game().startScenario(RIDGE))
  {
    return {};
  }
  root.game().runFrames(20);
  if (!root.game().session.writeSave("start.json"))
  {
    return {};
  }
  return testsupport::readFile(savedGamePath("start.json"));
}

} // namespace core::testing
