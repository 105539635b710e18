#pragma once
#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace eng {

// Remembers the links it was asked to open (only allowed ones reach it).
class RecordingUrlOpener : public UrlOpener {
public:
    const std::vector<std::string>& opened() const { return m_opened; }

protected:
    bool doOpen(const std::string& url) override {
        m_opened.push_back(url);
        return true;
    }

private:
    std::vector<std::string> m_opened;
};

}  // namespace eng
