#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "game/framework/ZDialog.h"

namespace eng {
class EventListenerTouchOneByOne;
class LayerColor;
class Sprite;
class Texture;
}  // namespace eng

// The coin store: one picture of the five coin packs with their buy buttons. A tap on a pack's buy
// button asks the host to start that purchase (PCStartPurchase); the store stays open, and each tap
// sends another request. The host reports only completed purchases (handleIAPComplete), which credits
// the coins and closes the store with "EVENT_HIDE_STORE_DIALOG"; a failed or cancelled purchase changes
// nothing.
class StoreDialog : public ZDialog {
public:
    // Before the dialog base's listener, so a tap on the picture is the store's; one elsewhere still
    // goes to the base, which takes every touch while the dialog is attached.
    static constexpr int kTouchPriority = -15;
    static constexpr const char* kPicture = "iap-screen.png";

    // Null when the dialog cannot be built; otherwise autoreleased, attached to `host`, not yet shown.
    static StoreDialog* createDialog(eng::LayerColor* host);

    // The product whose buy button holds `p`, a point in the store picture's own coordinates (origin at
    // its lower left corner); 0 for none.
    static int productAt(eng::Vec2 p);

    void onEnter() override;
    void onExit() override;
    void onNewCustomEvent(std::string name) override;
    std::string getDescription() const override { return "StoreDialog"; }

    eng::Sprite* getStorePicture() const { return storePicture; }

protected:
    friend class ZDialog;
    StoreDialog();
    ~StoreDialog() override;
    virtual bool init(eng::LayerColor* host);

private:
    // A frame's share of a window renderer's copy of the picture (what the splash hands it a frame).
    static constexpr std::size_t kRendererBytesPerFrame = 2u << 20;
    static constexpr const char* kPictureUploadKey = "store_picture_upload";
    // Shows the picture once the renderer holds its copy (at once without a renderer).
    void showPicture(eng::Texture* texture);
    bool onPictureTouchBegan(eng::Vec2 world) const;
    void onPictureTouchEnded(eng::Vec2 world);

    eng::RefPtr<eng::Sprite> storePicture;
    // Alive as long as the dialog: a picture load finding it gone belongs to a store already closed.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Stores in existence: the picture leaves the cache only when the last one has gone (a store opened
    // over another replaces it, and may be waiting for the same picture).
    static int s_stores;
    eng::RefPtr<eng::EventListenerTouchOneByOne> storeListener;
};
