#include "render/acideffect.h"

#include "glhelper/config/globalsmanager.h"

AcidEffect* GetAcidEffect() {
  static GlobalObjectHolder<AcidEffect> holder;
  return holder.Get();
}
