// The class registry: registration, lookups, creation and the copying of members down the class tree.
#include "world/gameobjectfactory.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/world_fixture.h"
#include "world/gameobject.h"

namespace {

using luatest::WithoutLineNumbers;

// Root, Zeta and Alpha form a chain three levels deep, the shortest in which a member can need two
// copying steps to reach the last class.
class Root : public GameObject {
  GAME_OBJECT_CLASS(Root)
};
class Zeta : public Root {
  GAME_OBJECT_CLASS(Zeta)
 public:
  int32_t level = 0;
};
// Sorts before its parent, so the walk meets it first.
class Alpha : public Zeta {
  GAME_OBJECT_CLASS(Alpha)
 public:
  // Registered under the script name "pos", which Root already uses for its own position, so
  // propagation meets a clash of names it has to settle.
  math3::Vec3<double> own_pos;
};

GAME_OBJECT_CLASS_VALUES(Root);
GAME_OBJECT_CLASS_VALUES(Zeta);
GAME_OBJECT_CLASS_VALUES(Alpha);

// A registry of its own, filled as the static initialisers fill the program's one.
class GameObjectFactoryTest : public ::testing::Test {
 protected:
  // The body runs before the member list is destroyed, so the pointers can still be read. Going
  // through a set deletes a factory once even if it stands at several indices, and deleting a null
  // entry does nothing.
  ~GameObjectFactoryTest() override {
    std::set<GameObjectFactoryAbstract*> owned(list.by_index.begin(), list.by_index.end());
    for (GameObjectFactoryAbstract* f : owned) delete f;
  }

  // Registers each parent ahead of its child, which gives the indices 1, 2 and 3. The empty parent
  // name of Root records no inheritance pair. Only a class's own members are added here; inherited
  // ones arrive when a test calls PropagateInheritance. Since f is reused, an ADD_DATA_MEMBER line
  // must stay below the registration it belongs to.
  void RegisterTree() {
    GameObjectFactoryAbstract* f = RegisterGameObjectClass<Root>(&list, "Root", "");
    ADD_DATA_MEMBER(f, Root, pos, "pos");
    ADD_DATA_MEMBER(f, Root, faction, "faction");
    f = RegisterGameObjectClass<Zeta>(&list, "Zeta", "Root");
    ADD_DATA_MEMBER(f, Zeta, level, "level");
    f = RegisterGameObjectClass<Alpha>(&list, "Alpha", "Zeta");
    ADD_DATA_MEMBER(f, Alpha, own_pos, "pos");
  }

  GameObjectFactoryList list;
};

TEST_F(GameObjectFactoryTest, RegistersInOrderFromIndexOneAndLogsEachClass) {
  testsupport::CaptureStreams cap;
  RegisterTree();
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:Register) Reg 'Root' = 1\n(N:Register) Reg 'Zeta' = 2\n(N:Register) Reg 'Alpha' = 3\n");
  // The type id and the factory pointer are statics of the class, while the list is new for each
  // test. RegisterTree therefore has to run in a test before either is used, so that they refer to
  // the current list.
  EXPECT_EQ(Root::class_type_id, 1);
  EXPECT_EQ(Alpha::class_type_id, 3);
  EXPECT_EQ(list.GetTypeIndex("Zeta"), 2);
  EXPECT_EQ(list.GetTypeName(3), "Alpha");
  EXPECT_EQ(list.FindFactory("Alpha"), Alpha::class_factory);
  EXPECT_EQ(list.GetFactoryByIndex(1), Root::class_factory);
  EXPECT_EQ(list.inheritance.at("Alpha"), "Zeta");
  EXPECT_EQ(list.inheritance.count("Root"), 0u);
}

// A name leads to the factory registered last, here index 4, but index 1 keeps its name, so a type
// id given out earlier still resolves to "Root".
TEST_F(GameObjectFactoryTest, SecondRegistrationWarnsAndTakesTheName) {
  RegisterTree();
  testsupport::CaptureStreams cap;
  auto* again = new GameObjectFactory<Root>();
  EXPECT_EQ(list.Register("Root", again), 4);
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:Register) Factory 'Root' is already registered!!!\n(N:Register) Reg 'Root' = 4\n");
  EXPECT_EQ(list.FindFactory("Root"), again);
  EXPECT_EQ(list.GetTypeName(1), "Root");
}

// The return value 0 is the only sign that the pair was refused; the parent recorded first, Zeta,
// is left in place.
TEST_F(GameObjectFactoryTest, FirstPairStaysWhenAChildIsGivenASecondParent) {
  RegisterTree();
  EXPECT_EQ(list.AddInheritance("Alpha", "Root"), 0);
  EXPECT_EQ(list.inheritance.at("Alpha"), "Zeta");
}

TEST_F(GameObjectFactoryTest, UnknownNamesAndIndicesFindNothingAndLogNothing) {
  RegisterTree();
  testsupport::CaptureStreams cap;
  EXPECT_EQ(list.GetTypeIndex(""), -1);
  EXPECT_EQ(list.GetTypeIndex("Nope"), -1);
  EXPECT_EQ(list.FindFactory("Nope"), nullptr);
  EXPECT_EQ(list.New("Nope"), nullptr);
  // With three classes registered the valid indices are 1 to 3, so these values lie just outside
  // both ends; 0 is never a class.
  for (int index : {-1, 0, 4}) {
    EXPECT_EQ(list.GetFactoryByIndex(index), nullptr) << index;
    EXPECT_EQ(list.GetTypeName(index), "") << index;
    EXPECT_EQ(list.NewByTypeIndex(index), nullptr) << index;
  }
  EXPECT_EQ(cap.Out(), "");
}

TEST_F(GameObjectFactoryTest, CreatesByNameAndByIndex) {
  RegisterTree();
  PGameObject by_name = list.New("Zeta");
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(by_name->GetClassName(), "Zeta");
  EXPECT_EQ(by_name->GetTypeID(), 2);
  // A count of one means that by_name holds the sole reference. A further one left over from
  // creation would keep the object from ever being freed.
  EXPECT_EQ(by_name->RefCount(), 1);
  PGameObject by_index = list.NewByTypeIndex(3);
  ASSERT_NE(by_index, nullptr);
  EXPECT_EQ(by_index->GetClassName(), "Alpha");
}

// Alpha starts with type and pos, Zeta with type and level, Root with type, pos and faction. Root
// must be copied into Zeta before Zeta is copied into Alpha, or faction would not reach Alpha. A
// name the child already has is skipped, which is why both children end with four members rather
// than more.
TEST_F(GameObjectFactoryTest, PropagationAppliesParentsFirstAndOwnMembersWin) {
  RegisterTree();
  testsupport::CaptureStreams cap;
  list.PropagateInheritance();
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:PropagateInheritance) [Mirrane] PropagateInheritance()\n"
            "(N:InheritTo) Root-->Zeta\n"
            "(N:InheritTo) Zeta-->Alpha\n"
            "(N:PropagateInheritance) [Mirrane] PropagateInheritance() done\n");

  const auto& members = Alpha::class_factory->members;
  EXPECT_EQ(members.size(), 4u);  // type, pos, level, faction
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument in two. The lines with a single template argument do without them.
  EXPECT_EQ(members.at("pos").push, (&PushMember<Alpha, &Alpha::own_pos>));
  EXPECT_EQ(members.at("type").push, &PushClassName<Alpha>);
  EXPECT_EQ(members.at("level").push, (&PushMember<Zeta, &Zeta::level>));
  EXPECT_EQ(*members.at("type").type, typeid(char[1]));
  EXPECT_EQ(Zeta::class_factory->members.size(), 4u);  // type, level, pos, faction
  EXPECT_EQ(Zeta::class_factory->members.at("pos").push, (&PushMember<Root, &Root::pos>));
  // An applied pair keeps its key but loses its parent name. That empty name marks the work as
  // done, so a later propagation has nothing to copy for this class.
  EXPECT_TRUE(list.inheritance.at("Alpha").empty());
}

TEST_F(GameObjectFactoryTest, SecondPropagationOnlyLogs) {
  RegisterTree();
  list.PropagateInheritance();
  testsupport::CaptureStreams cap;
  list.PropagateInheritance();
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:PropagateInheritance) [Mirrane] PropagateInheritance()\n"
            "(N:PropagateInheritance) [Mirrane] PropagateInheritance() done\n");
  EXPECT_EQ(Alpha::class_factory->members.size(), 4u);
}

// The added pair closes the ring Alpha, Zeta, Root, Alpha. The walk starts at Alpha, climbs
// through Zeta and Root and comes back to Alpha, where the error is raised. The closing "done"
// line is missing because the whole propagation ends there.
TEST_F(GameObjectFactoryTest, InheritanceCycleStopsPropagationWithAnErrorLine) {
  RegisterTree();
  list.inheritance["Root"] = "Alpha";
  testsupport::CaptureStreams cap;
  list.PropagateInheritance();
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:PropagateInheritance) [Mirrane] PropagateInheritance()\n"
            "(N:InheritTo) [Mirrane subsystem error] Alpha inheriting from Zeta : inheritance cycle!\n");
}

// AddInheritance accepts a parent name that no factory has; the gap shows only when the pair is
// applied. The death check runs the call in a child process, so this process goes on with its list
// unpropagated.
TEST_F(GameObjectFactoryTest, PairNamingAnUnregisteredParentStopsTheProgram) {
  RegisterTree();
  list.AddInheritance("Root", "Ghost");
  // The error line goes to standard output; the assertion text to the error stream.
  EXPECT_DEATH(list.PropagateInheritance(), "factory of an inheritance pair exists");
}

TEST(WorldFactoryList, DuplicateNameWarnsAndUnknownNameGivesNull) {
  // Both factories are locals declared ahead of the list, so they outlive the raw pointers it
  // stores.
  struct NoWorld : WorldFactoryAbstract {
    World* New(void*) override { return nullptr; }
  } a, b;
  WorldFactoryList list;
  testsupport::CaptureStreams cap;
  list.Register("w", &a);
  list.Register("w", &b);
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:Register) !!! Error: world factory 'w' is already registered !!!\n");
  EXPECT_EQ(list.factories.at("w"), &b);
  EXPECT_EQ(list.New("none", nullptr), nullptr);
}

// The program's own registry, as the static initialisers of the world's classes fill it.
class ProgramRegistry : public worldtest::LuaTableTest {};

// Indices follow the order of registration, so 1 and 2 hold only while these two classes are
// registered ahead of the others.
TEST_F(ProgramRegistry, WorldClassesComeFirstWithTheirMembers) {
  GameObjectFactoryList* list = GlobGameObjectFactory();
  EXPECT_EQ(list->GetTypeIndex("GameObject"), 1);
  EXPECT_EQ(list->GetTypeIndex("RotatableObject"), 2);
  EXPECT_EQ(GameObject::class_factory->members.size(), 18u);
  EXPECT_EQ(RotatableObject::class_factory->members.size(), 20u);
  EXPECT_EQ(RotatableObject::class_factory->members.at("type").push, &PushClassName<RotatableObject>);
}

// The unknown key is passed over without failing the creation, and sound_gain, absent from the
// table, keeps its default of 1. The final stack height of one shows that the table is still there
// and nothing was left on top of it.
TEST_F(ProgramRegistry, CreatesFromATableNamingTheClass) {
  Push("{type = 'RotatableObject', faction = 4, nope = 1}");
  PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetClassName(), "RotatableObject");
  EXPECT_EQ(o->faction, 4);
  EXPECT_EQ(o->sound_gain, 1.0f);
  EXPECT_EQ(o->RefCount(), 1);
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(ProgramRegistry, TableWithoutAKnownClassCreatesNothing) {
  // A name that is not registered, no type at all, and a type that is not a string all end in
  // null.
  for (const char* table : {"{type = 'Nope'}", "{faction = 1}", "{type = {}}"}) {
    Push(table);
    EXPECT_EQ(GlobGameObjectFactory()->NewFromLua(&m), nullptr) << table;
    lua_pop(L, 1);
  }
}

}  // namespace
