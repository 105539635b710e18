/*
 * Sorts per-frame timings by what was on screen and turns them into percentiles, a text table and
 * JSON. Frames go in one at a time and in display order, because each label is compared with the
 * one before to detect a hand-over. A hand-over frame lands under two labels but once in the
 * overall series, so the label counts can add up to more than the frames seen. The reports sort
 * copies of the stored series when asked.
 */
#include "bench/ScreenFrames.h"

#include <algorithm>
#include <cmath>

void ScreenFrames::add(const std::string& shown, const eng::SdlFrameLoop::FrameTiming& t) {
    auto put = [&t](Figures& f) {
        f.renderMs.push_back(t.renderMs);
        f.presentMs.push_back(t.presentMs);
        f.cpuMs.push_back(t.cpuMs);
        // Time spent presenting stays out of the cost: update 4, render 9 and present 3 give 13.
        f.costMs.push_back(t.updateMs + t.renderMs);
        f.intervalMs.push_back(t.intervalMs);
    };
    put(m_byLabel[shown]);
    put(m_all);
    ++m_frames;
    if (!m_last.empty() && shown != m_last) {
        // A dialog over the same screen opens ("home" -> "home: store") or a screen hands over.
        const std::size_t colon = shown.find(": ");
        // From "home" to "home: store" the part before the colon equals the last label, giving
        // "first frame: store"; closing it has no colon and gives "home: store -> home".
        const bool dialogOpened = colon != std::string::npos && m_last == shown.substr(0, colon);
        put(m_byLabel[dialogOpened ? "first frame: " + shown.substr(colon + 2) : m_last + " -> " + shown]);
    }
    m_last = shown;
}

double ScreenFrames::Figures::percentile(const std::vector<double>& values, double fraction) const {
    // Without this, size() - 1 below would wrap around and index an empty vector.
    if (values.empty()) return 0;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    // Nearest rank, no interpolation: 0.5 of 5 values gives ceil(2.5) - 1 = 2, the middle one, and
    // 1 gives the largest.
    const std::size_t i = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

int ScreenFrames::framesOverBudget() const {
    return static_cast<int>(
        std::count_if(m_all.costMs.begin(), m_all.costMs.end(), [](double ms) { return ms > 1000.0 / 60; }));
}

double ScreenFrames::percentileCostMs(double fraction) const {
    return m_all.percentile(m_all.costMs, fraction);
}

double ScreenFrames::percentileCpuMs(double fraction) const {
    return m_all.percentile(m_all.cpuMs, fraction);
}

int ScreenFrames::framesOverBudgetInCpu() const {
    return static_cast<int>(
        std::count_if(m_all.cpuMs.begin(), m_all.cpuMs.end(), [](double ms) { return ms > 1000.0 / 60; }));
}

void ScreenFrames::print(std::FILE* out) const {
    std::fprintf(out, "%-34s %7s %8s %8s %8s %8s %8s %9s %6s %8s\n", "shown", "frames", "render50",
                 "render99", "render^", "present50", "cost^", "interval^", ">16.7", "cpu^");
    // The map iterates in label order, so rows come out alphabetically, not in the order shown.
    for (const auto& [label, f] : m_byLabel) {
        const auto over =
            std::count_if(f.costMs.begin(), f.costMs.end(), [](double ms) { return ms > 1000.0 / 60; });
        std::fprintf(out, "%-34s %7zu %8.2f %8.2f %8.2f %8.2f %8.2f %9.2f %6td %8.2f\n", label.c_str(),
                     f.renderMs.size(), f.percentile(f.renderMs, 0.5), f.percentile(f.renderMs, 0.99),
                     f.percentile(f.renderMs, 1), f.percentile(f.presentMs, 0.5), f.percentile(f.costMs, 1),
                     f.percentile(f.intervalMs, 1), over, f.percentile(f.cpuMs, 1));
    }
}

bool ScreenFrames::writeJson(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "{");
    // Empty before the first entry and a comma afterwards, so no comma trails the last one.
    const char* sep = "";
    for (const auto& [label, v] : m_byLabel) {
        std::fprintf(f,
                     "%s\n \"%s\": {\"frames\": %zu, \"render_p50_ms\": %.3f, \"render_p99_ms\": %.3f, "
                     "\"render_max_ms\": %.3f, \"present_p50_ms\": %.3f, \"cost_max_ms\": %.3f, "
                     "\"interval_max_ms\": %.3f, "
                     "\"cpu_max_ms\": %.3f}",
                     sep, label.c_str(), v.renderMs.size(), v.percentile(v.renderMs, 0.5),
                     v.percentile(v.renderMs, 0.99), v.percentile(v.renderMs, 1),
                     v.percentile(v.presentMs, 0.5), v.percentile(v.costMs, 1), v.percentile(v.intervalMs, 1),
                     v.percentile(v.cpuMs, 1));
        sep = ",";
    }
    std::fprintf(f, "\n}\n");
    // Closing flushes what is still buffered, so a write that fails only here still returns false.
    return std::fclose(f) == 0;
}
