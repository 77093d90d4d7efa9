// The shared half of the translators of technique parts ("emitter", "affector" ...): the object's
// type word picks a kind translator and the part registry's kind, the part is named after the
// object's first value and becomes the object's context, and the object's children go first to
// the properties and quantities every part of that family shares, then to the kind.
#pragma once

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
