/*
 * Asks the current Director for its content scale on each call, caching nothing here.
 */
#include "engine/text/Font.h"

#include "engine/runtime/Director.h"

namespace engine::fontdetail
{

float readContentScale()
{
  const Director* director = Director::readExisting();
  return director != nullptr ? director->readContentScale() : 1.0f;
}

} // namespace engine::fontdetail
