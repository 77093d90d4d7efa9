// The shared half of the translators of technique parts ("emitter", "affector" ...): the object's
// type word picks a kind translator and the part registry's kind, the part is named after the
// object's first value and becomes the object's context, and the object's children go first to
// the properties and quantities every part of that family shares, then to the kind.
#pragma once

#include "engine/particles/script/PSScriptContext.h"
#include "engine/particles/script/PSScriptTranslator.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class PSPartTranslator : public PSScriptTranslator
{
public:
  ~PSPartTranslator() override;

  // The kind translator of a type word (exact text), or null.
  PSScriptTranslator* findKindTranslator(const std::string& type) const;

protected:
  void addKind(std::string word, std::unique_ptr<PSScriptTranslator> translator);

  // Gives a made part its kind word and the name of the object's first value, and makes it the
  // object's context so the kind translators and child objects find it.
  template <typename Part>
  static void bindPart(PSObjectAbstractNode* object, Part* made, const std::string& type)
  {
    made->factoryKey = type;
    if (!object->values.empty())
    {
      std::string instanceName;
      if (readStringValue(object->values.front().get(), instanceName))
        made->name = instanceName;
    }
    object->context = made;
  }

  // Makes the part of the object's type word (through make), joins it to the parent's context when
  // that is an Owner (through attach), names and binds it, and translates the object's children.
  // Nothing for an object of an unknown kind or one the maker refuses; last keeps the part made.
  template <typename Owner, typename Part, typename Make, typename Attach>
  void translatePart(PSScriptCompiler* compiler, PSAbstractNode* node, Part*& last, Make make, Attach attach)
  {
    PSObjectAbstractNode* object = asObjectNode(node);
    if (object == nullptr)
      return;
    const std::string type = object->name;
    PSScriptTranslator* kind = findKindTranslator(type);
    if (kind == nullptr)
      return;
    Part* made = make(type);
    last = made;
    if (made == nullptr)
      return;
    if (object->parent != nullptr)
      if (Owner* owner = psContextAs<Owner>(object->parent->context))
        attach(*owner, made);
    bindPart(object, made, type);
    translatePartChildren(compiler, object, kind);
  }

  // Child objects: the family's own quantities, then the kind, then the translator the manager
  // picks; properties: the family's shared ones, then the kind; anything else is noted.
  void translatePartChildren(PSScriptCompiler* compiler, PSObjectAbstractNode* object,
                             PSScriptTranslator* kind);

  // True when the property is one every part of the family shares (read or not).
  virtual bool translateCommonProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property) = 0;
  // True when the child object is a quantity every part of the family shares (read or not).
  virtual bool translateCommonObject(PSScriptCompiler* compiler, PSObjectAbstractNode* object);

private:
  std::vector<std::pair<std::string, std::unique_ptr<PSScriptTranslator>>> kinds;
};

} // namespace engine
