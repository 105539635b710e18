#pragma once
#include <array>
#include <cstddef>

// Every layout number of the puzzle screen, by screen type 0..4. Positions are design points of the
// 800-wide screen; board values are in board coordinates, the y values fractions of the board height.
struct GameSceneLayout {
    float topBarHeight;
    float boardCentreY;
    float boardHeight;
    float previewScale;
    float previewY;

    float pictureRowY[2];  // upper, lower (fractions)
    float pictureColumnX[2];
    float borderScale;
    float holderScale;  // times the content scale factor
    float hintRowY;
    float keyRowY[2];                        // upper, lower (fractions)
    float upperRowY, singleRowY, lowerRowY;  // answer rows (fractions)

    // Screen types outside 0..4 use type 1's numbers.
    static const GameSceneLayout& forScreenType(int screenType);
};

// Numbers shared by every screen type.
struct GameSceneMetrics {
    static constexpr float kRootWidth = 1250;
    static constexpr float kBackgroundHeight = 1280;
    static constexpr float kBarButtonDropType0 = 35;
    static constexpr float kBackX = 70, kCoinsBarX = 400, kCoinLabelX = 410, kMenuX = 730;
    static constexpr float kCoinLabelSize = 40;
    static constexpr float kHintButtonX[3] = {140, 400, 660};
    static constexpr float kKeyX0 = 49, kKeyPitch = 78;
    static constexpr int kKeysPerRow = 10, kKeyCount = 20;
    // Answer row: character i of n sits at kRowX0 - kRowHalfPitch * n + kKeyPitch * i.
    static constexpr float kRowX0 = 439, kRowHalfPitch = 39;
    static constexpr unsigned char kPreviewDimOpacity = 200;
    static constexpr float kHomeTransitionTime = 0.2f;
    static constexpr float kPrepareHomeDelay = 0.35f;
    static constexpr int kTouchPriority = 19;
};
