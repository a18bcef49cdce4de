// House ads in the window: pages from the reference ad server drawn by WebKitGTK where their
// margins put them, their impressions reaching the server, their close buttons, and web views
// that go with their page processes.

#include <SDL.h>

#include <dirent.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "ads/house/in_nuestra_controller.hpp"
#include "adserver/server.hpp"
#include "adserver/storage/database.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/desktop/screenshot/game_screens_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace desktop_test {
namespace {

using testing_support::LogCapture;

// Resident memory of this process, in MB.
double residentMegabytes() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Web processes that are children of this one.
int webProcesses() {
    int n = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    const std::string self = std::to_string(getpid());
    while (dirent* e = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string pid, name, state, parent;
        if (!(stat >> pid >> name >> state >> parent)) continue;
        if (parent == self && name.find("WebKitWeb") != std::string::npos) ++n;
    }
    closedir(proc);
    return n;
}

class HouseAdsInTheWindow : public Screenshot {
  protected:
    void SetUp() override {
        Screenshot::SetUp();
        if (IsSkipped()) return;
        adserver::Server::Options so;
        so.dbPath = (data_.path() / "ads.db").string();
        so.seedPath = std::string(MAZE_SOURCE_ASSETS) + "/adserver/seed.sql";
        so.staticDir = std::string(MAZE_SOURCE_ASSETS) + "/adserver/static";
        server_ = std::make_unique<adserver::Server>(so);
        ASSERT_TRUE(server_->start().ok());
        desktop::DesktopOptions o = options();
        start(o, data_.path());
        if (!rt_) return;
        // Neither network SDK fills: every waterfall ends at the house network.
        sdks_ = nullptr;
    }
    void TearDown() override {
        Screenshot::TearDown();
        if (server_) server_->stop();
    }
    // The game booted against the server, on the main menu with the configuration applied.
    void boot() {
        sdk::SdkSettings fill;
        fill.admobFill = 0;
        fill.unityFill = 0;
        fill.latencySeconds = 0.05;
        // The runtime is made again with SDKs that fill nothing.
        rt_.reset();
        sdks_ = std::make_unique<sdk::SimulatedSdks>(sdk::SimulatedSdksOptions{
            .clock = sdk::SdkClock::Mode::Real, .simulatedUser = false, .settings = fill});
        rt_ = std::make_unique<engine::Runtime>(
            platform_->services(*bridge_, *sdks_),
            engine::RuntimeOptions{data_.path(), MAZE_SOURCE_ASSETS});
        sdk::AdViews::attach(*rt_, sdks_->screen(), sdks_->clock());
        game::registerScenes(
            *rt_, {.adServer = engine::ServerEndpoint::parse(server_->baseUrl()).value()});
        rt_->loadSceneNow(game::scenes::First);
        ASSERT_TRUE(until([] {
            return LogCapture::contains("PubliController: the app configuration is applied: ");
        }));
        ASSERT_TRUE(until([] {
            return ads::InNuestraController::esta && ads::InNuestraController::esta->campanyas;
        }));
    }
    // Frames in real time until `done`, for at most `seconds`.
    bool until(const std::function<bool()>& done, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform_->step(*rt_, 1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The pixels of a page's own image with a bright red or green (its title and button).
    static int brightPixels(const gl::PageImage& page) {
        int bright = 0;
        if (!page.bgra) return bright;
        for (int y = 0; y < page.pixelsHigh; ++y) {
            const std::uint8_t* row = page.bgra + std::size_t(y) * std::size_t(page.stride);
            for (int x = 0; x < page.pixelsWide; ++x)
                bright += row[4 * x + 2] > 200 || row[4 * x + 1] > 200;
        }
        return bright;
    }
    bool painted(int pages) {
        return until([&] { return int(platform_->webViews().images().size()) >= pages; });
    }
    ads::InNuestraController& house() { return *ads::InNuestraController::esta; }
    engine::OverlayRect& rect(const char* name) {
        engine::GameObject* o = rt_->world().find(name);
        EXPECT_NE(o, nullptr) << name;
        static engine::OverlayRect none;
        auto* r = o ? o->getComponent<engine::OverlayRect>() : nullptr;
        return r ? *r : none;
    }

    testing_support::TempFolder data_;
    std::unique_ptr<adserver::Server> server_;
};

TEST_F(HouseAdsInTheWindow, BannerInterstitialAndRewardedPageShowAndCloseAndReport) {
    boot();
    // The level menu: AdMob has no banner, so the house banner shows along the bottom.
    engine::GameObject* play = rt_->world().find("btnPlay");
    ASSERT_TRUE(play);
    play->getComponent<engine::Button>()->click();
    ASSERT_TRUE(until([&] { return rt_->activeScene() == game::scenes::Levels; }));
    ASSERT_TRUE(
        until([] { return LogCapture::contains("aaa InNuestraController-207: CallOnLoaded["); }));
    // The scene's paced interstitial came from the house network too: closed, it leaves the menu.
    ASSERT_TRUE(until([&] { return ads::live(house().webViewInter); }));
    house().clickCerrarInter();
    ASSERT_TRUE(painted(1));
    gl::Bitmap banner = frames(30, "banner");
    EXPECT_EQ(platform_->webViews().images().size(), 1u);
    const int H = banner.height;
    // The banner page's own colours fill the bottom 7 %: not the level menu's background.
    Rgb strip = colorAt(banner, {float(banner.width) / 2, float(H) - H * 0.035f});
    EXPECT_GT(strip.r + strip.g + strip.b, 0.3f);

    // A house interstitial over it: the page's pixels in the page's rectangle.
    LogCapture::clear();
    house().mostrarInterstitial(0);
    ASSERT_TRUE(
        until([] { return LogCapture::contains("aaa InNuestraController-387: CallOnLoaded["); }));
    ASSERT_TRUE(painted(2));
    gl::Bitmap inter = frames(30, "interstitial");
    auto images = platform_->webViews().images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images.back().y, float(H / 16));
    EXPECT_EQ(images.back().height, float(H - H / 16));
    // The page draws over the menu; the top strip with the close button is the game's.
    Rgb page = colorAt(inter, {float(inter.width) / 2, float(H) * 0.8f});
    const std::uint8_t* stripPx = inter.at(inter.width - 20, H / 64);
    EXPECT_LT(stripPx[0] + stripPx[1] + stripPx[2], 3 * 40);
    EXPECT_GT(page.r + page.g + page.b, 0.2f);
    // Its impression reached the server with the ten tracking parameters.
    ASSERT_TRUE(until([&] {
        return server_->report().find("crest-torre-bloques") != std::string::npos &&
               LogCapture::contains("adserver: GET /publi/eventos 200");
    }));

    // A tap on the page's button reaches the page: the click is reported and the promoted app's
    // store page goes to the URL opener, the ad stays.
    LogCapture::clear();
    house().webViewInter->evaluateJS(
        "var r = document.querySelector('.cta').getBoundingClientRect();"
        "App.call('cta=' + Math.round(r.x + r.width / 2) + ',' + Math.round(r.y + r.height / 2));");
    ASSERT_TRUE(
        until([] { return LogCapture::contains("aaa InNuestraController-373: CallFromJS[cta="); }));
    int ctaX = 0, ctaY = 0;
    for (const engine::LogEntry& e : LogCapture::entries())
        if (std::sscanf(e.text.c_str(), "aaa InNuestraController-373: CallFromJS[cta=%d,%d]", &ctaX,
                        &ctaY) == 2)
            break;
    const engine::Vec2 cta{float(ctaX), float(ctaY + H / 16)};
    SDL_Event press = mouseEvent(SDL_MOUSEBUTTONDOWN, cta);
    SDL_Event release = mouseEvent(SDL_MOUSEBUTTONUP, cta);
    SDL_PushEvent(&press);
    frames(2);
    SDL_PushEvent(&release);
    ASSERT_TRUE(until([] {
        return LogCapture::contains(
            "device: would open "
            "https://play.google.com/store/apps/details?id=org.crestpicks.torrebloques");
    }));
    EXPECT_TRUE(ads::live(house().webViewInter));
    ASSERT_TRUE(until([] { return LogCapture::contains("adserver: GET /publi/eventos 200"); }));

    // The close button in the strip closes it, and its page process goes.
    LogCapture::clear();
    const float close = float(H / 32);
    SDL_Event down = mouseEvent(SDL_MOUSEBUTTONDOWN, {close, close});
    SDL_Event up = mouseEvent(SDL_MOUSEBUTTONUP, {close, close});
    SDL_PushEvent(&down);
    frames(2);
    SDL_PushEvent(&up);
    frames(2);
    EXPECT_FALSE(ads::live(house().webViewInter));
    EXPECT_EQ(platform_->webViews().liveViews(), 1);

    // The rewarded page with its countdown.
    house().mostrarIncentivado(0);
    ASSERT_TRUE(
        until([] { return LogCapture::contains("aaa InNuestraController-433: CallOnLoaded["); }));
    ASSERT_TRUE(painted(2));
    frames(30, "rewarded");
    EXPECT_TRUE(house().contador->activeInHierarchy());

    server_->stop();
    auto db =
        adserver::Database::open({.path = (data_.path() / "ads.db").string(), .create = false});
    ASSERT_TRUE(db.ok()) << db.error();
    auto guard = db.value()->lock();
    auto st = db.value()->prepare(
        "SELECT app_origen, version_app, app_destino, id_ubicacion, id_recurso, id_campanya, "
        "idioma, pais, plataforma, id_dispositivo FROM eventos WHERE evento = 'impresion' AND "
        "id_recurso = 'tb-inter';");
    ASSERT_TRUE(st.step()) << st.error();
    EXPECT_EQ(st.text(0), "1");
    EXPECT_EQ(st.text(1), "1");
    EXPECT_EQ(st.text(2), "2");
    EXPECT_EQ(st.text(3), "Laberinto3D-Interstitial-720x1080px-1");
    EXPECT_EQ(st.text(5), "crest-torre-bloques");
    EXPECT_EQ(st.text(8), "Android");
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(st.text(i).empty()) << "column " << i;
    auto clicks = db.value()->prepare(
        "SELECT count(*) FROM eventos WHERE evento = 'click' AND id_recurso = 'tb-inter';");
    ASSERT_TRUE(clicks.step());
    EXPECT_EQ(clicks.integer(0), 1);
}

// The house pages are laid out by the same canvas scaler as the screens: at every window size,
// and after a resize, the banner is 320 x 50 canvas units at the bottom centre, inside the strip
// the menus keep free, covering no control; a full-screen page and its close strip fill the
// window.
TEST_F(HouseAdsInTheWindow, PagesFollowTheWindowAndCoverNoControl) {
    boot();
    const WindowSize sizes[] = {{360, 640},  {409, 728},   {540, 960}, {960, 540},
                                {1366, 768}, {1920, 1080}, {960, 540}, {540, 960}};
    bool onLevels = false;
    for (const WindowSize& size : sizes) {
        const std::string at = sizeName(size);
        SDL_SetWindowSize(platform_->window(), size.width, size.height);
        frames(3);
        if (!onLevels) {
            // The main menu's banner first; then the level menu's, kept through every resize.
            engine::GameObject* play = rt_->world().find("btnPlay");
            ASSERT_TRUE(play);
            ASSERT_TRUE(until([] {
                return ads::InNuestraController::esta &&
                       ads::live(ads::InNuestraController::esta->webViewBanner);
            }));
            play->getComponent<engine::Button>()->click();
            ASSERT_TRUE(until([&] { return rt_->activeScene() == game::scenes::Levels; }));
            ASSERT_TRUE(until([&] { return ads::live(house().webViewInter); }));
            house().clickCerrarInter();
            ASSERT_TRUE(painted(1));
            onLevels = true;
        }
        // The page paints itself anew at its new size, a moment after the window's resize: first
        // at the new size, then (on a busy machine, some frames later) with its content.
        const float unitNow = std::min(float(size.width) / 540, float(size.height) / 960);
        EXPECT_TRUE(until([&] {
            auto now = platform_->webViews().images();
            return now.size() == 1 && std::abs(now[0].pixelsWide - 320 * unitNow) <= 1 &&
                   brightPixels(now[0]) > 20;
        })) << at;
        // Then the window shows it where it stands, its bright title and button (on a busy
        // machine some frames later again).
        auto brightInShot = [](const gl::Bitmap& shot, const gl::PageImage& b) {
            return pixelsIn(shot, {b.x + b.width / 2, b.y + b.height / 2}, {b.width, b.height},
                            [](const std::uint8_t* px) { return px[0] > 200 || px[1] > 200; });
        };
        frames(20);
        gl::Bitmap shot;
        std::vector<gl::PageImage> images;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            shot = frames(1, "banner_" + at);
            images = platform_->webViews().images();
        } while (images.size() == 1 && brightInShot(shot, images[0]) <= 20 &&
                 std::chrono::steady_clock::now() < giveUp);
        ASSERT_EQ(shot.width, size.width) << at;
        ASSERT_EQ(shot.height, size.height) << at;
        ASSERT_EQ(images.size(), 1u) << at;
        const gl::PageImage& b = images[0];
        const float W = float(size.width), H = float(size.height);
        const float unit = std::min(W / 540, H / 960);
        EXPECT_NEAR(b.width, 320 * unit, 1) << at;
        EXPECT_NEAR(b.height, 50 * unit, 1) << at;
        EXPECT_NEAR(b.x + b.width / 2, W / 2, 1) << at;
        EXPECT_NEAR(b.y + b.height, H, 1) << at;
        EXPECT_GE(b.y, H * (1 - 0.07f) - 1) << at << ": above the free strip";
        EXPECT_GT(brightInShot(shot, b), 20) << at;
        for (const char* control : {"btnContinue", "btnLeft", "btnRight", "btnBack"}) {
            engine::OverlayRect& r = rect(control);
            engine::Vec2 c = r.screenCenter(), sz = r.screenSize();
            bool apart = c.y + sz.y / 2 <= b.y + 0.5f || c.x + sz.x / 2 <= b.x ||
                         c.x - sz.x / 2 >= b.x + b.width;
            EXPECT_TRUE(apart) << control << " under the banner at " << at;
        }
    }

    // A full-screen page at a landscape size: the page and its strip span the whole window, and
    // they follow a resize.
    for (const WindowSize& size : {WindowSize{1366, 768}, WindowSize{540, 960}}) {
        const std::string at = sizeName(size);
        SDL_SetWindowSize(platform_->window(), size.width, size.height);
        frames(3);
        if (!ads::live(house().webViewInter)) {
            house().mostrarInterstitial(0);
            ASSERT_TRUE(painted(2));
        }
        gl::Bitmap shot = frames(20, "interstitial_" + at);
        auto images = platform_->webViews().images();
        ASSERT_EQ(images.size(), 2u) << at;
        const gl::PageImage& p = images.back();
        const float W = float(size.width), H = float(size.height);
        EXPECT_EQ(p.x, 0) << at;
        EXPECT_EQ(p.width, W) << at;
        EXPECT_EQ(p.y + p.height, H) << at;
        engine::GameObject* strip = rt_->world().find("ContenedorPagina");
        ASSERT_TRUE(strip);
        engine::OverlayRect& r = *strip->getComponent<engine::OverlayRect>();
        EXPECT_NEAR(r.screenSize().x, W, 1) << at;
        EXPECT_NEAR(r.screenCenter().y + r.screenSize().y / 2, p.y, 1) << at;
        // The strip is the game's dark colour to its right end: nothing of the menu beside it.
        for (float x : {W / 2, W - 4})
            EXPECT_LT(brightness(colorAt(shot, {x, p.y / 2 + 6})), 0.25f) << at << " x " << x;
    }
}

// The privacy page read to its end on the main menu: its last lines stand clear of the banner
// along the window's bottom.
TEST_F(HouseAdsInTheWindow, ThePrivacyPagesLastLinesStandClearOfTheBanner) {
    boot();
    for (const WindowSize& size : {WindowSize{540, 960}, WindowSize{1920, 1080}}) {
        SDL_SetWindowSize(platform_->window(), size.width, size.height);
        frames(3);
        LogCapture::clear();
        house().mostrarURL(server_->baseUrl() + "/privacy.html");
        ASSERT_TRUE(until(
            [] { return LogCapture::contains("aaa InNuestraController-387: CallOnLoaded["); }));
        house().webViewInter->evaluateJS(
            "[document.scrollingElement, document.documentElement, document.body]"
            ".forEach(function (e) { if (e) e.scrollTop = 1e9; });"
            "setTimeout(function () { var shown = document.querySelectorAll('.lang');"
            " var last = null; shown.forEach(function (d) { if (d.offsetParent) last = d; });"
            " var p = last.lastElementChild.getBoundingClientRect();"
            " App.call('end=' + Math.round(p.bottom) + ',' + window.innerHeight); }, 100);");
        ASSERT_TRUE(until(
            [] { return LogCapture::contains("aaa InNuestraController-373: CallFromJS[end="); }));
        int bottom = 0, inner = 0;
        for (const engine::LogEntry& e : LogCapture::entries())
            if (std::sscanf(e.text.c_str(), "aaa InNuestraController-373: CallFromJS[end=%d,%d]",
                            &bottom, &inner) == 2)
                break;
        const int H = size.height;
        EXPECT_EQ(inner, H - H / 16) << sizeName(size);
        // The page's foot on the window: above the bottom 7 %.
        EXPECT_LE(bottom + H / 16, int(float(H) * 0.93f)) << sizeName(size);
        house().clickCerrarInter();
    }
}

TEST_F(HouseAdsInTheWindow, ReplacedBannersLeaveTheMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "AddressSanitizer holds freed memory in quarantine: measured in the normal build";
#endif
    boot();
    auto replace = [&](int n) {
        for (int i = 0; i < n; ++i) {
            LogCapture::clear();
            house().mostrarBanner(0);
            ASSERT_TRUE(until(
                [] { return LogCapture::contains("aaa InNuestraController-207: CallOnLoaded["); }));
        }
        frames(10);
    };
    replace(10);
    const double before = residentMegabytes();
    replace(100);
    const double after = residentMegabytes();
    EXPECT_EQ(platform_->webViews().liveViews(), 1);
    EXPECT_LE(webProcesses(), 2);
    EXPECT_LT(after - before, 40) << before << " MB after 10 banners, " << after << " MB after 110";
    std::printf("resident memory: %.1f MB after 10 banners, %.1f MB after 110; %d web processes\n",
                before, after, webProcesses());
}

}  // namespace
}  // namespace desktop_test
