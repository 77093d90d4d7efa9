// The view of one raised event (and of the running trigger's variables) in which script
// expressions and command arguments are evaluated; variables hide event parameters of the same name.
#pragma once

#include "game/scripting/EventData.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace scripting
{

// A trigger's variables: name to value text.
using VariableScope = std::unordered_map<std::string, std::string>;

struct EvalContext
{
  const EventData* event = nullptr;
  const EventDescriptor* descriptor = nullptr;
  const VariableScope* variables = nullptr;

  // The variable of that name, else the event argument of that name as text (unsigned and int in
  // decimal, float with six decimals, string as is); nothing when neither exists.
  std::optional<std::string> lookupString(const std::string& name) const;

  // The looked-up text read as a double from its start; 0 when nothing has the name or no number
  // begins the text.
  double lookupNumber(const std::string& name) const;

  // True when the looked-up text reads as a float within 1e-5 of 1.
  bool lookupBool(const std::string& name) const;
};

} // namespace scripting
