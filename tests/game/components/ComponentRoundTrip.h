#pragma once
// Shared set-up of the component reading tests: components read through the entity factory and the
// streaming reader (as entity objects are read) and written back, a round-trip table runner for one
// factory, equality checks, and a scratch bundle holding two sides ("fr", "br") with a mod whose
// physics ground scale is 2.

#include "tests/game/staticmodel/ModTestSupport.h"
#include "tests/support/LogLines.h"

#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSlots.h"
#include "game/core/log/Logger.h"
#include "game/state/EntityFactory.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/DataSource.h"
#include "game/utils/NestedJsonReader.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace componentroundtrip
{

struct ReadResult
{
  bool ok = false;
  std::unique_ptr<components::Component> component;
  // The reader's message: the factory's name, ": " and the text it reported; empty when the read
  // failed without a message or did not fail.
  std::string error;
};

// Reads {"<code>": value} as one entity object into the draft; returns whether the read succeeded,
// with the reader's message in `error`. `source` names the text in the reader's messages.
inline bool readEntityObject(state::EntityFactory& entities, const std::string& code,
                             const std::string& value, const char* source, components::ComponentSlots& draft,
                             std::string& error)
{
  const std::string text = "{\"" + code + "\": " + value + "}";
  entities.setDraftEntity(&draft);
  z2d::utils::NestedJsonReader reader;
  const bool ok = reader.read(z2d::utils::DataSource(text.c_str(), source), &entities);
  entities.setDraftEntity(nullptr);
  error = reader.error();
  return ok;
}

// The component's JSON value as the factory of its type writes it.
inline std::string writeComponent(state::EntityFactory& entities, const components::Component& component)
{
  rapidjson::StringBuffer buffer;
  components::JsonWriter writer(buffer);
  entities.writeComponent(component, writer);
  return buffer.GetString();
}

// One factory registered with an entity factory of its own.
class ComponentIO
{
public:
  explicit ComponentIO(components::ComponentFactory& factory) : factory_(factory)
  {
    // Failed reads log their reason.
    logger_initConsoleLogger(stderr);
    entities_.addFactory(factory);
  }

  // Reads {"<code>": value} into a fresh draft and takes the component of the factory's type.
  ReadResult read(const std::string& value)
  {
    components::ComponentSlots draft;
    ReadResult result;
    result.ok = readEntityObject(entities_, components::factoryCodeOf(factory_.type()), value, "entity",
                                 draft, result.error);
    result.component = std::move(draft[factory_.type()]);
    return result;
  }

  std::string write(const components::Component& component) { return writeComponent(entities_, component); }

private:
  components::ComponentFactory& factory_;
  state::EntityFactory entities_;
};

// A table row: an accepted input with its written form, or a refused input (output null) with the
// reader's exact message.
struct Case
{
  const char* input;
  const char* output;
  const char* error = "";
};

// Whether a refused row must leave the draft's slot empty. A factory that checks the whole object
// only when it ends has built its component by then, and the slot keeps it.
enum class Refusal
{
  LeavesNoComponent,
  MayLeaveComponent,
};

// Runs the rows in order through one factory, so that a refused row also shows that the next read
// starts afresh. An accepted input must write its output, and reading that output back must write
// the same text again and, for types that compare, give a component equal to the first.
inline void checkCases(ComponentIO& io, const std::vector<Case>& cases, bool comparable = true,
                       Refusal refusal = Refusal::LeavesNoComponent)
{
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.input);
    ReadResult first = io.read(row.input);
    if (row.output == nullptr)
    {
      EXPECT_FALSE(first.ok);
      EXPECT_EQ(first.error, row.error);
      if (refusal == Refusal::LeavesNoComponent)
      {
        EXPECT_EQ(first.component, nullptr);
      }
      continue;
    }
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_NE(first.component, nullptr);
    const std::string written = io.write(*first.component);
    EXPECT_EQ(written, row.output);
    ReadResult again = io.read(written);
    ASSERT_TRUE(again.ok) << again.error;
    ASSERT_NE(again.component, nullptr);
    EXPECT_EQ(io.write(*again.component), written);
    if (comparable)
    {
      EXPECT_TRUE(again.component->equals(*first.component)) << "reloaded from " << written;
    }
  }
}

// The component read from the value, as its class; the test fails when the read fails.
template <typename T> std::unique_ptr<T> readAs(ComponentIO& io, const std::string& value)
{
  ReadResult result = io.read(value);
  EXPECT_TRUE(result.ok) << result.error;
  if (!result.ok || result.component == nullptr)
  {
    return nullptr;
  }
  return std::unique_ptr<T>(static_cast<T*>(result.component.release()));
}

// A default component equals its clone, and each edit (one field each) makes it unequal both ways.
template <typename T> void expectEveryFieldCompared(const std::vector<std::function<void(T&)>>& edits)
{
  const T base;
  EXPECT_TRUE(base.clone()->equals(base));
  for (std::size_t i = 0; i < edits.size(); ++i)
  {
    SCOPED_TRACE("edit " + std::to_string(i));
    T changed = base;
    edits[i](changed);
    EXPECT_FALSE(changed.equals(base));
    EXPECT_FALSE(base.equals(changed));
  }
}

// A bundle with the side files and a built mod; the side list is read after the files exist.
class SidesAndMod
{
public:
  SidesAndMod()
  {
    bundle.write("data/sides/fr.json", R"({"code": "fr", "displayName": "France"})");
    bundle.write("data/sides/br.json", R"({"code": "br", "displayName": "Britain"})");
    sides = std::make_unique<staticmodel::SideSpecList>();
    mod = bundle.buildMinimalWith(R"({"set": {"physicsgroundscale": 2}})");
    EXPECT_TRUE(mod->isBuilt());
  }

  staticmodel::testing::ModBundle bundle;
  std::unique_ptr<staticmodel::SideSpecList> sides;
  std::unique_ptr<staticmodel::Mod> mod;
};

// True when the text is one whole JSON value: a writer that stops half-way fails this.
inline bool isWholeJson(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  return !document.HasParseError();
}

// True when both texts parse to the same JSON value, members in any order.
inline bool sameJson(const std::string& a, const std::string& b)
{
  rapidjson::Document left;
  rapidjson::Document right;
  left.Parse(a.c_str());
  right.Parse(b.c_str());
  return !left.HasParseError() && !right.HasParseError() && left == right;
}

} // namespace componentroundtrip
