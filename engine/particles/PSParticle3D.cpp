/*
 * Keeps a particle's own behaviour clones, size and speed measure; the references taken when
 * behaviours are cloned are given back in the destructor.
 */
#include "engine/particles/PSParticle3D.h"

#include "engine/particles/PSBehaviour.h"

#include <algorithm>
#include <cmath>

namespace engine
{

PSParticle3D::~PSParticle3D()
{
  for (PSBehaviour* behaviour : behaviours)
  {
    behaviour->dropReference();
  }
}

void PSParticle3D::cloneBehavioursFrom(const std::vector<PSBehaviour*>& templates)
{
  for (PSBehaviour* source : templates)
  {
    PSBehaviour* copy = source->clone();
    if (copy == nullptr)
    {
      continue;
    }
    copy->addReference();
    behaviours.push_back(copy);
  }
}

void PSParticle3D::assignOwnSize(float newWidth, float newHeight, float newDepth)
{
  hasOwnSize = true;
  if (newWidth != 0.0f)
  {
    width = newWidth;
  }
  if (newHeight != 0.0f)
  {
    height = newHeight;
  }
  if (newDepth != 0.0f)
  {
    depth = newDepth;
  }
  computeBoundingRadius();
}

void PSParticle3D::computeBoundingRadius()
{
  boundingRadius = 0.5f * std::max(width, std::max(height, depth));
}

// Scales the emission speed by how far the velocity has grown since emission: speed 4, velocity
// length 6 and emission length 3 give 8. An emission length of 0 counts as 1 to avoid dividing by
// zero.
float PSParticle3D::currentSpeed() const
{
  const float length = std::sqrt(velocity.dotWith(velocity));
  const float base = emissionVelocityLength != 0.0f ? emissionVelocityLength : 1.0f;
  return emissionSpeed * length / base;
}

} // namespace engine
