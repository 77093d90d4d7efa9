#include "engine/editor/GUIReader.h"

#include <new>

namespace editor
{

GUIReader* GUIReader::singleton()
{
  static GUIReader* shared = new (std::nothrow) GUIReader();
  return shared;
}

} // namespace editor
