#pragma once
// The drawn form of one model spec as the map shows it: the sprite frames of the model's actions
// and facings, loaded when the drawing first needs them. Shared by every entity drawn with the model.

#include "game/staticmodel/ModelSpec.h"

namespace art
{

class ModelResource
{
public:
  // An empty resource for a model spec; nothing is loaded yet.
  explicit ModelResource(const staticmodel::ModelSpec& spec) : spec_(spec) {}
  ModelResource(const ModelResource&) = delete;
  ModelResource& operator=(const ModelResource&) = delete;

  const staticmodel::ModelSpec& modelSpec() const { return spec_; }

private:
  const staticmodel::ModelSpec& spec_;
};

} // namespace art
