/*
 * Turns the canvas's CSS size and pixel ratio into a bounded drawing buffer and a portrait frame
 * for the game. Two frames are compared by how the game classifies them, and a frame whose asset
 * directory is absent is rescaled to the other variant.
 */
#include "app/web/CanvasSizing.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

#include "engine/platform/Log.h"
#include "game/core/ScreenClassification.h"

CanvasMetrics CanvasSizing::measure(double cssWidth, double cssHeight, double ratio) {
    CanvasMetrics m;
    m.cssWidth = cssWidth > 0 ? cssWidth : 1;
    m.cssHeight = cssHeight > 0 ? cssHeight : 1;
    // An infinite ratio would bring the scale to 0 and the product to NaN; a NaN fails the first
    // test.
    m.ratio = ratio > 0 && std::isfinite(ratio) ? ratio : 1;
    const double w = m.cssWidth * m.ratio, h = m.cssHeight * m.ratio;
    double scale = std::min({1.0, kMaxCanvasSide / w, kMaxCanvasSide / h});
    // Upright: the frame is the canvas, so the canvas is bounded as the frame is.
    if (w <= h) scale = std::min({scale, kMaxFrameWidth / w, kMaxFrameHeight / h});
    m.pixelWidth = std::max(1, static_cast<int>(std::lround(w * scale)));
    m.pixelHeight = std::max(1, static_cast<int>(std::lround(h * scale)));
    if (m.pixelWidth <= m.pixelHeight) {
        m.frame = eng::Size(static_cast<float>(m.pixelWidth), static_cast<float>(m.pixelHeight));
    } else {
        // Lying down: the game stands upright between bars, as tall as the canvas.
        float fh = static_cast<float>(m.pixelHeight), fw = std::round(fh / kUprightAspect);
        // A 4096x4000 canvas gives a 2250x4000 frame, which fit (1600/2250) brings to 1600x2844;
        // the canvas keeps its pixels.
        const float fit = std::min({1.0f, kMaxFrameWidth / std::max(fw, 1.0f), kMaxFrameHeight / fh});
        m.frame = eng::Size(std::max(1.0f, std::round(fw * fit)), std::max(1.0f, std::round(fh * fit)));
    }
    return m;
}

CanvasMetrics CanvasSizing::measurePage() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    return measure(w, h, emscripten_get_device_pixel_ratio());
}

bool CanvasSizing::laysOutDifferently(eng::Size a, eng::Size b) {
    const ScreenClassification ca = classifyScreen(a.width, a.height);
    const ScreenClassification cb = classifyScreen(b.width, b.height);
    // Heights are compared in whole design points, so smaller differences that round alike do not
    // count.
    return ca.screenType != cb.screenType || std::strcmp(ca.variant, cb.variant) != 0 ||
           std::lround(ca.designSize.height) != std::lround(cb.designSize.height);
}

eng::Size CanvasSizing::frameForLoadedVariant(eng::Size frame, const std::string& assetDir) {
    const ScreenClassification c = classifyScreen(frame.width, frame.height);
    struct stat info {};
    // The variant is appended as it is, so assetDir must end with a slash.
    if (stat((assetDir + c.variant).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return frame;
    const bool sharp = std::strcmp(c.variant, "w1600") == 0;
    // The other variant's width: 800 pixels at most for the standard one, past it for the sharp one.
    const float width = sharp ? 800.0f : 801.0f;
    // For example, 1200x2400 classed as w1600 becomes 800x1600.
    const eng::Size scaled(width, std::max(1.0f, std::round(frame.height * width / frame.width)));
    ENG_LOGW("picturo", "the page holds no %s assets: laid out for %gx%g instead of %gx%g", c.variant,
             static_cast<double>(scaled.width), static_cast<double>(scaled.height),
             static_cast<double>(frame.width), static_cast<double>(frame.height));
    return scaled;
}
