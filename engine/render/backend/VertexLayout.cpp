/*
 * Keeps vertex attributes by name, so defining a name again replaces its earlier entry.
 */
#include "engine/render/backend/VertexLayout.h"

namespace engine::backend
{

void VertexLayout::defineAttribute(const std::string& name, std::uint64_t location, VertexFormat format,
                                   std::uint64_t offset, bool normalise)
{
  // The parameter is unsigned, so a signed -1 arrives as the largest 64-bit value.
  if (location == static_cast<std::uint64_t>(-1))
    return;
  attributes[name] = VertexAttribute{name, format, offset, location, normalise};
}

} // namespace engine::backend
