#pragma once
// The ridge's saved game with the links between its units damaged as a hand edit may leave them, for
// the checks of the state reader's refusal and of the program's: each damage, the words the log says
// after "Saved game: ", and the edit that makes it from a sound save's text.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::damagedlinks
{

// The ridge's units whose links the damages change.
constexpr uint32_t BRITISH_LINE = 20;
constexpr uint32_t FRENCH_GENERAL = 13;
constexpr uint32_t BRITISH_BATTERY = 22;
constexpr uint32_t BRITISH_GENERAL = 23;
// A second British general, copied from the first into the save.
constexpr uint32_t SECOND_GENERAL = 24;
constexpr uint32_t NOBODY = 0xFFFFFFFF;

// The entry of the entity in a saved game's or scenario's entity list; null when it has none.
inline rapidjson::Value* entryOf(rapidjson::Document& document, uint32_t id)
{
  rapidjson::Value& entities = document["entities"];
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (entities[i].IsUint() && entities[i].GetUint() == id && entities[i + 1].IsObject())
    {
      return &entities[i + 1];
    }
  }
  return nullptr;
}

inline void setMember(rapidjson::Value& entity, rapidjson::Document& document, const char* key,
                      rapidjson::Value value)
{
  entity.RemoveMember(key);
  entity.AddMember(rapidjson::Value(key, document.GetAllocator()), value, document.GetAllocator());
}

inline void setParent(rapidjson::Document& document, uint32_t id, uint32_t parent)
{
  setMember(*entryOf(document, id), document, "parl", rapidjson::Value(parent));
}

inline void setPosition(rapidjson::Document& document, uint32_t id, double x, double y)
{
  rapidjson::Value position(rapidjson::kArrayType);
  for (const double value : {x, y, 0.0})
  {
    position.PushBack(value, document.GetAllocator());
  }
  setMember(*entryOf(document, id), document, "pos", std::move(position));
}

// Sets the unit's links to the non-permanent slots holding the children given, and its leader.
inline void setLinks(rapidjson::Document& document, uint32_t id, std::vector<uint32_t> children,
                     uint32_t leader)
{
  auto& allocator = document.GetAllocator();
  rapidjson::Value links(rapidjson::kObjectType);
  rapidjson::Value slots(rapidjson::kArrayType);
  for (const uint32_t child : children)
  {
    rapidjson::Value slot(rapidjson::kObjectType);
    if (child != NOBODY)
    {
      slot.AddMember("e", child, allocator);
    }
    slot.AddMember("p", false, allocator);
    slots.PushBack(slot, allocator);
  }
  links.AddMember("l", slots, allocator);
  if (leader != NOBODY)
  {
    links.AddMember("leader", leader, allocator);
  }
  setMember(*entryOf(document, id), document, "chil", std::move(links));
}

// The British general out of his battalion, as an Unjoin leaves them.
inline void unjoinBritishGeneral(rapidjson::Document& document)
{
  setLinks(document, BRITISH_LINE, {NOBODY}, NOBODY);
  setParent(document, BRITISH_GENERAL, NOBODY);
}

inline std::string edited(const std::string& text, void (*edit)(rapidjson::Document&))
{
  rapidjson::Document document;
  document.Parse(text.c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("entities") ||
      !document["entities"].IsArray() || entryOf(document, FRENCH_GENERAL) == nullptr ||
      entryOf(document, BRITISH_LINE) == nullptr || entryOf(document, BRITISH_BATTERY) == nullptr ||
      entryOf(document, BRITISH_GENERAL) == nullptr)
  {
    return {};
  }
  edit(document);
  rapidjson::StringBuffer written;
  rapidjson::Writer<rapidjson::StringBuffer> writer(written);
  document.Accept(writer);
  return written.GetString();
}

struct Damage
{
  const char* name;
  void (*edit)(rapidjson::Document&);
  // The log's words after "Saved game: ".
  const char* why;
};

inline const Damage kDamages[] = {
    {"a general whose parent does not exist",
     [](rapidjson::Document& d) { setParent(d, BRITISH_GENERAL, 99); },
     "unit 23 names entity 99 as its parent, which does not exist"},
    {"a general whose missing parent stands him off the map",
     [](rapidjson::Document& d)
     {
       setParent(d, BRITISH_GENERAL, 99);
       setPosition(d, BRITISH_GENERAL, -20.0, 3.0);
     },
     "unit 23 names entity 99 as its parent, which does not exist"},
    {"a general who is his own parent",
     [](rapidjson::Document& d) { setParent(d, BRITISH_GENERAL, BRITISH_GENERAL); },
     "unit 23 names itself as its parent"},
    {"a general in a cycle with his battalion",
     [](rapidjson::Document& d) { setParent(d, BRITISH_LINE, BRITISH_GENERAL); },
     "unit 20 names entity 23 as its parent, which unit 20 itself carries"},
    {"a French general joined to a British battalion",
     [](rapidjson::Document& d)
     {
       unjoinBritishGeneral(d);
       setLinks(d, BRITISH_LINE, {FRENCH_GENERAL}, FRENCH_GENERAL);
       setParent(d, FRENCH_GENERAL, BRITISH_LINE);
     },
     "unit 13 of side 0 is held by entity 20 of side 1"},
    {"a general joined to a battery",
     [](rapidjson::Document& d)
     {
       unjoinBritishGeneral(d);
       rapidjson::Value& battery = *entryOf(d, BRITISH_BATTERY);
       if (!battery.HasMember("chil") || !battery["chil"].IsObject() || !battery["chil"].HasMember("l") ||
           !battery["chil"]["l"].IsArray())
       {
         return; // no guns linked: the check fails on the unchanged text
       }
       rapidjson::Value slot(rapidjson::kObjectType);
       slot.AddMember("e", BRITISH_GENERAL, d.GetAllocator());
       slot.AddMember("p", false, d.GetAllocator());
       battery["chil"]["l"].PushBack(slot, d.GetAllocator());
       battery["chil"].AddMember("leader", BRITISH_GENERAL, d.GetAllocator());
       setParent(d, BRITISH_GENERAL, BRITISH_BATTERY);
     },
     "leader 23 is held by entity 22, which has no place for a leader"},
    {"two generals in one battalion's links",
     [](rapidjson::Document& d)
     {
       rapidjson::Value copy(*entryOf(d, BRITISH_GENERAL), d.GetAllocator());
       // His escort comes from his blueprint, as a new general's does.
       copy.RemoveMember("chil");
       d["entities"].PushBack(SECOND_GENERAL, d.GetAllocator());
       d["entities"].PushBack(copy, d.GetAllocator());
       setLinks(d, BRITISH_LINE, {BRITISH_GENERAL, SECOND_GENERAL}, BRITISH_GENERAL);
     },
     "leader 24 is held by entity 20, whose leader is unit 23"},
    {"a battalion whose general does not name it back",
     [](rapidjson::Document& d) { setParent(d, BRITISH_GENERAL, NOBODY); },
     "entity 20 holds unit 23, which does not name it as its parent"},
};

} // namespace testsupport::damagedlinks
