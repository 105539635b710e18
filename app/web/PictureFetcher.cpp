// This file carries JavaScript in EM_JS and EM_ASM blocks, which clang-format would break ("===" into
// "== ="): it is formatted by hand.
// clang-format off
#include "app/web/PictureFetcher.h"

#include <emscripten.h>

#include "engine/platform/Log.h"
#include "game/core/ZGame.h"

namespace {
constexpr const char* kTag = "PictureFetcher";
std::set<std::string> s_requested;  // fetched or on their way
int s_fetched = 0;
int s_pending = 0;

// All pictures of one folder, written into the asset folder only once every one has arrived, so the
// loader never sees half a puzzle.
EM_JS(void, picturo_fetch_folder, (const char* folderText, int count), {
    const folder = UTF8ToString(folderText);
    const base = "assets/images/" + folder + "/";
    // Until the service worker is in charge (it keeps what it fetches), the pictures go into its
    // cache from here, so that the puzzle of a first visit plays offline on the next.
    const keep = (url, response) => {
        try {
            if (!window.caches || !window.isSecureContext || !window.picturoBuild) return;
            if (navigator.serviceWorker && navigator.serviceWorker.controller) return;
            caches.open("picturo-pictures-" + picturoBuild.version).then((c) => c.put(url, response)).catch(() => {});
        } catch (e) {
        }
    };
    const fetches = [];
    for (let i = 1; i <= count; ++i) {
        const url = base + i + ".webp";
        fetches.push(fetch(url).then((r) => {
            if (!r.ok) throw new Error(url + ": HTTP " + r.status);
            keep(url, r.clone());
            return r.arrayBuffer();
        }));
    }
    const report = (ok) => {
        const text = allocateUTF8(folder);
        Module._picturo_pictures_fetched(text, ok ? 1 : 0);
        _free(text);
    };
    Promise.all(fetches).then((buffers) => {
        const dir = "/assets/images/" + folder;
        try { FS.mkdir("/assets/images"); } catch (e) {}
        try { FS.mkdir(dir); } catch (e) {}
        buffers.forEach((b, i) => FS.writeFile(dir + "/" + (i + 1) + ".webp", new Uint8Array(b)));
        report(true);
    }).catch((e) => {
        console.warn("picturo: " + e);
        report(false);
    });
});
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void picturo_pictures_fetched(const char* folder, int ok) {
    PictureFetcher::onFetched(folder ? folder : "", ok != 0);
}

void PictureFetcher::onFetched(const std::string& folder, bool ok) {
    --s_pending;
    if (ok) {
        ++s_fetched;
        return;
    }
    ENG_LOGW(kTag, "the pictures of \"%s\" could not be fetched; trying again later", folder.c_str());
    s_requested.erase(folder);
}

int PictureFetcher::fetchedFolders() {
    return s_fetched;
}

int PictureFetcher::pendingFetches() {
    return s_pending;
}

void PictureFetcher::update() {
    ZGame* game = ZGame::getInstance();
    const int index = game->getIndex();
    // A failed fetch is tried again once the player moves on.
    if (index == m_index && s_pending > 0) return;
    m_index = index;
    const int count = game->getLevelCount();
    for (int k = index; k < index + kAhead && k < count; ++k) {
        if (k < 0) continue;
        const std::string folder = game->getImage(k);
        // The catalogue's folder names are checked by the asset pipeline; a path is never made of
        // anything else.
        if (folder.empty() || folder.find_first_not_of("0123456789") != std::string::npos) continue;
        if (!s_requested.insert(folder).second) continue;
        ++s_pending;
        picturo_fetch_folder(folder.c_str(), kPicturesPerPuzzle);
    }
}
// clang-format on
