/*
 * Holds one row of puzzle screen measurements per screen type and hands out the row for a given
 * type.
 */
#include "game/play/GameSceneLayout.h"

namespace {

// Types 0 and 1 share the board geometry, as do types 3 and 4. Columns as in GameSceneLayout.
// clang-format off
constexpr std::array<GameSceneLayout, 5> kLayouts = {{
    {170, 800, 1200, 2.9f, 975, {0.88f, 0.63f}, {256, 544}, 1.3f, 1.29f, 0.2525f, {0.155f, 0.06f}, 0.445f,
     0.3975f, 0.35f},
    {100, 700, 1150, 2.9f, 975, {0.88f, 0.63f}, {256, 544}, 1.3f, 1.29f, 0.2525f, {0.155f, 0.06f}, 0.445f,
     0.3975f, 0.35f},
    {100, 640, 1050, 2.4f, 910, {0.895f, 0.65f}, {270, 530}, 1.157f, 1.15f, 0.255f, {0.15f, 0.05f}, 0.46f,
     0.41f, 0.36f},
    {100, 605, 1020, 2.05f, 870, {0.88f, 0.66f}, {287, 513}, 1.0f, 1.0f, 0.28f, {0.17f, 0.07f}, 0.49f, 0.44f,
     0.39f},
    {100, 525, 1020, 1.86f, 762, {0.88f, 0.66f}, {287, 513}, 1.0f, 1.0f, 0.28f, {0.17f, 0.07f}, 0.49f, 0.44f,
     0.39f},
}};
// clang-format on

}  // namespace

const GameSceneLayout& GameSceneLayout::forScreenType(int screenType) {
    // The range is tested on the signed value, before the cast could turn a negative type into a
    // huge index. Types -1 and 5 both get row 1, while 4 gets the last row.
    if (screenType < 0 || screenType >= static_cast<int>(kLayouts.size())) return kLayouts[1];
    return kLayouts[static_cast<std::size_t>(screenType)];
}
