// Reads one component through the entity factory, as entity objects are read, and writes it back;
// with a table runner for the components of the defence, weapon, terrain-object and morph groups.
#pragma once

#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSlots.h"
#include "game/state/EntityFactory.h"
#include "game/utils/DataSource.h"
#include "game/utils/NestedJsonReader.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace componentteste
{

struct ReadResult
{
  bool ok = false;
  std::unique_ptr<components::Component> component;
  // The reader's message: the factory's name, a colon and the text it reported; empty when the
  // factory stopped the read without one.
  std::string error;
};

class ComponentIO
{
public:
  explicit ComponentIO(components::ComponentFactory& factory) : factory_(factory)
  {
    entities_.addFactory(factory);
  }

  // Reads {"<code>": value} into a fresh draft and takes the component of the factory's type.
  ReadResult read(const std::string& value)
  {
    components::ComponentSlots draft;
    entities_.setDraftEntity(&draft);
    const std::string text =
        std::string("{\"") + components::factoryCodeOf(factory_.type()) + "\": " + value + "}";
    z2d::utils::NestedJsonReader reader;
    ReadResult result;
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
    factory_.write(component, writer);
    return buffer.GetString();
  }

private:
  components::ComponentFactory& factory_;
  state::EntityFactory entities_;
};

// One row of a table: an accepted input with its written form, or a refused input with the reader's
// exact message (output null).
struct Case
{
  const char* input;
  const char* output;
  const char* error = "";
};

// Runs the rows in order with one factory, so a refused row also shows that the next read starts
// fresh. An accepted input must write its output, and reading that output back must give a
// component that writes the same text and, for comparable types, equals the first.
inline void checkCases(ComponentIO& io, const std::vector<Case>& cases, bool comparable = true)
{
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.input);
    ReadResult first = io.read(row.input);
    if (row.output == nullptr)
    {
      EXPECT_FALSE(first.ok);
      EXPECT_EQ(first.error, row.error);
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

// The component read from the value, cast to its class; fails the test when the read fails.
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

// Equality takes part for every field: a default component equals its clone, and changing any one
// field (one edit per entry) makes it unequal in both directions.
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

} // namespace componentteste
