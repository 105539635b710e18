/*
 * Sizes a new node to the Director's visible area and centres its anchor point, which its position
 * is told to ignore.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace eng {

Scene* Scene::create() {
    return createWithInit<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng
