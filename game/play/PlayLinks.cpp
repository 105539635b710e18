#include "game/play/PlayLinks.h"

PlayLinks& PlayLinks::get() {
    static PlayLinks links;
    return links;
}
