#pragma once
#include <memory>
#include <string>

// The puzzle catalogue, "levels.json": a JSON array of puzzles, each an object with the answer text "w"
// and the picture folder "i". Parsed once at launch; read by position afterwards.
class Catalogue {
public:
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Reads "levels.json" from the asset root and parses it with the default options. A missing,
    // damaged or non-array file leaves the catalogue empty, logged.
    void load();
    // Number of puzzles (0 when the file was missing or malformed).
    int size() const;
    // The text member `member` of the puzzle at `position`; empty, logged once, when the catalogue has no
    // such puzzle or the puzzle no such text.
    std::string member(int position, const char* member) const;

private:
    struct Document;
    std::unique_ptr<Document> m_document;
};
