#include "game/components/ChildLinksComponent.h"

namespace components
{

std::unique_ptr<Component> ChildLinksComponent::clone() const
{
  return std::make_unique<ChildLinksComponent>(*this);
}

bool ChildLinksComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const ChildLinksComponent&>(other);
  if (links.size() != that.links.size())
  {
    return false;
  }
  for (std::size_t i = 0; i < links.size(); ++i)
  {
    const ChildLink& a = links[i];
    const ChildLink& b = that.links[i];
    if (a.entity != b.entity || a.attachment != b.attachment || a.f[0] != b.f[0] || a.f[1] != b.f[1] ||
        a.permanent != b.permanent)
    {
      return false;
    }
  }
  return true;
}

} // namespace components
