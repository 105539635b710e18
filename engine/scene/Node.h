#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Action;
class Renderer;

// The base of every element of the scene graph.
//
// Children are kept sorted by local z-order, then by order of arrival. A parent retains its children.
// Opacity and colour multiply down the tree: a child's displayed opacity is its own opacity times its
// parent's displayed opacity / 255 (the same per channel for colour).
//
// A node's timers and actions advance only while the node is running, i.e. between onEnter and onExit,
// which happens while it belongs to the scene that the Director runs.
class Node : public Ref {
public:
    // Public so that derived nodes can be made by createWithInit; use create() to get a pooled one.
    Node();
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes this node from its parent with clean-up (actions and timers stopped).
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    // First child (in child order) with that tag / name, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Sorted by local z-order, then arrival. Do not keep the reference across changes of the tree.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // Changing the z-order also makes the node the newest arrival among its siblings of that z-order.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }

    // --- geometry ---
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(x, m_position.y); }
    void setPositionY(float y) { setPosition(m_position.x, y); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    // Normalised (0..1) point of the content that sits at the position and about which it scales/rotates.
    void setAnchorPoint(const Vec2& p) { m_anchorPoint = p; }
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    // When set, the content's lower-left corner sits at the position whatever the anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore) { m_ignoreAnchor = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    virtual void setContentSize(const Size& size) { m_contentSize = size; }
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScale(float sx, float sy) { m_scaleX = sx, m_scaleY = sy; }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    // The x scale; meaningful as "the" scale when both are equal.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise on screen.
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }

    // Axis-aligned box of the content in the parent's coordinates.
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // --- appearance ---
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    // Whether the displayed opacity / colour pass on to the children (on by default). When off, the
    // children show their own opacity / colour as if this node were fully opaque and white.
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // --- life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // Stops this node's actions and timers and those of its whole subtree.
    virtual void cleanup();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- timers (see Scheduler for the exact rules) ---
    void schedule(std::function<void(float)> callback, const std::string& key, float interval,
                  unsigned repeat, float delay);
    // Repeats forever every `interval` seconds.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame while running, before the keyed timers.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // --- drawing ---
    // Draws this node alone; `world` maps its content coordinates to design points. Empty in Node.
    virtual void draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity);
    // Children with z < 0, then this node, then the other children; invisible subtrees are skipped.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);

    // Type name shown by the automation `tree` ("Node", "Sprite", "Label"...).
    virtual std::string getDescription() const { return "Node"; }

protected:
    // Re-derives displayed opacity and colour from the parent's, down the subtree.
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);
    // What the children inherit.
    uint8_t cascadedOpacity() const { return m_cascadeOpacity ? m_displayedOpacity : 255; }
    Color3B cascadedColor() const { return m_cascadeColor ? m_displayedColor : Color3B::WHITE; }

private:
    void insertChild(Node* child, int z);
    void sortChildrenIfNeeded() const;
    void detachChild(std::size_t index, bool cleanup);
    Vec2 anchorInPoints() const;

    Node* m_parent = nullptr;
    mutable std::vector<RefPtr<Node>> m_children;
    // The same children as plain pointers, rebuilt lazily for getChildren().
    mutable std::vector<Node*> m_childView;
    mutable bool m_childrenDirty = false;
    mutable bool m_viewDirty = false;
    uint64_t m_arrival = 0;

    int m_tag = -1;
    std::string m_name;
    int m_localZOrder = 0;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    bool m_ignoreAnchor = false;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;

    bool m_visible = true;
    uint8_t m_opacity = 255, m_displayedOpacity = 255;
    Color3B m_color, m_displayedColor;
    bool m_cascadeOpacity = true, m_cascadeColor = true;

    bool m_running = false;
    bool m_transitionFinished = false;
};

}  // namespace eng
