#include "app/web/CanvasSizing.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/ScreenClassification.h"

CanvasMetrics CanvasSizing::measure(double cssWidth, double cssHeight, double ratio) {
    CanvasMetrics m;
    m.cssWidth = cssWidth > 0 ? cssWidth : 1;
    m.cssHeight = cssHeight > 0 ? cssHeight : 1;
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
    return ca.screenType != cb.screenType || std::strcmp(ca.variant, cb.variant) != 0 ||
           std::lround(ca.designSize.height) != std::lround(cb.designSize.height);
}
