#pragma once
// The asset names the game's sources ask for: every string literal in game/ that reads as a file
// name with an asset extension. Names assembled at run time (the puzzle pictures) are not literals;
// the catalogue tests cover those.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct CodeName {
    std::string name;
    std::string where;  // "game/play/GameScene.cpp:131", for the failure message
};

// The string literals of C++ source text, in order, each with its line; comments, character
// literals and raw strings are skipped (an asset name in a comment is not a use).
struct Literal {
    std::string text;
    int line = 0;
};
std::vector<Literal> stringLiterals(std::string_view source);

// True for a literal that names an asset file: a relative path of letters, digits, space, "_", "-",
// "/" and "." ending in an extension the engine loads (.png .webp .plist .mp3 .ttf .json).
bool looksLikeAssetName(std::string_view literal);

// Every asset name used in the .h and .cpp files under `sourceDir`, sorted by name, one entry per
// distinct name (the first place it appears); `where` is relative to `relativeTo`.
std::vector<CodeName> assetNamesInSources(const std::filesystem::path& sourceDir,
                                          const std::filesystem::path& relativeTo);

}  // namespace assets
