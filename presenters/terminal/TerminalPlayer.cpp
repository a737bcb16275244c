#include "presenters/terminal/TerminalPlayer.h"

#define NCURSES_WIDECHAR 1
#include <chafa.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"
#include "presenters/draw/DrawList.h"
#include "content/GameProject.h"
#include "presenters/common/GameSession.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr size_t kLogLines = 4;

// The texts of the UI that are on screen: every Text on an active object,
// in tree order, empty ones left out.
void CollectTexts(const GameObject& object, std::vector<std::string>& out) {
    if (!object.activeSelf()) return;
    for (const auto& c : object.components())
        if (const auto* t = dynamic_cast<const Text*>(c.get()); t && t->enabled() && !t->text.empty())
            out.push_back(t->text);
    for (const GameObject* child : object.children()) CollectTexts(*child, out);
}

// Draws the canvas's pixels as text art into a window region with chafa.
class TextArt {
public:
    TextArt() {
        symbols_ = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(symbols_,
                                     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                  CHAFA_SYMBOL_TAG_SPACE));
    }
    ~TextArt() {
        if (canvas_) chafa_canvas_unref(canvas_);
        chafa_symbol_map_unref(symbols_);
    }
    TextArt(const TextArt&) = delete;
    TextArt& operator=(const TextArt&) = delete;

    // The cell size the picture takes in at most `cols` x `rows`, keeping its
    // aspect on cells twice as high as wide.
    static void Fit(int width, int height, int& cols, int& rows) {
        chafa_calc_canvas_geometry(width, height, &cols, &rows, 0.5f, TRUE, FALSE);
    }

    void Draw(const OffscreenCanvas& image, int top, int left, int cols, int rows) {
        if (cols <= 0 || rows <= 0) return;
        if (canvas_ == nullptr || cols != cols_ || rows != rows_) {
            if (canvas_) chafa_canvas_unref(canvas_);
            ChafaCanvasConfig* config = chafa_canvas_config_new();
            chafa_canvas_config_set_geometry(config, cols, rows);
            chafa_canvas_config_set_symbol_map(config, symbols_);
            chafa_canvas_config_set_canvas_mode(config, COLORS >= 256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                      : CHAFA_CANVAS_MODE_INDEXED_8);
            canvas_ = chafa_canvas_new(config);
            chafa_canvas_config_unref(config);
            cols_ = cols;
            rows_ = rows;
        }
        chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_BGRA8_UNASSOCIATED, image.pixels(), image.width(),
                                     image.height(), image.pitch());
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                const gunichar ch = chafa_canvas_get_char_at(canvas_, x, y);
                gint fg = 0, bg = 0;
                chafa_canvas_get_raw_colors_at(canvas_, x, y, &fg, &bg);
                const int pair = alloc_pair(std::max(fg, 0), std::max(bg, 0));
                wchar_t wide[2] = {static_cast<wchar_t>(ch), L'\0'};
                cchar_t cell;
                setcchar(&cell, wide, A_NORMAL, static_cast<short>(pair > 0 ? pair : 0), pair > 0 ? &pair : nullptr);
                mvadd_wch(top + y, left + x, &cell);
            }
        }
    }

private:
    ChafaSymbolMap* symbols_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    int cols_ = 0, rows_ = 0;
};

// One line of text at (y, x), cut to `width` columns.
void Line(int y, int x, const std::string& text, int width, attr_t attr = A_NORMAL) {
    if (width <= 0) return;
    attron(attr);
    mvaddnstr(y, x, text.c_str(), static_cast<int>(utf8::Prefix(text, static_cast<size_t>(width)).size()));
    attroff(attr);
}

struct Curses {
    Curses() {
        setlocale(LC_ALL, "");
        initscr();
        cbreak();
        noecho();
        keypad(stdscr, TRUE);
        curs_set(0);
        timeout(static_cast<int>(kFrameSeconds * 1000));
        mousemask(BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED, nullptr);
        mouseinterval(0);
        if (has_colors()) {
            start_color();
            use_default_colors();
        }
    }
    ~Curses() { endwin(); }
};

// Opens the game for play as `taleon run` would (store, seed, load, first
// frame); false after writing why not to `err`.
bool OpenSession(GameSession& session, const std::filesystem::path& game, const RunOptions& options,
                 std::ostream& err) {
    SessionOptions s;
    s.store = options.store;
    s.seed = options.seed;
    s.firstFrameDt = options.dt;
    if (session.Open(game, s)) return true;
    session.WriteOpenProblems(err);
    return false;
}

}  // namespace

int PlayInTerminal(const std::filesystem::path& game, const RunOptions& options, std::ostream& err) {
    if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) {
        err << "error: the terminal player needs a terminal (standard input and output)\n";
        return 1;
    }
    // Log lines are shown under the picture, not written over the screen.
    std::deque<std::string> log;
    Log::Sink previous = Log::SetSink([&log](LogLevel level, std::string_view message) {
        log.push_back(std::string(Log::Prefix(level)) + std::string(message));
        if (log.size() > 64) log.pop_front();
    });
    struct RestoreSink {
        Log::Sink sink;
        ~RestoreSink() { Log::SetSink(std::move(sink)); }
    } restore{std::move(previous)};

    GameSession session;
    if (!OpenSession(session, game, options, err)) return 1;
    World& world = session.world();
    AssetStore* assets = GameProject::Assets();
    InputState input;

    Curses curses;
    OffscreenCanvas image(world.screen().width, world.screen().height, assets->root());
    TextArt art;
    DrawList list, shown;
    std::vector<std::string> texts, shownTexts;
    size_t shownLog = static_cast<size_t>(-1);
    int artTop = 0, artLeft = 0, artCols = 0, artRows = 0;
    bool relayout = true;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (true) {
        const ScreenInfo& screen = world.screen();
        for (int key = getch(); key != ERR; key = getch()) {
            if (key == 'q' || key == 'Q') return 0;
            if (key == KEY_RESIZE) {
                relayout = true;
            } else if (key == ' ') {
                input.keysReleased.insert("space");
            } else if (key == '\n' || key == KEY_ENTER || key == '\r') {
                input.keysReleased.insert("return");
                input.pointer = {screen.width * 0.5f, screen.height * 0.5f};
                input.primaryPressed = input.primaryReleased = true;
            } else if (key >= '1' && key <= '9') {
                input.keysReleased.insert(std::string(1, static_cast<char>(key)));
            } else if (key == 's' || key == 'l') {
                input.keysReleased.insert(std::string(1, static_cast<char>(key)));
            } else if (key == KEY_MOUSE) {
                MEVENT m{};
                if (getmouse(&m) == OK && artCols > 0 && artRows > 0 && m.x >= artLeft && m.x < artLeft + artCols &&
                    m.y >= artTop && m.y < artTop + artRows) {
                    // The middle of the cell, in screen pixels from the lower-left.
                    const float fx = (static_cast<float>(m.x - artLeft) + 0.5f) / static_cast<float>(artCols);
                    const float fy = (static_cast<float>(m.y - artTop) + 0.5f) / static_cast<float>(artRows);
                    input.pointer = {fx * static_cast<float>(screen.width), (1 - fy) * static_cast<float>(screen.height)};
                    if (m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) input.primaryPressed = true;
                    if (m.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) input.primaryReleased = true;
                }
            }
        }
        const auto now = Clock::now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        session.Step(static_cast<float>(dt), input);
        input.EndFrame();
        if (session.quitRequested()) return 0;

        BuildDrawList(world, list);
        texts.clear();
        for (const GameObject* root : world.Roots()) CollectTexts(*root, texts);
        if (!relayout && list == shown && texts == shownTexts && shownLog == log.size()) continue;

        // Picture on top, as large as fits above the text lines.
        const int textRows = static_cast<int>(std::min<size_t>(texts.size(), 6)) + static_cast<int>(kLogLines) + 2;
        artCols = COLS;
        artRows = std::max(LINES - textRows, 1);
        TextArt::Fit(std::max(list.width, 1), std::max(list.height, 1), artCols, artRows);
        artLeft = std::max((COLS - artCols) / 2, 0);
        artTop = 0;
        erase();
        image.Paint(list);
        art.Draw(image, artTop, artLeft, artCols, artRows);
        int y = artTop + artRows;
        for (size_t i = 0; i < texts.size() && i < 6; ++i) Line(y++, 1, texts[i], COLS - 2, A_BOLD);
        const size_t first = log.size() > kLogLines ? log.size() - kLogLines : 0;
        for (size_t i = first; i < log.size(); ++i) Line(y++, 1, log[i], COLS - 2, A_DIM);
        Line(LINES - 1, 0, "space/enter: next   1-9: choose   s: save   l: load   q: quit", COLS - 1, A_REVERSE);
        refresh();
        std::swap(list, shown);
        shownTexts = texts;
        shownLog = log.size();
        relayout = false;
    }
}

}  // namespace taleon
