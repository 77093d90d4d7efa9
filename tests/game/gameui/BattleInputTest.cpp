// The battle map's input as a player gives it through the platform layer, frame by frame: a click is
// a tap at the map point under it, a drag pans within the map's bounds, the wheel, a pinch and the
// zoom commands zoom through the zoom levels about the cursor, a hovering pointer reaches the
// screen, and a scenario script's camera command pans the view (and the sound listener) to its
// target. Clicks off the window or the map, wheel bursts and broken pinches move nothing wrongly.
// Held pan keys are played on the program's own game, whose battle window hands the keyboard its
// keys (tests/game/shell/ProgramGameTest.cpp).
#include "game/components/AllegianceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/World.h"
#include "tests/game/gameui/BattleInputRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using gameuitest::BattleInputRig;

class BattleInputTest : public BattleInputRig
{
protected:
  // Half a map tile in pixels: zooms are whole multiples of its inverse.
  float halfTile() { return std::rint(std::rint(game().mod.hexSize().width * 1.1547005f) * 0.5f); }
  float quantised(float z) { return std::floor(z * halfTile()) / halfTile(); }
  void zoomAllTheWay(bool in)
  {
    for (int i = 0; i < 30; ++i)
      ASSERT_TRUE(game().commands.runText(in ? "zoomIn();" : "zoomOut();"));
    frame();
  }
  engine::Vector2F sceneToMap(engine::Vector2F p)
  {
    input->viewToMap(p);
    return p;
  }
  engine::Extent2F viewport() { return director->readView()->viewportArea().size; }
  // The bounds of the view centre along x as the map, its borders and the view's width give them.
  std::pair<float, float> centreRangeX()
  {
    const gamerules::HexGrid& grid = game().world()->gridGeometry();
    const auto& borders = game().mod.cameraMapBorders();
    const float half = viewInMap().x / 2;
    const float x1 = std::min(0.0f, grid.lowerCorner().x) + half - borders.west / zoom();
    const float x2 = grid.upperCorner().x - half + borders.east / zoom();
    return {std::min(x1, x2), std::max(x1, x2)};
  }
  // A map point (map units) as the scene point that shows it.
  engine::Vector2F sceneOf(const engine::Vector2F& mapUnits)
  {
    engine::Vector2F p(mapUnits.x * game().mod.hexSize().width, mapUnits.y * game().mod.hexSize().height);
    input->mapToView(p);
    return p;
  }
  const staticmodel::Hex* hexOfTap(const gameuitest::ScreenProbe::Tap& tap)
  {
    return game().world()->hexAtPoint(tap.x / game().mod.hexSize().width,
                                      tap.y / game().mod.hexSize().height);
  }
};

TEST_F(BattleInputTest, TheZoomLevelsKeepEnoughHexesInViewAndTheFirstViewShowsTheArtAtItsSize)
{
  const std::vector<float>& levels = input->zoomLevels();
  ASSERT_GE(levels.size(), 2u);
  EXPECT_NE(std::find(levels.begin(), levels.end(), 0.8f), levels.end());
  EXPECT_NE(std::find(levels.begin(), levels.end(), 1.0f), levels.end());
  EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
  const float tile = std::rint(game().mod.hexSize().width * 1.1547005f);
  const float area = tile * std::rint(game().mod.hexSize().height);
  // At least 24 hexes at the closest level, at most 6144 at the farthest: a desktop is not held to the
  // 510 of older small devices.
  EXPECT_LE(levels.back() * levels.back(), kWidth * kHeight / 24.0f / area);
  EXPECT_GE(levels.front() * levels.front(), kWidth * kHeight / 6144.0f / area);
  EXPECT_LT(levels.front() * levels.front(), kWidth * kHeight / 510.0f / area);
  EXPECT_GT(levels.back() * 1.25f * levels.back() * 1.25f, kWidth * kHeight / 24.0f / area);
  // The first view: ten tiles across, never beyond the art's own size, on whole pixels of a tile; and
  // never farther out than the map allows (its minimum zoom), so that the zoom keys come back to it.
  const float minimum = camera().minimumZoom(viewport());
  EXPECT_EQ(zoom(), quantised(std::max(std::min(kWidth / 10.0f / tile, 1.0f), minimum)));
}

TEST_F(BattleInputTest, ZoomCommandsAndTheWheelZoomThroughTheLevelsAndStopAtTheirEnds)
{
  const std::vector<float> levels = input->zoomLevels();
  ASSERT_TRUE(game().commands.runText("setZoom(1);"));
  frame();
  EXPECT_EQ(zoom(), quantised(1.0f));

  // One step in lands on the next level (snapped, then on whole pixels of a tile).
  ASSERT_TRUE(game().commands.runText("zoomIn();"));
  EXPECT_EQ(zoom(), quantised(1.25f));
  zoomAllTheWay(true);
  EXPECT_EQ(zoom(), quantised(levels.back()));

  // All the way out stops at the first level, or where the map just fills the view.
  zoomAllTheWay(false);
  const float floorZoom = std::max(levels.front(), camera().minimumZoom(viewport()));
  EXPECT_EQ(zoom(), quantised(floorZoom));

  // One wheel notch towards the player at sensitivity 4 zooms by 0.96 about the cursor; inverted,
  // by 1.04.
  ASSERT_TRUE(game().commands.runText("setZoom(2);"));
  frame();
  const float before = zoom();
  const engine::Vector2F cursor(kWidth / 2.0f + 20.0f, kHeight / 2.0f - 15.0f);
  const engine::Vector2F under = sceneToMap(cursor);
  wheel(cursor.x, cursor.y, -1.0f);
  EXPECT_EQ(zoom(), quantised(before * 0.96f));
  // The map point under the cursor stays there, to the pixel (unless the map's edge held the view).
  const engine::Vector2F after = sceneToMap(cursor);
  EXPECT_NEAR(after.x, under.x, 1.0f / zoom());
  EXPECT_NEAR(after.y, under.y, 1.0f / zoom());

  config.setBool("invert-scroll-y", true);
  const float inverted = zoom();
  wheel(cursor.x, cursor.y, -1.0f);
  EXPECT_EQ(zoom(), quantised(inverted * 1.04f));
}

TEST_F(BattleInputTest, TheWheelPansWhenItDoesNotZoom)
{
  zoomAllTheWay(true);
  config.setBool("mouse-wheel-zoom", false);
  const auto [low, high] = centreRangeX();
  ASSERT_GT(high - low, 0.2f) << "the view must be able to move at the closest zoom";
  const engine::Vector2F start = cameraPosition();
  // Half a notch to the right at sensitivity 4: the view moves two zoomed pixels.
  platform::uikit::pushScriptedWheel({kWidth / 2.0f, kHeight / 2.0f, 0.5f, 0.0f});
  frame();
  EXPECT_FLOAT_EQ(cameraPosition().x, start.x - 2.0f * mapCamera->readScaleX());
  EXPECT_EQ(cameraPosition().y, start.y);
}

TEST_F(BattleInputTest, ADragPansTheViewWithinTheMapAndItsBorders)
{
  zoomAllTheWay(true);
  const auto [low, high] = centreRangeX();
  ASSERT_GT(high - low, 0.5f) << "the view must be able to move at the closest zoom";
  // Start from the middle of the range.
  const float middle = (low + high) / 2;
  camera().startPan(static_cast<int32_t>(game().players.localSide()),
                    engine::Vector2F(middle, camera().localCentre().y));
  frames(45);
  const engine::Vector2F start = cameraPosition();
  const engine::Vector2F startCentre = camera().localCentre();

  // Dragging the map 30 pixels to the left moves the camera 30 zoomed pixels to the right; the drag
  // is no tap.
  drag(300.0f, 200.0f, 270.0f, 200.0f);
  EXPECT_FLOAT_EQ(cameraPosition().x, start.x + 30.0f * mapCamera->readScaleX());
  EXPECT_EQ(cameraPosition().y, start.y);
  ASSERT_FALSE(screen.taps.empty());
  EXPECT_TRUE(screen.taps.back().moved);
  // The side's camera keeps the centre the screen shows.
  // (The pan left the view on the nearest whole pixel.)
  const float pixel = 1.0f / (game().mod.hexSize().width * zoom());
  EXPECT_NEAR(camera().localCentre().x, startCentre.x + 30.0f * pixel, 0.5f * pixel + 1e-4f);
  EXPECT_NEAR(shownCentre().x, camera().localCentre().x, 1e-4f);

  // Far beyond the map the view stops at its bounds, on whole pixels.
  drag(400.0f, 200.0f, -4000.0f, 200.0f);
  EXPECT_NEAR(shownCentre().x, high, pixel);
  const float atHigh = cameraPosition().x;
  drag(400.0f, 200.0f, -4000.0f, 200.0f);
  EXPECT_EQ(cameraPosition().x, atHigh);
  drag(100.0f, 200.0f, 5000.0f, 200.0f);
  EXPECT_NEAR(shownCentre().x, low, pixel);
  EXPECT_NEAR(std::rint(cameraPosition().x / mapCamera->readScaleX()),
              cameraPosition().x / mapCamera->readScaleX(), 1e-3f);
}

TEST_F(BattleInputTest, AClickIsATapUnlessTheTouchEndsMoreThanSixteenUnitsAway)
{
  struct Case
  {
    float dx;
    bool moved;
  };
  for (const Case c : {Case{0.0f, false}, Case{16.0f, false}, Case{16.01f, true}, Case{-40.0f, true}})
  {
    screen.taps.clear();
    touch(platform::uikit::TouchPhase::Began, 200.0f, 150.0f);
    touch(platform::uikit::TouchPhase::Ended, 200.0f + c.dx, 150.0f);
    ASSERT_EQ(screen.taps.size(), 1u) << c.dx;
    EXPECT_EQ(screen.taps[0].moved, c.moved) << c.dx;
    EXPECT_FALSE(screen.taps[0].fromMouse);
    const engine::Vector2F m = sceneToMap(engine::Vector2F(200.0f + c.dx, 150.0f));
    EXPECT_NEAR(screen.taps[0].x, m.x, 1e-2f);
    EXPECT_NEAR(screen.taps[0].y, m.y, 1e-2f);
  }
}

TEST_F(BattleInputTest, ViewPointsConvertToTheCornerHexesAndBack)
{
  // All the way out the whole map is in view.
  zoomAllTheWay(false);
  const staticmodel::World& world = *game().world();
  const int32_t last = world.columnCount() - 1;
  const int32_t top = world.rowCount() - 1;
  struct Corner
  {
    int32_t column;
    int32_t row;
  };
  for (const Corner c : {Corner{0, 0}, Corner{last, 0}, Corner{0, top}, Corner{last, top}})
  {
    const engine::Vector2F centre = staticmodel::World::hexCentre(c.column, c.row);
    const int32_t index = c.column + c.row * world.columnCount();
    // The centre and a point near the hex's outer edge, towards the map's corner.
    const float outX = c.column == 0 ? -0.4f : 0.4f;
    const float outY = c.row == 0 ? -0.3f : 0.3f;
    for (const engine::Vector2F target : {centre, engine::Vector2F(centre.x + outX, centre.y + outY)})
    {
      const engine::Vector2F scene = sceneOf(target);
      ASSERT_GT(scene.x, 0.0f);
      ASSERT_LT(scene.x, static_cast<float>(kWidth));
      ASSERT_GT(scene.y, 0.0f);
      ASSERT_LT(scene.y, static_cast<float>(kHeight));
      screen.taps.clear();
      click(scene.x, scene.y);
      ASSERT_EQ(screen.taps.size(), 1u);
      const staticmodel::Hex* hex = hexOfTap(screen.taps[0]);
      ASSERT_NE(hex, nullptr) << c.column << "," << c.row;
      EXPECT_EQ(hex->getIndex(), index) << c.column << "," << c.row;
      // And back: the tapped map point shows at the clicked scene point.
      engine::Vector2F back(screen.taps[0].x, screen.taps[0].y);
      input->mapToView(back);
      EXPECT_NEAR(back.x, scene.x, 1e-3f);
      EXPECT_NEAR(back.y, scene.y, 1e-3f);
    }
  }
}

TEST_F(BattleInputTest, AHoveringPointerReachesTheScreenAtItsMapPoint)
{
  platform::uikit::pushScriptedPointer({300.0f, hostY(200.0f)});
  frame();
  ASSERT_EQ(screen.hovers.size(), 1u);
  const engine::Vector2F m = sceneToMap(engine::Vector2F(300.0f, 200.0f));
  EXPECT_FLOAT_EQ(screen.hovers[0].x, m.x);
  EXPECT_FLOAT_EQ(screen.hovers[0].y, m.y);
  EXPECT_EQ(input->cursorPoint().x, 300.0f);
  EXPECT_EQ(input->cursorPoint().y, 200.0f);
}

TEST_F(BattleInputTest, APinchZoomsAboutTheFingersAndABrokenOneDoesNothing)
{
  ASSERT_TRUE(game().commands.runText("setZoom(1);"));
  frame();
  pinchAt(kWidth / 2.0f, kHeight / 2.0f, 1.25f);
  EXPECT_EQ(zoom(), quantised(1.25f));

  const float z = zoom();
  const engine::Vector2F at = cameraPosition();
  for (const float broken :
       {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
  {
    pinchAt(kWidth / 2.0f, kHeight / 2.0f, broken);
    EXPECT_EQ(zoom(), z) << broken;
    EXPECT_EQ(cameraPosition().x, at.x) << broken;
    EXPECT_EQ(cameraPosition().y, at.y) << broken;
  }
  // The gesture goes on working after them.
  pinchAt(kWidth / 2.0f, kHeight / 2.0f, 0.8f);
  EXPECT_EQ(zoom(), quantised(std::max(quantised(1.25f) * 0.8f, camera().minimumZoom(viewport()))));
}

TEST_F(BattleInputTest, ClicksOffTheWindowOrTheMapOrderNothingAndMoveNothing)
{
  zoomAllTheWay(false);
  const engine::Vector2F at = cameraPosition();
  const float z = zoom();
  // Off the window on every side, and inside the window beyond the map's borders.
  const engine::Vector2F points[] = {{-40.0f, -30.0f},
                                     {kWidth + 500.0f, kHeight + 500.0f},
                                     {-1.0e6f, 400.0f},
                                     {sceneOf(engine::Vector2F(-1.2f, -1.2f))}};
  for (const engine::Vector2F p : points)
  {
    screen.taps.clear();
    click(p.x, p.y);
    ASSERT_EQ(screen.taps.size(), 1u);
    EXPECT_FALSE(screen.taps[0].moved);
    EXPECT_EQ(hexOfTap(screen.taps[0]), nullptr) << p.x << "," << p.y;
    EXPECT_EQ(cameraPosition().x, at.x);
    EXPECT_EQ(cameraPosition().y, at.y);
    EXPECT_EQ(zoom(), z);
  }
}

TEST_F(BattleInputTest, AWheelBurstStopsAtTheLevelsEndsAndLeavesTheViewInsideTheMap)
{
  const std::vector<float> levels = input->zoomLevels();
  // One notch in at the first view's zoom: the step is smaller than a tile's pixel and still zooms.
  const float first = zoom();
  wheel(kWidth / 2.0f, kHeight / 2.0f, 1.0f);
  EXPECT_FLOAT_EQ(zoom(), first + 1.0f / halfTile());
  wheel(kWidth / 2.0f, kHeight / 2.0f, 1.0f, 200);
  EXPECT_EQ(zoom(), quantised(levels.back()));
  const auto [low, high] = centreRangeX();
  // (The view rests on the nearest whole pixel.)
  const float pixel = 1.0f / (game().mod.hexSize().width * zoom());
  EXPECT_GE(shownCentre().x, low - pixel);
  EXPECT_LE(shownCentre().x, high + pixel);
  // A burst far beyond one full turn towards the player (a factor below zero) ends at the far end.
  wheel(kWidth / 4.0f, kHeight / 4.0f, -40.0f, 50);
  EXPECT_EQ(zoom(), quantised(std::max(levels.front(), camera().minimumZoom(viewport()))));
  EXPECT_TRUE(std::isfinite(cameraPosition().x));
  EXPECT_TRUE(std::isfinite(cameraPosition().y));
}

TEST_F(BattleInputTest, AScriptedCameraMoveGlidesTheViewAndTheListenerToItsTarget)
{
  zoomAllTheWay(true);
  const staticmodel::World& world = *game().world();
  const engine::Vector2F corner =
      staticmodel::World::hexCentre(world.columnCount() - 1, world.rowCount() - 1);
  engine::Vector2F expected = corner;
  camera().clampCentre(expected, viewInMap());
  const engine::Vector2F start = camera().localCentre();
  ASSERT_GT(std::fabs(expected.x - start.x) + std::fabs(expected.y - start.y), 0.1f);

  // Towards the nearest point the view may show the corner hex at.
  const uint32_t local = game().players.localSide();
  ASSERT_TRUE(game().commands.runText("moveCamera(" + std::to_string(local) + ", " +
                                      std::to_string(expected.x) + ", " + std::to_string(expected.y) + ");"));
  frames(20);
  // Half way through the pan the view is between its start and its target, eased.
  const engine::Vector2F midway = camera().localCentre();
  EXPECT_GT(std::fabs(midway.x - start.x), 0.0f);
  EXPECT_LT(std::fabs(midway.x - start.x), std::fabs(expected.x - start.x));
  frames(20);
  EXPECT_EQ(camera().panSide(), static_cast<int32_t>(local));
  frame();
  EXPECT_EQ(camera().panSide(), gameui::CameraHandler::NO_PAN);
  EXPECT_NEAR(camera().localCentre().x, expected.x, 1e-4f);
  EXPECT_NEAR(camera().localCentre().y, expected.y, 1e-4f);
  // The screen shows it, to the pixel, and the listener hears from above it.
  const float pixel = 1.0f / (game().mod.hexSize().width * zoom());
  EXPECT_NEAR(shownCentre().x, expected.x, pixel);
  EXPECT_NEAR(shownCentre().y, expected.y, 1.0f / (game().mod.hexSize().height * zoom()));
  EXPECT_FLOAT_EQ(soundRecord->listener.x, expected.x);
  EXPECT_FLOAT_EQ(soundRecord->listener.y, expected.y);
  EXPECT_FLOAT_EQ(soundRecord->listener.z, gameui::CameraHandler::LISTENER_HEIGHT);

  // Another side's camera jumps at once; the screen stays.
  const engine::Vector2F shown = cameraPosition();
  const uint32_t other = local == 0 ? 1 : 0;
  ASSERT_TRUE(game().commands.runText("moveCamera(" + std::to_string(other) + ", 1.5, 2.5);"));
  frame();
  EXPECT_EQ(cameraPosition().x, shown.x);
  EXPECT_EQ(cameraPosition().y, shown.y);
  uint32_t otherCamera = state::NO_ENTITY;
  for (const auto& [id, component] : game().store.componentMap(components::Camera))
  {
    (void)component;
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        game().store.getComponent(id, components::Allegiance));
    if (allegiance != nullptr && allegiance->side == other)
      otherCamera = id;
  }
  ASSERT_NE(otherCamera, state::NO_ENTITY);
  const auto* position = static_cast<const components::PositionComponent*>(
      game().store.getComponent(otherCamera, components::Position));
  EXPECT_EQ(position->position.x, 1.5f);
  EXPECT_EQ(position->position.y, 2.5f);
}

} // namespace

namespace
{

TEST_F(BattleInputTest, TheCameraHandlerClampsCountsEdgesAsSeenAndChainsPans)
{
  const gamerules::HexGrid& grid = game().world()->gridGeometry();
  const auto& borders = game().mod.cameraMapBorders();
  const float z = zoom();
  // A view wider and taller than the map with its borders: the bounds swap and the centre stays
  // between them.
  const engine::Vector2F wide(100.0f, 100.0f);
  const float x1 = std::min(0.0f, grid.lowerCorner().x) + 50.0f - borders.west / z;
  const float x2 = grid.upperCorner().x - 50.0f + borders.east / z;
  ASSERT_GT(x1, x2);
  engine::Vector2F far(-500.0f, 0.0f);
  camera().clampCentre(far, wide);
  EXPECT_FLOAT_EQ(far.x, x2);
  far = engine::Vector2F(500.0f, 0.0f);
  camera().clampCentre(far, wide);
  EXPECT_FLOAT_EQ(far.x, x1);

  // A point exactly on the edge of the visible area is seen; just beyond it is not.
  const engine::Vector2F centre = camera().localCentre();
  const engine::Vector2F view = viewInMap();
  EXPECT_TRUE(camera().isVisible(engine::Vector2F(centre.x + view.x / 2, centre.y - view.y / 2)));
  EXPECT_FALSE(camera().isVisible(engine::Vector2F(centre.x + view.x / 2 + 0.01f, centre.y)));
  EXPECT_FALSE(camera().isVisible(engine::Vector2F(centre.x, centre.y - view.y / 2 - 0.01f)));

  // A pan started while another runs starts from where the first has got to.
  zoomAllTheWay(true);
  const int32_t local = static_cast<int32_t>(game().players.localSide());
  const auto [low, high] = centreRangeX();
  camera().startPan(local, engine::Vector2F(high, camera().localCentre().y));
  frames(10);
  const engine::Vector2F reached = camera().localCentre();
  camera().startPan(local, engine::Vector2F(low, reached.y));
  frame();
  // The new pan's first eased step is tiny: the view is still next to where the first pan left it.
  EXPECT_NEAR(camera().localCentre().x, reached.x, 0.01f);
  EXPECT_LT(camera().localCentre().x, reached.x);
}

// What a loaded game's camera clamp does to the centres the player left: nothing. Each way of moving
// the view keeps the side's centre where a clamp leaves it (the map camera's whole pixel may lie half
// a pixel beyond the bounds, the centre may not), and the clamp a load asks for leaves the other
// side's centre alone: a battle saved and loaded again is the saved one.
TEST_F(BattleInputTest, ALoadsCameraClampLeavesTheCentresThePlayerLeft)
{
  const uint32_t local = game().players.localSide();
  uint32_t otherCamera = state::NO_ENTITY;
  for (const auto& [id, component] : game().store.componentMap(components::Camera))
  {
    (void)component;
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        game().store.getComponent(id, components::Allegiance));
    if (allegiance != nullptr && allegiance->side != local)
      otherCamera = id;
  }
  ASSERT_NE(otherCamera, state::NO_ENTITY);
  auto* other = static_cast<components::PositionComponent*>(
      game().store.getComponent(otherCamera, components::Position));
  // The other side looks somewhere this view's bounds do not reach.
  other->position = engine::Vector3F(-40.0f, 30.0f, 0.5f);

  struct Move
  {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Move> moves = {
      {"zoomed all the way in", [this] { zoomAllTheWay(true); }},
      {"dragged far right", [this] { drag(400.0f, 200.0f, -4000.0f, 200.0f); }},
      {"dragged far up", [this] { drag(200.0f, 300.0f, 200.0f, -4000.0f); }},
      {"dragged far left", [this] { drag(100.0f, 200.0f, 5000.0f, 200.0f); }},
      {"dragged far down", [this] { drag(200.0f, 20.0f, 200.0f, 5000.0f); }},
      {"zoomed out at a corner", [this] { wheel(7.0f, 11.0f, -1.0f, 3); }},
      {"zoomed all the way out", [this] { zoomAllTheWay(false); }},
  };
  for (const Move& move : moves)
  {
    move.run();
    const engine::Vector2F left = camera().localCentre();
    engine::Vector2F clamped = left;
    camera().clampCentre(clamped, viewInMap());
    EXPECT_EQ(clamped.x, left.x) << move.name;
    EXPECT_EQ(clamped.y, left.y) << move.name;

    // The clamp a loaded scenario asks for.
    camera().setWorldGrid(&game().world()->gridGeometry());
    camera().applyCameras();
    EXPECT_EQ(camera().localCentre().x, left.x) << move.name;
    EXPECT_EQ(camera().localCentre().y, left.y) << move.name;
    EXPECT_EQ(other->position.x, -40.0f) << move.name;
    EXPECT_EQ(other->position.y, 30.0f) << move.name;
  }
}

// A new game makes its cameras when it starts, after its scenario's load asked for the clamp: the
// clamp waits for the camera and then holds it as it holds a loaded game's (here a second battle of
// the run, whose side already had its camera clamped in the first).
TEST_F(BattleInputTest, AClampAskedForBeforeTheGameMadeItsCameraReachesTheCameraWhenMade)
{
  this->camera().applyCameras();
  const uint32_t camera = this->camera().localCameraEntity();
  ASSERT_NE(camera, state::NO_ENTITY);
  auto* position =
      static_cast<components::PositionComponent*>(game().store.getComponent(camera, components::Position));
  std::unique_ptr<components::Component> made =
      game().store.getComponent(camera, components::Camera)->clone();
  game().store.removeComponent(camera, components::Camera);
  position->position = engine::Vector3F(40.0f, -30.0f, 0.5f);

  this->camera().setWorldGrid(&game().world()->gridGeometry());
  this->camera().applyCameras();
  EXPECT_EQ(position->position.x, 40.0f) << "no camera yet: nothing is clamped";

  game().store.addComponent(std::move(made), camera);
  this->camera().applyCameras();
  engine::Vector2F expected(40.0f, -30.0f);
  this->camera().clampCentre(expected, viewInMap());
  EXPECT_EQ(position->position.x, expected.x);
  EXPECT_EQ(position->position.y, expected.y);
  EXPECT_EQ(position->position.z, 0.0f);
  EXPECT_NEAR(shownCentre().x, expected.x, 1.0f / (game().mod.hexSize().width * zoom()));
}

} // namespace
