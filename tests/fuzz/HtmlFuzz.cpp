// The desktop web view's page reading: the input is a page, bounded in depth, parsed, laid out and drawn
// by litehtml through the view, its title and links read, as a bundled page is shown.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/backend/html/HtmlDepthLimit.h"
#include "engine/backend/html/HtmlWebView.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::launchGameOnce();
    const std::string page(reinterpret_cast<const char*>(data), size);
    bool flattened = false;
    const std::string bounded = eng::HtmlDepthLimit::bound(page, flattened);
    if (!flattened && bounded != page) __builtin_trap();  // a page within the limit is shown as written

    eng::HtmlWebView view;
    view.setFrame(eng::Rect(0, 0, 800, 1416));
    view.loadHtml(page, "https://fuzz.test/page.html");
    (void)view.title();
    (void)view.links();
    (void)view.pageHeight();
    view.scrollTo(eng::Vec2(0, 1e6f));
    return 0;
}
