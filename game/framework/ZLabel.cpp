#include "game/framework/ZLabel.h"

#include "engine/core/Director.h"
#include "engine/resource/FontCache.h"

#include <new>

ZLabel* ZLabel::create(const std::string& text, float size, bool bold) {
    auto* label = new (std::nothrow) ZLabel();
    if (!label) return nullptr;
    label->init(text, size, bold);
    label->autorelease();
    return label;
}

void ZLabel::warm(const std::string& text, float size, bool bold) {
    const float csf = eng::Director::getInstance()->getContentScaleFactor();
    eng::FontCache::getInstance()->warm(fontFileFor(bold), eng::Label::pixelSizeFor(size, csf), text);
}

bool ZLabel::init(const std::string& text, float size, bool bold) {
    // Font first, then the text, then the alignments: the label is built left/top aligned until here.
    // A missing font still gives a valid, empty label (logged once by the engine).
    initWithTTF("", fontFileFor(bold), size, eng::Size::ZERO, getHorizontalAlignment(),
                getVerticalAlignment());
    setString(text);
    setHorizontalAlignment(eng::TextHAlignment::Center);
    setVerticalAlignment(eng::TextVAlignment::Center);
    return true;
}
