/*
 * Makes the content readers available by name, pairing each reader's class name with its
 * instanceForFactory function.
 */
#include "engine/editor/ContentNodeReaders.h"

#include "engine/editor/ArmatureNodeReader.h"
#include "engine/editor/GameMapReader.h"
#include "engine/editor/GameNode3DReader.h"
#include "engine/editor/Node3DReader.h"
#include "engine/editor/ParticleReader.h"
#include "engine/editor/UserCameraReader.h"
#include "engine/foundation/ObjectFactory.h"

namespace editor
{

void registerContentNodeReaders()
{
  using engine::ObjectFactory;
  // The entries are unnamed temporaries: constructing one does the registration, so nothing needs
  // to hold it afterwards. GameMapReader and GameNode3DReader also have static entries under the
  // same names in their own sources, and repeating a name changes nothing.
  ObjectFactory::TypeEntry("ParticleReader", &ParticleReader::instanceForFactory);
  ObjectFactory::TypeEntry("GameMapReader", &GameMapReader::instanceForFactory);
  ObjectFactory::TypeEntry("ArmatureNodeReader", &ArmatureNodeReader::instanceForFactory);
  ObjectFactory::TypeEntry("Node3DReader", &Node3DReader::instanceForFactory);
  ObjectFactory::TypeEntry("Sprite3DReader", &Sprite3DReader::instanceForFactory);
  ObjectFactory::TypeEntry("UserCameraReader", &UserCameraReader::instanceForFactory);
  ObjectFactory::TypeEntry("Particle3DReader", &Particle3DReader::instanceForFactory);
  ObjectFactory::TypeEntry("GameNode3DReader", &GameNode3DReader::instanceForFactory);
  ObjectFactory::TypeEntry("Light3DReader", &Light3DReader::instanceForFactory);
}

} // namespace editor
