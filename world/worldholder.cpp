#include "world/worldholder.h"

#include "world/world.h"

World* GetWorld() {
  static World* world = new World();
  return world;
}

WorldHolder* GlobWorldHolder() {
  static WorldHolder* holder = new WorldHolder();
  return holder;
}
