// Makes the display nodes of a bone by kind and refreshes the shown one each frame from the bone's
// armature-space transform.
#pragma once

namespace engine
{
class Node;
}

namespace editor
{

class Bone;
class DecorativeDisplay;
class Skin;

namespace BoneDisplayMaker
{

void makeDisplay(Bone* bone, DecorativeDisplay* display);
void makeSpriteDisplay(Bone* bone, DecorativeDisplay* display);
void prepareSpriteDisplay(Bone* bone, DecorativeDisplay* display, const char* displayName, Skin* skin);
void refreshDisplay(Bone* bone, bool dirty, float dt);
void refreshParticleDisplay(Bone* bone, engine::Node* node, float dt);

} // namespace BoneDisplayMaker
} // namespace editor
