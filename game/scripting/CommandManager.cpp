/*
 * Maps command names to handlers of differing parameter lists and runs parsed commands through
 * them. Each registration stores its handler in a variant together with a signature derived from
 * the same parameter types. execute looks up the name, checks the parameter count, evaluates the
 * expressions into an array of variants as the signature directs, and then unpacks that array into
 * the handler's typed arguments. Command lists and texts both end in execute, which logs a command
 * it cannot run and returns, so the commands after it still run.
 */
#include "game/scripting/CommandManager.h"

#include "game/core/log/Logger.h"
#include "game/scripting/CommandParser.h"
#include "game/scripting/Signature.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace scripting
{

namespace
{

using Argument = std::variant<uint32_t, int32_t, float, std::string>;
using Arguments = std::array<Argument, maxSignatureParams>;

// The nearest integer, halves to the even neighbour.
double roundHalfEven(double value)
{
  // 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, because floor yields -3, which is odd.
  // Not-a-number fails every comparison and comes out as not-a-number, which the callers have to
  // handle.
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5)
    return below + 1.0;
  if (fraction < 0.5)
    return below;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

uint32_t toUnsigned(double value)
{
  const double rounded = roundHalfEven(value);
  if (!(rounded > 0.0)) // negatives and not-a-number
    return 0;
  // Converting a double outside the target range is undefined in C++, so values are clamped before
  // the cast: -1 becomes 0 and 5000000000 becomes 4294967295.
  if (rounded >= 4294967295.0)
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(rounded);
}

int32_t toInt(double value)
{
  const double rounded = roundHalfEven(value);
  // Not-a-number would pass both range checks below and reach the cast, so it is turned into 0
  // first.
  if (std::isnan(rounded))
    return 0;
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

float toFloat(double value)
{
  // Outside the float range the narrowing is not defined by the language; infinity is what the
  // hardware gives anyway.
  if (value > static_cast<double>(FLT_MAX))
    return std::numeric_limits<float>::infinity();
  if (value < -static_cast<double>(FLT_MAX))
    return -std::numeric_limits<float>::infinity();
  // Not-a-number fails both comparisons above and stays not-a-number, unlike in the integer
  // conversions.
  return static_cast<float>(value);
}

template <class... Args, std::size_t... I>
void invokeWith(const std::function<void(Args...)>& handler, const Arguments& arguments,
                std::index_sequence<I...>)
{
  // std::get throws std::bad_variant_access if a slot holds another type than the handler's
  // parameter. Each slot must therefore have been filled according to the signature made from
  // these same Args.
  handler(std::get<std::remove_cvref_t<Args>>(arguments[I])...);
}

template <class... Args> void invoke(const std::function<void(Args...)>& handler, const Arguments& arguments)
{
  // Calling an empty std::function would throw, so a command registered without a callable does
  // nothing.
  if (handler)
    invokeWith(handler, arguments, std::index_sequence_for<Args...>{});
}

} // namespace

CommandManager::CommandManager(const QueryManager& queries) : queries(queries)
{
}

CommandManager::~CommandManager() = default;

template <class... Args>
void CommandManager::add(const std::string& name, std::function<void(Args...)> handler,
                         const std::string& help, const void* owner)
{
  auto registration = std::make_shared<Registration>();
  // Handler and signature come from one parameter pack, which keeps them in step; execute relies
  // on that when it fills the arguments.
  registration->signature = signatureOf<Args...>();
  registration->handler = std::move(handler);
  registration->help = help;
  registration->owner = owner;
  // Registrations of one name queue up and execute uses the front one, so the first stays in force
  // and a later one takes over only when those before it are removed.
  registry[name].push_back(std::move(registration));
}

// This and the methods after it differ only in the handler type, from which add deduces the
// parameter list. A new parameter list needs such a method, an alternative in the handler variant
// and a signature that signatureOf can give.
void CommandManager::registerCommand(const std::string& name, CommandHandler handler, const std::string& help,
                                     const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandU(const std::string& name, CommandHandlerU handler,
                                      const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandF(const std::string& name, CommandHandlerF handler,
                                      const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandS(const std::string& name, CommandHandlerS handler,
                                      const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandUU(const std::string& name, CommandHandlerUU handler,
                                       const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandUI(const std::string& name, CommandHandlerUI handler,
                                       const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandUF(const std::string& name, CommandHandlerUF handler,
                                       const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandUS(const std::string& name, CommandHandlerUS handler,
                                       const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandSF(const std::string& name, CommandHandlerSF handler,
                                       const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandSS(const std::string& name, CommandHandlerSS handler,
                                       const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandUFF(const std::string& name, CommandHandlerUFF handler,
                                        const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandISU(const std::string& name, CommandHandlerISU handler,
                                        const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandSSS(const std::string& name, CommandHandlerSSS handler,
                                        const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::registerCommandISUS(const std::string& name, CommandHandlerISUS handler,
                                         const std::string& help, const void* owner)
{
  add(name, std::move(handler), help, owner);
}

void CommandManager::removeOwner(const void* owner)
{
  for (auto& [name, registrations] : registry)
  {
    // Walking from the back keeps the iterator valid: erase returns the position after the removed
    // element, and the next step moves down from there. A list may end up empty while its name
    // stays in the registry, which is why execute also tests for an empty list.
    for (auto it = registrations.end(); it != registrations.begin();)
    {
      --it;
      if ((*it)->owner == owner)
        it = registrations.erase(it);
    }
  }
}

bool CommandManager::removeCommand(const std::string& name)
{
  // Drops the registrations of every owner under this name, not just the one in force.
  return registry.erase(name) > 0;
}

void CommandManager::execute(const Command& command, const EvalContext& context)
{
  auto found = registry.find(command.name());
  if (found == registry.end() || found->second.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "Unhandled command: %s", command.name().c_str());
    return;
  }
  // Held for the whole call: the handler may remove its own registration.
  const std::shared_ptr<Registration> registration = found->second.front();

  const std::size_t needed = signatureParamCount(registration->signature);
  const std::size_t had = command.parameterCount();
  if (had < needed)
  {
    logger_log(LOG_LEVEL_WARNING, "Command '%s': needed %zu parameters, had %zu", command.name().c_str(),
               needed, had);
    if (!registration->help.empty())
      logger_log(LOG_LEVEL_INFO, "%s", registration->help.c_str());
    return;
  }
  // Checked before anything is evaluated: a registration without a handler has nothing to call,
  // and more parameters than maxSignatureParams would run past the end of the argument array.
  if (std::holds_alternative<std::monostate>(registration->handler) || needed > maxSignatureParams)
  {
    logger_log(LOG_LEVEL_WARNING, "CommandManager: Unrecognised signature %d",
               static_cast<int>(registration->signature));
    return;
  }

  // Texts first, then numbers, each in parameter order; parameters past the needed ones are never
  // evaluated.
  Arguments arguments;
  // The count check above makes each index used here valid. For a handler taking a number and then
  // a text, the text is evaluated first although it stands second.
  for (std::size_t i = 0; i < needed; ++i)
  {
    if (signatureParamType(registration->signature, static_cast<uint32_t>(i)) == ParamType::String)
      arguments[i] = command.parameter(i)->evalString(context);
  }
  for (std::size_t i = 0; i < needed; ++i)
  {
    switch (signatureParamType(registration->signature, static_cast<uint32_t>(i)))
    {
    case ParamType::Unsigned:
      // For a handler taking an unsigned number and a float, the values 2.5 and 1e39 arrive as 2
      // and infinity.
      arguments[i] = toUnsigned(command.parameter(i)->evalNumber(context));
      break;
    case ParamType::Int:
      arguments[i] = toInt(command.parameter(i)->evalNumber(context));
      break;
    case ParamType::Float:
      arguments[i] = toFloat(command.parameter(i)->evalNumber(context));
      break;
    case ParamType::String:
      break;
    }
  }

  std::visit(
      [&](const auto& handler)
      {
        // The empty alternative cannot be called, so it has to be excluded at compile time even
        // though execute has already returned for it.
        if constexpr (!std::is_same_v<std::decay_t<decltype(handler)>, std::monostate>)
          invoke(handler, arguments);
      },
      registration->handler);
}

void CommandManager::runCommands(const CommandList& commands, const EvalContext& context)
{
  // The registry is searched anew for each command, so a handler can add or remove commands that
  // later ones in the list use.
  for (const auto& command : commands)
    execute(*command, context);
}

void CommandManager::runUserCommands(const CommandList& commands, const EvalContext& context)
{
  // The flag refuses the list as a whole and is read once, so a command that changes it midway
  // does not stop the rest. runCommands and runText do not consult it.
  if (!acceptUserCommands)
  {
    logger_log(LOG_LEVEL_WARNING, "CommandManager: User commands are not accepted right now.");
    return;
  }
  runCommands(commands, context);
}

bool CommandManager::runText(const std::string& text, std::string* error)
{
  std::string message;
  CommandList commands = parseCommandList(queries, text, message);
  // Written on success too, so a message left from an earlier call is replaced by an empty one.
  if (error != nullptr)
    *error = message;
  if (!message.empty())
  {
    // A caller that takes no error text would otherwise lose the failure without a trace.
    if (error == nullptr)
      logger_log(LOG_LEVEL_WARNING, "%s", message.c_str());
    return false;
  }
  // Reached only when the whole text parsed, so a mistake in the last command keeps the first from
  // running. The result true speaks for the parsing alone: execute may still have refused a
  // command.
  runCommands(commands, EvalContext{});
  return true;
}

std::vector<std::string> CommandManager::completions(const std::string& prefix) const
{
  std::vector<std::string> names;
  for (const auto& entry : registry)
  {
    // A name shorter than the prefix does not match, and an empty prefix matches every name.
    if (entry.first.compare(0, prefix.size(), prefix) == 0)
      names.push_back(entry.first);
  }
  return names;
}

void CommandManager::setAcceptUserCommands(bool accept)
{
  acceptUserCommands = accept;
}

} // namespace scripting
