#pragma once
// The short-lived markers that rise from a unit and fade out: texts (losses, misses, victory points,
// order costs) and icons (flank and rear attack). The floating item system makes, moves, fades and
// recycles them; each kind only carries its node and its age.

namespace engine
{
class Label;
class Node;
class Sprite;
} // namespace engine

namespace systems
{

class FloatingItem
{
public:
  virtual ~FloatingItem() = default;
  // The node shown (not owned by the item).
  virtual engine::Node* node() const = 0;
  // Adds 0.01 to the age and returns the new age; a marker shows while its age is below 1.
  virtual float advance() = 0;

protected:
  FloatingItem() = default;
  FloatingItem(const FloatingItem&) = default;
  FloatingItem& operator=(const FloatingItem&) = default;
};

class FloatingIcon final : public FloatingItem
{
public:
  explicit FloatingIcon(engine::Sprite* sprite) : sprite_(sprite) {}
  engine::Node* node() const override;
  float advance() override { return age_ += 0.01f; }
  // Age 0, visible, fully opaque: ready for a new marker.
  void restart();
  engine::Sprite* sprite() const { return sprite_; }

private:
  engine::Sprite* sprite_;
  float age_ = 0.0f;
};

class FloatingText final : public FloatingItem
{
public:
  explicit FloatingText(engine::Label* label) : label_(label) {}
  engine::Node* node() const override;
  float advance() override { return age_ += 0.01f; }
  // Age 0, visible, fully opaque: ready for a new marker.
  void restart();
  engine::Label* label() const { return label_; }

private:
  engine::Label* label_;
  float age_ = 0.0f;
};

} // namespace systems
