// The registry of the named query functions that script expressions call to ask the game state
// questions: each name maps to a parameter code (one letter per parameter: "u" unsigned, "s" text)
// and a callable returning a number (a double, so that entity ids come through exact).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

namespace scripting
{

using QueryCallable = std::function<double()>;
using QueryCallableF = std::function<double(float)>;
using QueryCallableU = std::function<double(uint32_t)>;
using QueryCallableS = std::function<double(const std::string&)>;
using QueryCallableSU = std::function<double(const std::string&, uint32_t)>;
using QueryCallableUS = std::function<double(uint32_t, const std::string&)>;
using QueryCallableSS = std::function<double(const std::string&, const std::string&)>;
using QueryCallableUU = std::function<double(uint32_t, uint32_t)>;

// One registry entry: the parameter code and the callable of that shape.
struct QueryFunction
{
  using Callable = std::variant<QueryCallable, QueryCallableF, QueryCallableU, QueryCallableS,
                                QueryCallableSU, QueryCallableUS, QueryCallableSS, QueryCallableUU>;

  std::string code;
  Callable callable;
};

class QueryManager
{
public:
  QueryManager() = default;
  QueryManager(const QueryManager&) = delete;
  QueryManager& operator=(const QueryManager&) = delete;

  // One registration per parameter code, chosen by the callable's signature. A name already taken
  // keeps its first entry.
  void addQuery(const std::string& name, QueryCallable callable);
  void addQuery(const std::string& name, QueryCallableU callable);
  void addQuery(const std::string& name, QueryCallableS callable);
  void addQuery(const std::string& name, QueryCallableSU callable);
  void addQuery(const std::string& name, QueryCallableUS callable);
  void addQuery(const std::string& name, QueryCallableSS callable);
  void addQuery(const std::string& name, QueryCallableUU callable);

  // The entry of the name, or null. Entries live as long as the registry.
  const QueryFunction* findQuery(const std::string& name) const;

private:
  void insert(const std::string& name, std::string code, QueryFunction::Callable callable);

  std::unordered_map<std::string, std::unique_ptr<QueryFunction>> registry;
};

} // namespace scripting
