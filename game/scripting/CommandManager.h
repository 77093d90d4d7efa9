// The registry of named commands: parts of the game offer operations by name with typed parameters,
// and command texts (triggers, window scripts, key bindings, timers, the console) run them. The
// earliest remaining registration under a name is the one that runs.
#pragma once

#include "game/scripting/Command.h"
#include "game/scripting/EvalContext.h"
#include "game/scripting/ParserContext.h"
#include "game/scripting/QueryManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace scripting
{

using CommandHandler = std::function<void()>;
using CommandHandlerU = std::function<void(uint32_t)>;
using CommandHandlerF = std::function<void(float)>;
using CommandHandlerS = std::function<void(const std::string&)>;
using CommandHandlerUU = std::function<void(uint32_t, uint32_t)>;
using CommandHandlerUI = std::function<void(uint32_t, int32_t)>;
using CommandHandlerUF = std::function<void(uint32_t, float)>;
using CommandHandlerUS = std::function<void(uint32_t, const std::string&)>;
using CommandHandlerSF = std::function<void(const std::string&, float)>;
using CommandHandlerSS = std::function<void(const std::string&, const std::string&)>;
using CommandHandlerUFF = std::function<void(uint32_t, float, float)>;
using CommandHandlerISU = std::function<void(int32_t, const std::string&, uint32_t)>;
using CommandHandlerSSS = std::function<void(const std::string&, const std::string&, const std::string&)>;
using CommandHandlerISUS = std::function<void(int32_t, const std::string&, uint32_t, const std::string&)>;

class CommandManager
{
public:
  // Command texts are parsed against the query registry, which must outlive the manager.
  explicit CommandManager(const QueryManager& queries);
  ~CommandManager();

  CommandManager(const CommandManager&) = delete;
  CommandManager& operator=(const CommandManager&) = delete;

  // Registration, one operation per handler shape: appends the handler under the name. Every
  // registration is accepted; only the earliest one left under a name runs.
  void registerCommand(const std::string& name, CommandHandler handler, const std::string& help,
                       const void* owner);
  void registerCommandU(const std::string& name, CommandHandlerU handler, const std::string& help,
                        const void* owner);
  void registerCommandF(const std::string& name, CommandHandlerF handler, const std::string& help,
                        const void* owner);
  void registerCommandS(const std::string& name, CommandHandlerS handler, const std::string& help,
                        const void* owner);
  void registerCommandUU(const std::string& name, CommandHandlerUU handler, const std::string& help,
                         const void* owner);
  void registerCommandUI(const std::string& name, CommandHandlerUI handler, const std::string& help,
                         const void* owner);
  void registerCommandUF(const std::string& name, CommandHandlerUF handler, const std::string& help,
                         const void* owner);
  void registerCommandUS(const std::string& name, CommandHandlerUS handler, const std::string& help,
                         const void* owner);
  void registerCommandSF(const std::string& name, CommandHandlerSF handler, const std::string& help,
                         const void* owner);
  void registerCommandSS(const std::string& name, CommandHandlerSS handler, const std::string& help,
                         const void* owner);
  void registerCommandUFF(const std::string& name, CommandHandlerUFF handler, const std::string& help,
                          const void* owner);
  void registerCommandISU(const std::string& name, CommandHandlerISU handler, const std::string& help,
                          const void* owner);
  void registerCommandSSS(const std::string& name, CommandHandlerSSS handler, const std::string& help,
                          const void* owner);
  void registerCommandISUS(const std::string& name, CommandHandlerISUS handler, const std::string& help,
                           const void* owner);

  // Removes every registration of owner under every name; names stay known even when left empty.
  void removeOwner(const void* owner);
  // Forgets the name and all its registrations; false when the name was not registered.
  bool removeCommand(const std::string& name);

  // Runs one command: evaluates its parameters in the context and calls the earliest handler.
  void execute(const Command& command, const EvalContext& context);
  void runCommands(const CommandList& commands, const EvalContext& context);
  // As runCommands, but only while user commands are accepted.
  void runUserCommands(const CommandList& commands, const EvalContext& context);
  // Parses the text and, when every statement parsed, runs its commands with an empty context.
  // Returns false on a parse error, which goes to error when given and is logged otherwise.
  bool runText(const std::string& text, std::string* error = nullptr);

  // Every known name that starts with prefix (byte-wise), in registry order.
  std::vector<std::string> completions(const std::string& prefix) const;

  // Opens or closes the gate of runUserCommands.
  void setAcceptUserCommands(bool accept);

private:
  using Handler = std::variant<std::monostate, CommandHandler, CommandHandlerU, CommandHandlerF,
                               CommandHandlerS, CommandHandlerUU, CommandHandlerUI, CommandHandlerUF,
                               CommandHandlerUS, CommandHandlerSF, CommandHandlerSS, CommandHandlerUFF,
                               CommandHandlerISU, CommandHandlerSSS, CommandHandlerISUS>;

  struct Registration
  {
    uint32_t signature = 0;
    Handler handler;
    std::string help;
    const void* owner = nullptr;
  };

  template <class... Args>
  void add(const std::string& name, std::function<void(Args...)> handler, const std::string& help,
           const void* owner);

  const QueryManager& queries;
  // Shared so that a handler that removes its own registration keeps running safely.
  std::map<std::string, std::vector<std::shared_ptr<Registration>>> registry;
  bool acceptUserCommands = true;
};

} // namespace scripting
