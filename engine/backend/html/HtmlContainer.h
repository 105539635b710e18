#pragma once
#include <litehtml/litehtml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/html/HtmlDisplayList.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

// litehtml's drawing and resource interface on the engine: text through SDL2_ttf in the game's Roboto
// faces, boxes, borders, backgrounds and list bullets as polygons, images from the assets. Drawing
// is recorded into a display list in page pixels (CSS pixels); the web view replays it every frame.
//
// Fonts are rasterised at `deviceScale` device pixels per page pixel, so text is sharp at the size it
// is shown; metrics and widths are reported to the layout in page pixels.
class HtmlContainer : public litehtml::document_container {
public:
    HtmlContainer();
    ~HtmlContainer();
    HtmlContainer(const HtmlContainer&) = delete;
    HtmlContainer& operator=(const HtmlContainer&) = delete;

    // The stylesheet every page starts from (block elements, headings, lists, links, …).
    static const char* defaultStyleSheet();

    // Forgets what the last page left behind (its title, its pictures, a pending click), before a new
    // page is parsed.
    void reset();
    // Set before a layout: the viewport in page pixels and the device pixels per page pixel.
    void setViewport(int width, int height, float deviceScale);
    float deviceScale() const { return m_deviceScale; }
    // The address relative links and images resolve against.
    void setBaseUrl(const std::string& url) { m_baseUrl = url; }
    const std::string& baseUrl() const { return m_baseUrl; }
    // The page's <title>.
    const std::string& caption() const { return m_caption; }
    // The link the last click landed on ("" if none); taking it clears it.
    std::string takeClickedLink();

    // Where draw calls go while the document is drawn.
    void setTarget(HtmlDisplayList* list) { m_target = list; }

    // --- litehtml::document_container ---
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Font {
        TTF_Font* ttf = nullptr;
        int size = 0;  // page pixels
        unsigned decoration = 0;
        float ascentPx = 0;  // device pixels
        litehtml::font_metrics metrics;
    };
    TTF_Font* openFace(bool bold, bool italic, int pixelSize);
    // The asset name of an image or stylesheet reference, or "".
    std::string assetOf(const std::string& src, const char* baseurl) const;

    HtmlDisplayList* m_target = nullptr;
    int m_viewW = 0, m_viewH = 0;
    float m_deviceScale = 1;
    std::string m_baseUrl;
    std::string m_caption;
    std::string m_clicked;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::map<std::tuple<bool, bool, int>, TTF_Font*> m_faces;
    std::map<std::string, RefPtr<Texture>> m_images;
};

}  // namespace eng
