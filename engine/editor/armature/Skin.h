// The sprite display of a bone: places its quad from the bone's armature-space transform and submits
// its own quad command when its armature draws it.
#pragma once

#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene/Sprite.h"

#include <string>

namespace editor
{

class Armature;
class Bone;

class Skin : public engine::Sprite
{
public:
  Skin() = default;
  ~Skin() override = default;

  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static Skin* make();
  static Skin* makeFromFrameName(const std::string& name);

  void emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView,
                        std::uint32_t flags) override;
  // Places the quad in armature space; the matrix the armature drew with does the rest.
  void refreshTransformRecursive() override;
  engine::Matrix4F readLocalToWorldMatrix() const override;
  bool prepareFromFrameName(const std::string& name) override;
  bool prepareFromFile(const std::string& file) override;

  virtual void assignSkinData(const BaseData& data);
  virtual const BaseData& readSkinData() const { return skinData; }
  virtual void assignBone(Bone* owner);
  virtual Bone* readBone() const { return bone; }
  virtual const std::string& readDisplayName() const { return displayName; }

  // The node-to-parent matrix := the bone's armature-space matrix after the skin's own transform.
  void refreshArmatureTransform();

private:
  BaseData skinData;
  Bone* bone = nullptr;
  Armature* armature = nullptr;
  engine::Matrix4F skinTransform;
  std::string displayName;
  engine::QuadCommand quadCommand;
};

} // namespace editor
