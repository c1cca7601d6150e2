// The container of containers passes every operation on to its members in their order.
#include "world/gameobjectlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes its own letter with each call, so the shared log shows both which member was reached and
// in what order. It keeps only a pointer to the log, which therefore has to outlive it.
class Recorder : public GameObjectList {
 public:
  Recorder(std::vector<std::string>* log, char name) : log_(log), name_(name) {}
  void Draw3D(ObjectView*) override { Note("draw"); }
  void DrawDepth3D(ObjectView*) override { Note("depth"); }
  void DrawHUD(ObjectView*, bool flag) override { Note(flag ? "hud+" : "hud-"); }
  void Update(World*, double dt) override { Note("update " + std::to_string(dt)); }
  void AddToCollisionDetector(World*, CollisionDetector* d) override { Note(d ? "detector" : "none"); }

 private:
  void Note(const std::string& what) { log_->push_back(std::string(1, name_) + " " + what); }
  std::vector<std::string>* log_;
  char name_;
};

TEST(GameObjectListList, PassesEachOperationToItsMembersInOrder) {
  std::vector<std::string> log;
  PGameObjectList all = new GameObjectListList();
  // Add is reached through the derived type, while the operations below go through the base
  // pointer, as a caller holding any list would make them.
  auto* lists = static_cast<GameObjectListList*>(all.get());
  lists->Add(new Recorder(&log, 'a'));
  lists->Add(new Recorder(&log, 'b'));
  all->Update(nullptr, 0.5);
  all->DrawHUD(nullptr, true);
  all->Draw3D(nullptr);
  all->DrawDepth3D(nullptr);
  // The address is only tested for null by the recorder and never used as a detector, so any
  // non-null pointer will do.
  all->AddToCollisionDetector(nullptr, reinterpret_cast<CollisionDetector*>(&log));
  EXPECT_EQ(log,
            (std::vector<std::string>{"a update 0.500000", "b update 0.500000", "a hud+", "b hud+", "a draw",
                                      "b draw", "a depth", "b depth", "a detector", "b detector"}));
}

}  // namespace
