#pragma once
// Fades an overlay object together with everything under it: the group's alpha multiplies the
// alpha of every image and text drawn in its subtree, and groups inside groups multiply. A
// dialog fades in and out as one piece this way, whatever colours its parts have. A group at
// alpha 0 is not drawn at all, but it still takes touches: hiding a control is deactivating it.

#include "engine/core/component.hpp"

namespace engine {

class OverlayGroup : public Cloneable<OverlayGroup> {
  public:
    float alpha = 1;
};

}  // namespace engine
