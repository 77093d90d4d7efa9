#include "game/scripting/Command.h"

#include <utility>

namespace scripting
{

Command::Command(std::string name) : commandName(std::move(name))
{
}

Command::Command(std::string name, std::vector<std::unique_ptr<Expr>> parameters)
    : commandName(std::move(name)), parameters(std::move(parameters))
{
}

const Expr* Command::parameter(std::size_t index) const
{
  return index < parameters.size() ? parameters[index].get() : nullptr;
}

} // namespace scripting
