#pragma once
// Shared set-up of the turn, side, scoring, placement, condition and command component tests: one
// component read through the entity factory (as entity objects are read) and written back, a
// round-trip table runner, a scratch bundle holding two sides ("fr", "br") with a mod whose physics
// ground scale is 2, and the log of what was written meanwhile.

#include "tests/game/state/EntityReadingSupport.h"
#include "tests/game/staticmodel/ModTestSupport.h"

#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSlots.h"
#include "game/state/EntityFactory.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/DataSource.h"
#include "game/utils/NestedJsonReader.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace roundtripd
{

struct Reading
{
  bool ok = false;
  std::unique_ptr<components::Component> component;
  // The reader's message: the factory's name, ": " and the text it reported.
  std::string error;
};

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
  Reading read(const std::string& value)
  {
    components::ComponentSlots draft;
    entities_.setDraftEntity(&draft);
    const std::string text =
        std::string("{\"") + components::factoryCodeOf(factory_.type()) + "\": " + value + "}";
    z2d::utils::NestedJsonReader reader;
    Reading result;
    result.ok = reader.read(z2d::utils::DataSource(text.c_str(), "entity"), &entities_);
    entities_.setDraftEntity(nullptr);
    result.error = reader.error();
    result.component = std::move(draft[factory_.type()]);
    return result;
  }

  std::string write(const components::Component& component)
  {
    rapidjson::StringBuffer buffer;
    components::JsonWriter writer(buffer);
    entities_.writeComponent(component, writer);
    return buffer.GetString();
  }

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

// Runs the rows in order through one factory, so that a refused row also shows that the next read
// starts afresh. An accepted input must write its output, and reading that output back must write
// the same text again and, for types that compare, give a component equal to the first.
inline void checkCases(ComponentIO& io, const std::vector<Case>& cases, bool comparable = true)
{
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.input);
    Reading first = io.read(row.input);
    if (row.output == nullptr)
    {
      EXPECT_FALSE(first.ok);
      EXPECT_EQ(first.error, row.error);
      EXPECT_EQ(first.component, nullptr);
      continue;
    }
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_NE(first.component, nullptr);
    const std::string written = io.write(*first.component);
    EXPECT_EQ(written, row.output);
    Reading again = io.read(written);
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
  Reading result = io.read(value);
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

} // namespace roundtripd
