// A saved state as a game on one machine and a network game both write it, for comparing the two.
#pragma once

#include "tests/game/utils/JsonTestSupport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace battletest
{

// The state without what tells who plays the sides (the computer's sides of a game on one machine;
// the users and the instance of a network game) and the rule die a network game hands on; the rest
// kept in its order.
inline std::string comparableState(const std::string& text)
{
  rapidjson::Document state = z2d::utils::testing::parseJson(text);
  if (state.HasParseError() || !state.IsObject())
  {
    return "unreadable state";
  }
  for (const char* key : {"aiSides", "netSides", "netInstanceID"})
  {
    state.EraseMember(key);
  }
  if (state.HasMember("replay") && state["replay"].IsObject())
  {
    state["replay"].EraseMember("ds");
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  state.Accept(writer);
  return buffer.GetString();
}

} // namespace battletest
