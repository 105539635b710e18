#pragma once
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace eng {

class SpriteFrame;
class Texture;

// A picture: a sprite frame from a sheet, a whole image file, or a cached texture.
//
// The content size is the picture's size in points (pixels / content scale factor) each time a picture is
// set; the picture is drawn stretched over the content size, so setContentSize afterwards stretches it.
// A frame or file that cannot be found gives an empty sprite (no picture, size 0) and one log line per name;
// its image name is still the requested one, so the automation tree shows what was asked for.
class Sprite : public Node {
public:
    // An empty sprite.
    static Sprite* create();
    // A picture file through the texture cache (kept there under its name).
    static Sprite* create(const std::string& imageFile);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);

    bool init() override;
    bool initWithFile(const std::string& imageFile);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);

    // Each of these replaces the picture and resets the content size to the new picture's size.
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    void setTexture(Texture* texture);
    void setTexture(const std::string& imageFile);
    // Replaces the picture but keeps the current content size: the new picture is stretched over it
    // (a placeholder taking the real picture when it has loaded).
    void setTextureKeepingSize(Texture* texture);

    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    Texture* getTexture() const { return m_texture.get(); }
    // The frame name or texture path the picture came from ("" for an unnamed texture).
    const std::string& getImageName() const { return m_imageName; }
    // True when the sprite has a picture to draw.
    bool hasPicture() const { return m_texture; }

    // The picture's own size in points, whatever the content size.
    Size getPictureSize() const;

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) override;
    std::string getDescription() const override { return "Sprite"; }

protected:
    Sprite();
    ~Sprite() override;

    // Sets what is drawn. rectPx: the region in the texture as unrotated width/height; rotated: stored
    // turned 90° clockwise; offsetPx: trimmed centre minus original centre (y up); originalPx: untrimmed
    // size.
    void setPicture(Texture* texture, const Rect& rectPx, bool rotated, const Vec2& offsetPx,
                    const Size& originalPx, const std::string& imageName, SpriteFrame* frame);
    // Called after the picture changed; sets the content size to the picture's size.
    virtual void pictureChanged();

    // Texture coordinate (0..1) of a point of the unrotated region, given in pixels from its top-left corner.
    Vec2 texCoordAt(float u, float v) const;
    const Rect& getRegionPx() const { return m_rectPx; }
    Color4B vertexColor(uint8_t displayedOpacity) const;

private:
    RefPtr<Texture> m_texture;
    RefPtr<SpriteFrame> m_frame;
    std::string m_imageName;
    Rect m_rectPx;
    bool m_rotated = false;
    Vec2 m_offsetPx;
    Size m_originalPx;
};

}  // namespace eng
