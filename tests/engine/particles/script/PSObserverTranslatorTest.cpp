// Observers, their event handlers, behaviours and the mesh-surface and slave emitters built from
// inline scripts: the common observer properties, threshold words and numbers, handler properties
// and their partial stores, handlers attached in script order, and what is refused.
#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSEventHandlers.h"
#include "engine/particles/PSObservers.h"
#include "engine/particles/PSSurfaceAndSlaveEmitters.h"

#include "tests/engine/particles/script/ScriptEffectRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace psobservertranslation_test
{

using engine::PSEventHandler;
using engine::PSObserver;

// Observers are translated straight from a technique, while handlers need an observer around them.
// handlerOf therefore goes through observerOf, and both return the first object made, or null when
// the type word was refused.
class PSObserverTranslation : public pscripttest::ScriptEffectRig
{
protected:
  PSObserver* observerOf(const std::string& type, const std::string& body)
  {
    engine::PSParticleSystem3D* technique =
        translateTechnique("  observer " + type + " watch\n  {\n   " + body + "\n  }");
    if (technique == nullptr || technique->readObservers().empty())
      return nullptr;
    return technique->readObservers().front();
  }

  // The handler block becomes the body of an OnExpire observer, which serves only as a container
  // here. Null can come from the observer or from the handler, so a test that expects a handler
  // covers both steps.
  PSEventHandler* handlerOf(const std::string& type, const std::string& body)
  {
    PSObserver* observer = observerOf("OnExpire", "handler " + type + " act\n   {\n    " + body + "\n   }");
    if (observer == nullptr || observer->readHandlers().empty())
      return nullptr;
    return observer->readHandlers().front();
  }
};

// This template and the next differ only in their parameter, so the argument decides which one
// as<T>() means. A wrong concrete class throws std::bad_cast instead of giving null.
template <typename T> T& as(PSObserver& o)
{
  return dynamic_cast<T&>(o);
}

template <typename T> T& as(PSEventHandler& h)
{
  return dynamic_cast<T&>(h);
}

TEST_F(PSObserverTranslation, ObserversOfEveryKindAreMadeNamedAndAttached)
{
  for (const char* type : {"OnClear", "OnCollision", "OnCount", "OnEmission", "OnEventFlag", "OnExpire",
                           "OnPosition", "OnQuota", "OnRandom", "OnTime", "OnVelocity"})
  {
    PSObserver* observer = observerOf(type, "observe_interval 0.25");
    ASSERT_NE(observer, nullptr) << type;
    EXPECT_EQ(observer->factoryKey, type);
    EXPECT_EQ(observer->name, "watch");
    // Whether an interval was given is recorded apart from its value, so the flag needs a check of
    // its own.
    EXPECT_TRUE(observer->intervalGiven);
    EXPECT_EQ(observer->interval, 0.25f);
  }
  // DoExpire is a valid word for a handler but not for an observer, so the two sets of type words
  // are separate. The lower-case onclear shows that case matters here too.
  for (const char* type : {"onclear", "OnNothing", "DoExpire"})
    EXPECT_EQ(observerOf(type, ""), nullptr) << type;
}

TEST_F(PSObserverTranslation, CommonPropertiesAndThresholds)
{
  struct Case
  {
    const char* type;
    const char* body;
    std::function<void(PSObserver&)> check;
  };
  // The comparison words map to less_than 0, equals 1 and greater_than 2. A threshold property
  // stores its word and its number independently, so one part can be refused while the other is
  // kept, as several OnCount rows show.
  const Case cases[] = {
      {"OnClear",
       "enabled false\n observe_until_event true\n observe_particle_type emitter_particle\n count_threshold "
       "less_than 3",
       [](PSObserver& o)
       {
         // The body also holds a count_threshold property, which OnClear does not have. It is
         // passed over and the properties before it keep their effect.
         EXPECT_FALSE(o.enabled);
         EXPECT_FALSE(o.enabledAtStart) << "the first value is the state every start restores";
         EXPECT_TRUE(o.observeUntilEvent);
         EXPECT_TRUE(o.observedKindGiven);
         // emitter_particle is stored as 2, and the flag above marks it as chosen by the script.
         // The unlisted big_particle in the next row leaves that flag false.
         EXPECT_EQ(o.observedKind, 2);
       }},
      {"OnClear", "observe_particle_type big_particle",
       [](PSObserver& o) { EXPECT_FALSE(o.observedKindGiven); }},
      {"OnCount", "count_threshold greater_than 10",
       [](PSObserver& o)
       {
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).comparison, 2);
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).countThreshold, 10u);
       }},
      {"OnCount", "count_threshold equals 4\n count_threshold roughly 10",
       [](PSObserver& o)
       {
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).comparison, 1) << "an unlisted word keeps the comparison";
         // The first property stored equals and 4. The second fails on its word but still delivers
         // its number, so the threshold moves from 4 to 10 while the comparison stays at 1.
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).countThreshold, 10u);
       }},
      {"OnCount", "count_threshold less_than many",
       [](PSObserver& o)
       {
         // The word is taken although "many" is not a number, and the threshold is left at 0.
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).comparison, 0);
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).countThreshold, 0u);
       }},
      {"OnCount", "count_threshold less_than 10 12",
       [](PSObserver& o)
       {
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).comparison, 0);
         // The count of values is checked before anything is stored, so even the valid 10 is not
         // taken. Both fields show what a new observer holds.
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).countThreshold, 0u) << "three values change nothing";
       }},
      {"OnCount", "count_threshold greater_than",
       [](PSObserver& o)
       {
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).comparison, 2);
         // With the number left out the comparison is still stored, and the threshold stays at its
         // initial 0.
         EXPECT_EQ(as<engine::PSOnCountObserver>(o).countThreshold, 0u);
       }},
      {"OnPosition", "position_y equals 3.5",
       [](PSObserver& o)
       {
         auto& p = as<engine::PSOnPositionObserver>(o);
         EXPECT_EQ(p.comparisonY, 1);
         EXPECT_EQ(p.positionThreshold.y, 3.5f);
         // Each axis has a comparison, a threshold and a switch of its own. Naming position_y
         // turns on only the y switch, and the other two axes stay out of the comparison.
         EXPECT_TRUE(p.compareY);
         EXPECT_FALSE(p.compareX);
         EXPECT_FALSE(p.compareZ);
       }},
      {"OnEventFlag", "event_flag 6",
       [](PSObserver& o) { EXPECT_EQ(as<engine::PSOnEventFlagObserver>(o).eventFlags, 6u); }},
      {"OnRandom", "random_threshold 0.9",
       [](PSObserver& o) { EXPECT_FLOAT_EQ(as<engine::PSOnRandomObserver>(o).threshold, 0.9f); }},
      {"OnTime", "on_time less_than 2\n since_start_system true",
       [](PSObserver& o)
       {
         auto& t = as<engine::PSOnTimeObserver>(o);
         EXPECT_EQ(t.comparison, 0);
         EXPECT_EQ(t.timeThreshold, 2.0f);
         EXPECT_TRUE(t.sinceSystemStart);
       }},
      {"OnVelocity", "velocity_threshold equals 12",
       [](PSObserver& o)
       {
         EXPECT_EQ(as<engine::PSOnVelocityObserver>(o).comparison, 1);
         EXPECT_EQ(as<engine::PSOnVelocityObserver>(o).speedThreshold, 12.0f);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + ": " + c.body);
    PSObserver* observer = observerOf(c.type, c.body);
    ASSERT_NE(observer, nullptr);
    // The row's own lambda narrows the observer to its class, so this loop needs no knowledge of
    // the kinds in the table.
    c.check(*observer);
  }
}

TEST_F(PSObserverTranslation, HandlersAttachInScriptOrderOnlyInsideObservers)
{
  // The unknown third handler is dropped without affecting the two before it or the observer
  // around them.
  PSObserver* observer =
      observerOf("OnEmission", "handler DoFreeze first\n {\n }\n handler DoExpire second\n {\n }\n "
                               "handler DoNothing third\n {\n }");
  ASSERT_NE(observer, nullptr);
  // This has to be an assertion that stops the test, because the lines below index both entries.
  ASSERT_EQ(observer->readHandlers().size(), 2u);
  EXPECT_EQ(observer->readHandlers()[0]->name, "first");
  EXPECT_EQ(observer->readHandlers()[0]->factoryKey, "DoFreeze");
  EXPECT_EQ(observer->readHandlers()[1]->name, "second");
  // Attaching a handler also sets its link back to the observer that holds it.
  EXPECT_EQ(observer->readHandlers()[0]->owner, observer);

  // A handler directly inside a technique is not translated.
  engine::PSParticleSystem3D* technique = translateTechnique("  handler DoFreeze loose\n  {\n  }");
  // The technique itself still comes out; only the stray handler block is skipped, and no observer
  // is made up to hold it.
  ASSERT_NE(technique, nullptr);
  EXPECT_TRUE(technique->readObservers().empty());
}

TEST_F(PSObserverTranslation, HandlerPropertiesAndPartialStores)
{
  struct Case
  {
    const char* type;
    const char* body;
    std::function<void(PSEventHandler&)> check;
  };
  using Enable = engine::PSDoEnableComponentEventHandler;
  // enable_component reads up to three values in order: kind, name and switch. Missing ones at the
  // end keep their initial values, and a fourth makes the whole property ineffective. The last row
  // gives DoExpire properties that belong to other handlers, and the handler is still made.
  const Case cases[] = {
      {"DoEnableComponent", "enable_component emitter_component spout true",
       [](PSEventHandler& h)
       {
         auto& e = as<Enable>(h);
         EXPECT_EQ(e.componentKind, 3);
         EXPECT_EQ(e.componentName, "spout");
         EXPECT_TRUE(e.enableComponent);
       }},
      {"DoEnableComponent", "enable_component technique_component flames yes",
       [](PSEventHandler& h)
       {
         EXPECT_EQ(as<Enable>(h).componentKind, 2);
         EXPECT_FALSE(as<Enable>(h).enableComponent) << "anything but true disables";
       }},
      {"DoEnableComponent", "enable_component widget_component spout true",
       [](PSEventHandler& h)
       {
         // A new handler starts with kind 3, so the refused word leaves 3 behind. The name after
         // it is stored all the same.
         EXPECT_EQ(as<Enable>(h).componentKind, 3) << "an unlisted word keeps the kind";
         EXPECT_EQ(as<Enable>(h).componentName, "spout");
       }},
      {"DoEnableComponent", "enable_component affector_component spout false extra",
       [](PSEventHandler& h)
       {
         EXPECT_EQ(as<Enable>(h).componentKind, 3) << "four values change nothing";
         EXPECT_EQ(as<Enable>(h).componentName, "");
         // An empty name, kind 3 and an enabled switch are the initial state. The script asked for
         // false, so the true here shows that the third value was not taken.
         EXPECT_TRUE(as<Enable>(h).enableComponent);
       }},
      {"DoEnableComponent", "enable_component observer_component",
       [](PSEventHandler& h)
       {
         // One value is enough to store the kind, here 5, while the name stays empty.
         EXPECT_EQ(as<Enable>(h).componentKind, 5);
         EXPECT_EQ(as<Enable>(h).componentName, "");
       }},
      {"DoScale", "scale_fraction 0.5\n scale_type st_velocity",
       [](PSEventHandler& h)
       {
         EXPECT_EQ(as<engine::PSDoScaleEventHandler>(h).scaleFraction, 0.5f);
         EXPECT_EQ(as<engine::PSDoScaleEventHandler>(h).scaleKind, 1);
       }},
      {"DoScale", "scale_type velocity\n scale_type size",
       [](PSEventHandler& h) { EXPECT_EQ(as<engine::PSDoScaleEventHandler>(h).scaleKind, 1); }},
      {"DoPlacementParticle",
       "force_emitter spout\n number_of_particles -1\n inherit_position false\n inherit_texture_coord true\n "
       "inherit_time_to_live true",
       [](PSEventHandler& h)
       {
         auto& p = as<engine::PSDoPlacementParticleEventHandler>(h);
         EXPECT_EQ(p.forceEmitterName, "spout");
         // The negative number is converted to an unsigned 32-bit count and wraps: 2^32 - 1 =
         // 4294967295. It is not clamped to 0.
         EXPECT_EQ(p.particlesPerEvent, 4294967295u);
         EXPECT_FALSE(p.inheritPosition);
         EXPECT_TRUE(p.inheritFrame);
         EXPECT_TRUE(p.inheritLifeSpan);
         // The script does not mention the colour, so this flag shows that the other inherit
         // properties do not spill over into it.
         EXPECT_FALSE(p.inheritColour);
       }},
      {"DoAffector", "force_affector push\n pre_post true",
       [](PSEventHandler& h)
       {
         EXPECT_EQ(as<engine::PSDoAffectorEventHandler>(h).affectorName, "push");
         EXPECT_TRUE(as<engine::PSDoAffectorEventHandler>(h).prePost);
       }},
      {"DoExpire", "force_affector push\n scale_fraction 3",
       [](PSEventHandler& h) { EXPECT_EQ(h.factoryKey, "DoExpire"); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + ": " + c.body);
    PSEventHandler* handler = handlerOf(c.type, c.body);
    ASSERT_NE(handler, nullptr);
    c.check(*handler);
  }
}

TEST_F(PSObserverTranslation, SlaveBehavioursAreTheOnlyBehaviours)
{
  // The first block has a property inside and the second has extra words after its type, and both
  // still give a behaviour. Follow is no known type and adds nothing, which leaves two.
  engine::PSParticleSystem3D* technique =
      translateTechnique("  behaviour Slave\n  {\n   speed 3\n  }\n  behaviour Slave extra words\n  {\n  }\n"
                         "  behaviour Follow\n  {\n  }");
  ASSERT_NE(technique, nullptr);
  ASSERT_EQ(technique->readBehaviourTemplates().size(), 2u);
  for (engine::PSBehaviour* behaviour : technique->readBehaviourTemplates())
  {
    EXPECT_NE(dynamic_cast<engine::PSSlaveBehaviour*>(behaviour), nullptr);
    EXPECT_EQ(behaviour->factoryKey, "Slave");
  }
}

TEST_F(PSObserverTranslation, MeshSurfaceAndSlaveEmitterProperties)
{
  // Emitters are needed only in this test, so the helper is a local lambda. It captures this to
  // reach the fixture's translateTechnique.
  const auto emitterOf = [this](const std::string& type, const std::string& body) -> engine::PSEmitter*
  {
    engine::PSParticleSystem3D* technique =
        translateTechnique("  emitter " + type + " e\n  {\n   " + body + "\n  }");
    return technique != nullptr && !technique->readEmitters().empty() ? technique->readEmitters().front()
                                                                      : nullptr;
  };
  // The order of the properties matters. The mesh description takes the distribution in force when
  // the mesh name is read, so edge, given first, reaches it as 4. The scale may follow the name.
  auto* before = dynamic_cast<engine::PSMeshSurfaceEmitter*>(emitterOf(
      "MeshSurface", "mesh_surface_distribution edge\n mesh_name rock.mesh\n mesh_surface_scale 2 3 4"));
  // dynamic_cast passes a null pointer through, so this one check covers both a refused emitter
  // and one of another class.
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->meshName, "rock.mesh");
  ASSERT_NE(before->readMeshDescription(), nullptr);
  EXPECT_EQ(before->readMeshDescription()->distribution, 4);
  EXPECT_EQ(before->meshScale.y, 3.0f);
  auto* after = dynamic_cast<engine::PSMeshSurfaceEmitter*>(emitterOf(
      "MeshSurface", "mesh_surface_mesh_name rock.mesh\n mesh_surface_distribution heterogeneous_2\n "
                     "mesh_surface_distribution vertex"));
  ASSERT_NE(after, nullptr);
  // Here the name comes first. The emitter's own field ends at 2, while the description made
  // earlier is not updated and still holds 0.
  EXPECT_EQ(after->triangleDistribution, 2);
  EXPECT_EQ(after->readMeshDescription()->distribution, 0) << "the set keeps the distribution of its making";

  auto* slave = dynamic_cast<engine::PSSlaveEmitter*>(
      emitterOf("Slave", "master_technique_name flames\n master_emitter_name spout"));
  ASSERT_NE(slave, nullptr);
  EXPECT_EQ(slave->masterTechniqueName, "flames");
  EXPECT_EQ(slave->masterEmitterName, "spout");
  EXPECT_TRUE(slave->masterEmitterNameGiven);
}

} // namespace psobservertranslation_test
