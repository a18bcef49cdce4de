// maze3d-webviews.so: the window's web views on WebKitGTK 4.1 behind the table
// web_view_module.hpp describes. Each view is a WebKitWebView in an offscreen GTK window of the
// page's size, with its own web process, which the renderer draws as a texture; GTK starts with
// the first view (gtk_web_views.hpp tells the rest).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "platform/desktop/web/web_view_module.hpp"

namespace desktop {
namespace {

// The loading program's log.
void (*gLog)(int, const char*, std::size_t) = nullptr;

// Does nothing until createBackend has been given a log function. The length goes along, so the
// receiver needs no terminator.
void say(engine::LogLevel level, const std::string& text) {
    if (gLog) gLog(int(level), text.data(), text.size());
}

// Defines the page-to-app channel in every page before the page's own scripts run.
constexpr const char* kAppChannel =
    "window.App = window.App || {call: function (m) {"
    " window.webkit.messageHandlers.app.postMessage(String(m)); }};";

// Addresses that belong to a store app rather than to the ad's page.
bool storeAddress(const std::string& url) {
    // rfind from position 0 can match only at the start, so an address that merely mentions
    // "market:" further on is not a store address. The comparison is case-sensitive.
    for (const char* prefix : {"market:", "itms-apps:", "intent:", "https://play.google.com/store",
                               "https://apps.apple.com/"})
        if (url.rfind(prefix, 0) == 0) return true;
    return false;
}

class GtkPage;

// Starts GTK, runs its events from pump and routes pointer events to pages. It does not own the
// pages: each one adds itself to the list when built and takes itself out when destroyed, and
// holds a reference to the host, so the host must outlive them.
class GtkHost final : public WebViewBackend {
  public:
    explicit GtkHost(engine::UrlOpener& o) : opener(o) {}

    std::unique_ptr<engine::NativeWebView> create(engine::WebViewEvents events) override;
    void pump(int screenWidth, int screenHeight) override;
    std::vector<gl::PageImage> images() const override;
    bool pointerDown(float x, float y) override;
    bool pointerMove(float x, float y) override;
    bool pointerUp(float x, float y) override;
    bool scroll(float x, float y, float dx, float dy) override;
    bool available() const override { return usable; }
    int liveViews() const override { return int(pages.size()); }

    engine::UrlOpener& opener;
    // Set at the first attempt to start GTK, whether it worked or not; usable holds the outcome.
    bool started = false;
    bool usable = false;
    // Pages are laid out for this size until pump brings another one.
    int screenWidth = 540, screenHeight = 960;
    // Counts up and is never reused, so a new page's image cannot be mistaken for that of a
    // destroyed one.
    int nextId = 1;
    std::vector<GtkPage*> pages;  // oldest first
    GtkPage* pressed = nullptr;   // the page that took the pointer's press

  private:
    bool start();
    GtkPage* pageAt(float x, float y) const;
};

// One web view and a copy of its pixels. WebKit's signals arrive while pump runs the GTK events;
// damage is collected there, takePixels copies the damaged part into image_, and image describes
// that copy to the renderer. If GTK could not start, the GTK pointers stay null and the methods
// have to allow for it.
class GtkPage : public engine::NativeWebView {
  public:
    GtkPage(GtkHost& host, engine::WebViewEvents events)
        : host_(host), events_(std::move(events)), id_(host.nextId++) {
        // Such a page never joins the host's list, so it gets no layout, pixels or pointer events;
        // load reports the error.
        if (!host_.usable) return;
        manager_ = webkit_user_content_manager_new();
        // The name has to match both messageHandlers.app in kAppChannel and the detail of the
        // signal connected below.
        webkit_user_content_manager_register_script_message_handler(manager_, "app");
        // Injected into the top frame only, so frames inside the page get no App object from it.
        WebKitUserScript* channel =
            webkit_user_script_new(kAppChannel, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager_, channel);
        // The manager holds its own reference to the script.
        webkit_user_script_unref(channel);
        g_signal_connect(manager_, "script-message-received::app", G_CALLBACK(onMessage), this);

        web_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager_));
        WebKitSettings* settings = webkit_web_view_get_settings(web_);
        // Software painting: less memory per web process, and the first paint comes sooner.
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        // A packaged page is a local file that names its picture and script beside it.
        webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
        // The handlers get this as a bare pointer, so the destructor has to disconnect them.
        g_signal_connect(web_, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect(web_, "load-failed", G_CALLBACK(onLoadFailed), this);
        g_signal_connect(web_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect(web_, "create", G_CALLBACK(onCreate), this);

        window_ = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_));
        g_signal_connect(window_, "damage-event", G_CALLBACK(onDamage), this);
        // Sizes the window before it is shown, so the first paint already has the page's size.
        layout();
        gtk_widget_show_all(window_);
        // Added at the end, which makes the newest page the first to be asked in pageAt.
        host_.pages.push_back(this);
    }

    ~GtkPage() override {
        std::erase(host_.pages, this);
        // Otherwise the next move or release would go to a destroyed page.
        if (host_.pressed == this) host_.pressed = nullptr;
        if (web_) {
            // Disconnected before loading is stopped and the window destroyed, so neither can call
            // back into a half-destroyed page.
            g_signal_handlers_disconnect_by_data(web_, this);
            g_signal_handlers_disconnect_by_data(manager_, this);
            g_signal_handlers_disconnect_by_data(window_, this);
            webkit_web_view_stop_loading(web_);
            // The window takes its web view, and the view its web process, with it.
            gtk_widget_destroy(window_);
            // Releases the reference the constructor got when it made the manager.
            g_object_unref(manager_);
        }
        if (image_) cairo_surface_destroy(image_);
    }

    void setMargins(const engine::WebViewMargins& margins) override {
        margins_ = margins;
        layout();
    }

    void load(const std::string& url) override {
        if (!web_) {
            if (events_.error) events_.error("no web engine on this display");
            return;
        }
        // A new load starts with a clean slate; otherwise an earlier HTTP error would keep loaded
        // from being reported.
        httpError_ = false;
        webkit_web_view_load_uri(web_, url.c_str());
    }

    // Affects only drawing and hit tests; a hidden page still loads, runs and paints.
    void setVisible(bool visible) override { visible_ = visible; }

    // The script runs later in the web process, and without a callback its result and errors are
    // dropped.
    void evaluate(const std::string& script) override {
        if (web_)
            webkit_web_view_evaluate_javascript(web_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
    }

    // ----- For the host -----

    void layout() {
        // On a screen 540 wide, margins of 20 on both sides leave 500. Margins wider than the
        // screen still leave one pixel, as a window needs a positive size.
        width_ = std::max(1, host_.screenWidth - margins_.left - margins_.right);
        height_ = std::max(1, host_.screenHeight - margins_.top - margins_.bottom);
        if (!window_) return;
        gtk_widget_set_size_request(window_, width_, height_);
        gtk_window_resize(GTK_WINDOW(window_), width_, height_);
    }

    // Takes the pixels of a page that painted since the last call: only what it painted.
    void takePixels() {
        if (!damaged_ || !window_) return;
        damaged_ = false;
        // The area is moved out and reset, so damage arriving later starts a new rectangle.
        GdkRectangle area = damage_;
        damage_ = {0, 0, 0, 0};
        // The surface belongs to the offscreen window and must not be destroyed here.
        cairo_surface_t* painted = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window_));
        if (!painted) return;
        int w = 0, h = 0;
        if (cairo_surface_get_type(painted) == CAIRO_SURFACE_TYPE_IMAGE) {
            w = cairo_image_surface_get_width(painted);
            h = cairo_image_surface_get_height(painted);
        } else {
            // Other surface types do not tell their size through the image functions, so the size
            // asked for in layout stands in.
            w = width_;
            h = height_;
        }
        if (w <= 0 || h <= 0) return;
        if (!image_ || cairo_image_surface_get_width(image_) != w ||
            cairo_image_surface_get_height(image_) != h) {
            if (image_) cairo_surface_destroy(image_);
            image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            // A new surface starts transparent, so the whole page is copied and not just the
            // damage.
            area = {0, 0, w, h};
        }
        GdkRectangle whole{0, 0, w, h};
        // Damage may reach past the surface: 600 wide on a surface of 500 is cut to 500. With no
        // overlap the version stays as it is.
        if (!gdk_rectangle_intersect(&area, &whole, &area)) return;
        cairo_t* cr = cairo_create(image_);
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        cairo_clip(cr);
        // SOURCE replaces the old pixels, alpha included; the default operator would blend a
        // translucent page over its previous paint.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, painted, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Needed before image hands out the raw bytes.
        cairo_surface_flush(image_);
        // Covers only the step from the previous version to this one, so a reader that skipped a
        // version cannot rely on it alone.
        changed_ = area;
        ++version_;
    }

    bool drawable() const { return visible_ && image_ != nullptr; }
    // The left and top edges belong to the page, the right and bottom ones do not: a left margin
    // of 20 and a width of 500 take x from 20 up to but not including 520.
    bool contains(float x, float y) const {
        return drawable() && x >= margins_.left && y >= margins_.top &&
               x < margins_.left + width_ && y < margins_.top + height_;
    }

    // Call it only when drawable() holds, since it reads image_. The pixels are borrowed: they
    // last until takePixels changes or replaces the surface, or the page goes.
    gl::PageImage image() const {
        gl::PageImage p;
        p.id = id_;
        p.x = float(margins_.left);
        p.y = float(margins_.top);
        p.width = float(width_);
        p.height = float(height_);
        // ARGB32 is stored as native 32-bit words, which on a little-endian machine puts the bytes
        // in the order blue, green, red, alpha.
        p.bgra = cairo_image_surface_get_data(image_);
        p.pixelsWide = cairo_image_surface_get_width(image_);
        p.pixelsHigh = cairo_image_surface_get_height(image_);
        // Cairo may pad its rows, so the next row is found by the stride and not by the width.
        p.stride = cairo_image_surface_get_stride(image_);
        p.version = version_;
        p.changedX = changed_.x;
        p.changedY = changed_.y;
        p.changedWidth = changed_.width;
        p.changedHeight = changed_.height;
        return p;
    }

    // A pointer event at screen position (x, y), in the page's own coordinates.
    void pointer(GdkEventType type, float x, float y, double dx = 0, double dy = 0) {
        GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(web_));
        // The widget has no GDK window until it is realised.
        if (!target) return;
        GdkEvent* e = gdk_event_new(type);
        // With a left margin of 20, screen x 120 is page x 100. A drag that leaves the page gives
        // values below 0 or past its size.
        const double px = x - float(margins_.left), py = y - float(margins_.top);
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
        // GTK 3 expects a device on pointer events, and an event built by hand has none.
        gdk_event_set_device(e, gdk_seat_get_pointer(seat));
        if (type == GDK_MOTION_NOTIFY) {
            // gdk_event_free drops a reference to the window, so the event has to own one.
            e->motion.window = GDK_WINDOW(g_object_ref(target));
            e->motion.send_event = TRUE;
            e->motion.time = GDK_CURRENT_TIME;
            e->motion.x = e->motion.x_root = px;
            e->motion.y = e->motion.y_root = py;
            // The held button in the state is what makes the page see a drag instead of a hover.
            e->motion.state = host_.pressed == this ? GDK_BUTTON1_MASK : 0;
        } else if (type == GDK_SCROLL) {
            e->scroll.window = GDK_WINDOW(g_object_ref(target));
            e->scroll.send_event = TRUE;
            e->scroll.time = GDK_CURRENT_TIME;
            e->scroll.x = e->scroll.x_root = px;
            e->scroll.y = e->scroll.y_root = py;
            // Smooth scrolling is the direction for which GDK reads delta_x and delta_y.
            e->scroll.direction = GDK_SCROLL_SMOOTH;
            e->scroll.delta_x = dx;
            e->scroll.delta_y = dy;
        } else {
            e->button.window = GDK_WINDOW(g_object_ref(target));
            e->button.send_event = TRUE;
            e->button.time = GDK_CURRENT_TIME;
            e->button.x = e->button.x_root = px;
            e->button.y = e->button.y_root = py;
            e->button.button = 1;
            // GDK's state is the one just before the event: no button for a press, button 1 for a
            // release.
            e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
        }
        gtk_main_do_event(e);
        gdk_event_free(e);
    }

  private:
    void open(const char* uri) {
        if (!uri) return;
        say(engine::LogLevel::Info, std::string("web view: handing ") + uri + " to the system");
        host_.opener.open(uri);
    }

    static void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                          gpointer self) {
        auto* page = static_cast<GtkPage*>(self);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        // A newly allocated string, freed below once the callback has returned; value belongs to
        // result and is not released here.
        char* text = jsc_value_to_string(value);
        if (page->events_.message) page->events_.message(text ? text : "");
        g_free(text);
    }

    static void onLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer self) {
        auto* page = static_cast<GtkPage*>(self);
        if (event == WEBKIT_LOAD_COMMITTED) {
            WebKitWebResource* main = webkit_web_view_get_main_resource(web);
            WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
            // Stays 0 when there is no HTTP answer, as for a local file, and so does not count as
            // an error.
            guint status = response ? webkit_uri_response_get_status_code(response) : 0;
            // The error's own page still loads to the end, so the flag stops the finished event
            // from reporting it as loaded.
            if (status >= 400) {
                page->httpError_ = true;
                if (page->events_.error) page->events_.error("HTTP " + std::to_string(status));
            }
        } else if (event == WEBKIT_LOAD_FINISHED && !page->httpError_ && !page->failed_) {
            const char* uri = webkit_web_view_get_uri(web);
            if (page->events_.loaded) page->events_.loaded(uri ? uri : "");
        }
        // WebKit sends a finished event after a failed load too, so failed_ lasts until the next
        // load starts.
        if (event == WEBKIT_LOAD_STARTED) page->failed_ = false;
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self) {
        auto* page = static_cast<GtkPage*>(self);
        // A navigation this view handed to the system is no failure of the page.
        if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            return TRUE;
        page->failed_ = true;
        if (page->events_.error)
            page->events_.error(std::string(error ? error->message : "load failed") + " (" +
                                (uri ? uri : "") + ")");
        // TRUE says the failure is handled, which keeps WebKit from showing its own error page.
        return TRUE;
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
        auto* page = static_cast<GtkPage*>(self);
        // FALSE leaves the decision, here one about a response, to WebKit's default.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
            return FALSE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        // Any request for a new window goes to the system, whatever its address; a navigation
        // within the view goes there only for a store address.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || (uri && storeAddress(uri))) {
            page->open(uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    // Called when a script opens a window. Returning null makes no new view, and the address goes
    // to the system instead.
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
        auto* page = static_cast<GtkPage*>(self);
        page->open(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        return nullptr;
    }

    static gboolean onDamage(GtkWidget*, GdkEvent* event, gpointer self) {
        auto* page = static_cast<GtkPage*>(self);
        const GdkRectangle& area = reinterpret_cast<GdkEventExpose*>(event)->area;
        // Several paints between two pumps grow one rectangle around them all: 10 by 10 at x 0 and
        // another at x 20 become 30 by 10.
        if (!page->damaged_)
            page->damage_ = area;
        else
            gdk_rectangle_union(&page->damage_, &area, &page->damage_);
        page->damaged_ = true;
        return FALSE;
    }

    GtkHost& host_;
    engine::WebViewEvents events_;
    const int id_;
    WebKitUserContentManager* manager_ = nullptr;
    WebKitWebView* web_ = nullptr;
    GtkWidget* window_ = nullptr;
    cairo_surface_t* image_ = nullptr;
    engine::WebViewMargins margins_;
    int width_ = 1, height_ = 1;
    // Goes up by one with each copy into image_, so an unchanged number means unchanged pixels.
    std::uint64_t version_ = 0;
    GdkRectangle damage_{0, 0, 0, 0};   // painted since the pixels were last taken
    GdkRectangle changed_{0, 0, 0, 0};  // what the last taking changed
    bool visible_ = false;
    bool damaged_ = false;
    bool httpError_ = false;
    bool failed_ = false;

    friend class GtkHost;
};

// Tries once; later calls return the first outcome, so the error is logged a single time.
// gtk_init_check reports a missing display where gtk_init would end the program.
bool GtkHost::start() {
    if (started) return usable;
    started = true;
    usable = gtk_init_check(nullptr, nullptr);
    if (!usable)
        say(engine::LogLevel::Error,
            "web view: GTK cannot start on this display; pages will not load");
    return usable;
}

GtkPage* GtkHost::pageAt(float x, float y) const {
    // Newest first, so where two pages overlap the newer one takes the pointer.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if ((*it)->contains(x, y)) return *it;
    return nullptr;
}

std::unique_ptr<engine::NativeWebView> GtkHost::create(engine::WebViewEvents events) {
    start();
    // A page is returned even when GTK did not start, so the caller learns of it through the
    // page's error event on load.
    return std::make_unique<GtkPage>(*this, std::move(events));
}

// Call this regularly on the thread that uses GTK: loads, signals and paints move on only while it
// runs the events.
void GtkHost::pump(int width, int height) {
    if (!usable) return;
    if (width != screenWidth || height != screenHeight) {
        screenWidth = width;
        screenHeight = height;
        for (GtkPage* p : pages) p->layout();
    }
    // Up to four rounds that never wait, so a busy page cannot hold up the caller's frame; what
    // remains is left for the next call.
    for (int i = 0; i < 4; ++i) g_main_context_iteration(nullptr, FALSE);
    // After the events, so damage reported in this call is copied in this call.
    for (GtkPage* p : pages) p->takePixels();
}

// The list borrows the pages' pixels, so use it before the next pump or the end of a page.
std::vector<gl::PageImage> GtkHost::images() const {
    std::vector<gl::PageImage> out;
    for (const GtkPage* p : pages)
        if (p->drawable()) out.push_back(p->image());
    return out;
}

bool GtkHost::pointerDown(float x, float y) {
    GtkPage* page = pageAt(x, y);
    if (!page) return false;
    pressed = page;
    // The motion tells the page where the pointer is before the button goes down there.
    page->pointer(GDK_MOTION_NOTIFY, x, y);
    page->pointer(GDK_BUTTON_PRESS, x, y);
    return true;
}

bool GtkHost::pointerMove(float x, float y) {
    // A page that took the press keeps the pointer until the release, even outside its edges.
    GtkPage* page = pressed ? pressed : pageAt(x, y);
    if (!page) return false;
    page->pointer(GDK_MOTION_NOTIFY, x, y);
    return true;
}

bool GtkHost::pointerUp(float x, float y) {
    GtkPage* page = pressed;
    // A release whose press no page took is not consumed, even over a page.
    if (!page) return false;
    pressed = nullptr;
    page->pointer(GDK_BUTTON_RELEASE, x, y);
    return true;
}

bool GtkHost::scroll(float x, float y, float dx, float dy) {
    // Goes to the page under the pointer, whichever page holds the press.
    GtkPage* page = pageAt(x, y);
    if (!page) return false;
    page->pointer(GDK_SCROLL, x, y, dx, dy);
    return true;
}

// The caller owns the returned backend, and opener must outlive it because the host keeps a
// reference. A null log leaves the earlier one in place.
WebViewBackend* createBackend(engine::UrlOpener& opener,
                              void (*log)(int, const char*, std::size_t)) {
    if (log) gLog = log;
    return new GtkHost(opener);
}

const WebViewModule kModule{WebViewModule::kVersion, createBackend};

}  // namespace
}  // namespace desktop

// C linkage gives the loader a plain name to look up, and default visibility keeps it exported
// when the rest of the library is hidden. The table is static and lasts as long as the library
// stays loaded.
extern "C" __attribute__((visibility("default"))) const desktop::WebViewModule*
maze_web_view_module() {
    return &desktop::kModule;
}
