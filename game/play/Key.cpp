#include "game/play/Key.h"

#include "engine/action/Actions.h"
#include "engine/platform/Log.h"
#include "game/core/GameEvents.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"

namespace {
const char* const kTag = "Key";
const std::string kCheckEventName = events::kCheckKeyStatus;
}  // namespace

ZGame* Key::s_Game = ZGame::getInstance();
int Key::s_NoOfLetters = 0;
int Key::s_NoOfMoved = 0;
int Key::s_NoOfMoving = 0;
int Key::s_LocalZOrder = Key::kBaseZOrder;

Key* Key::createKey(const eng::Vec2& position) {
    // The store is made once per process in a game; a test run makes a new one for every launch.
    s_Game = ZGame::getInstance();
    auto* key = new Key();
    if (!key->initWithSpriteFrameName(kFrame) || !key->hasPicture()) {
        ENG_LOGE(kTag, "no key: the sprite frame %s is not loaded", kFrame);
        delete key;
        return nullptr;
    }
    key->autorelease();
    key->homePosition = position;
    key->setPosition(position);
    key->initLabel();
    return key;
}

void Key::initLabel() {
    label = ZLabel::create("", kLetterSize, false);
    if (!label) return;
    const eng::Size size = getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    label->setColor(kLetterColor);
    addChild(label);
}

void Key::setLetter(const std::string& letter) {
    if (label) label->setString(letter);
}

std::string Key::getLetter() const {
    return label ? label->getString() : std::string();
}

bool Key::moveTo(eng::Sprite* target) {
    if (slot || !target) return false;
    setLocalZOrder(++s_LocalZOrder);
    slot = target;
    target->setName(getLetter());
    ++s_NoOfMoved;
    ++s_NoOfMoving;
    ++flightsInTheAir;
    runAction(eng::Sequence::create({eng::MoveTo::create(kFlightTime, target->getPosition()),
                                     eng::CallFunc::create([this] { landed(); })}));
    return true;
}

void Key::landed() {
    --s_NoOfMoving;
    --flightsInTheAir;
    // Only the flight that lands last, with every slot taken, asks for the check; a key taken back
    // before its flight ended still counts its landing here.
    if (s_NoOfMoving == 0 && s_NoOfMoved == s_NoOfLetters) s_Game->sendCustomEvent(kCheckEventName);
}

void Key::resetPosition(bool animated) {
    if (!slot) return;
    slot->setName("");
    slot = nullptr;
    if (animated) {
        setLocalZOrder(++s_LocalZOrder);
        // A flight still on its way to a slot keeps running; this later move ends at home.
        runAction(eng::MoveTo::create(kFlightTime, homePosition));
    } else {
        // At home at once means the flight to the slot must not carry the key back there.
        abandonFlights();
        setLocalZOrder(kBaseZOrder);
        setPosition(homePosition);
    }
    --s_NoOfMoved;
}

void Key::animateWrong() {
    if (!label) return;
    label->setColor(kWrongColor);
    label->runAction(
        eng::Sequence::create({eng::DelayTime::create(kWrongFlashTime),
                               eng::CallFunc::create([l = label] { l->setColor(kLetterColor); })}));
}

Key::~Key() {
    s_NoOfMoving -= flightsInTheAir;
}

void Key::cleanup() {
    eng::Sprite::cleanup();
    s_NoOfMoving -= flightsInTheAir;
    flightsInTheAir = 0;
    // Nor does a key on a slot of a screen torn down count as placed: a later screen that sets up no
    // puzzle (the catalogue done) would otherwise read the last puzzle's count.
    if (slot) --s_NoOfMoved;
    slot = nullptr;
}

void Key::abandonFlights() {
    if (flightsInTheAir == 0) return;
    stopAllActions();
    // Those landings will not come; the flights of other keys still decide when the check is sent.
    s_NoOfMoving -= flightsInTheAir;
    flightsInTheAir = 0;
}

void Key::setNoOfLetters(int n) {
    s_NoOfMoved = 0;
    s_NoOfLetters = n;
}
