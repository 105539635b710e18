#pragma once
#include "engine/scene/Node.h"

namespace eng {

// The root of a screen: as large as the visible area, positioned by its lower-left corner.
class Scene : public Node {
public:
    Scene() = default;
    static Scene* create();
    bool init() override;
    std::string getDescription() const override { return "Scene"; }
};

}  // namespace eng
