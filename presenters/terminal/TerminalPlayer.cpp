#include "presenters/terminal/TerminalPlayer.h"

#define NCURSES_WIDECHAR 1
#include <chafa.h>
#include <ncursesw/curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/text/Utf8.h"
#include "platform/text/RichText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "presenters/draw/DrawList.h"
#include "content/GameProject.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/stage/Hotspots.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "presenters/common/FolderWatch.h"
#include "presenters/common/GameSession.h"
#include "presenters/sdl/FrameThumbnail.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr size_t kLogLines = 4;

// What the UI shows, as lines of text: the texts in tree order, and the
// things a player can press as choices, each with the key that presses it.
// The story's choices (the response buttons, the hotspots and clickable
// objects on the stage) go by 1-9, in their order; the screen's Back (or
// Close, or the No of a question) by 0; every other widget by a letter, in tree order, so that the
// menu's keys stay as they are when a choice comes and goes.
struct UiView {
    struct Choice {
        std::string label;
        Vector2 centre;      // screen pixels, origin lower-left: where a click goes
        std::string name;    // the widget's object name ("Save", "Load", ...)
        char key = 0;        // 0: reached by Tab and Enter only
        bool story = false;  // a response button, hotspot or clickable object
        Handle<Slider> slider;  // a slider: its key selects it, the arrows step it
        // A button of a choice that scrolls (its index): the choice is
        // scrolled to it before the click, as it may be scrolled away.
        int scrollTo = -1;
        bool operator==(const Choice& o) const {
            return label == o.label && centre == o.centre && name == o.name && key == o.key && scrollTo == o.scrollTo;
        }
    };
    std::vector<std::string> texts;
    std::vector<Choice> choices;  // story choices first, then the widgets
    bool operator==(const UiView&) const = default;
};

// The letters that press widgets: every letter but those the terminal keeps
// for itself (l load, q quit, s save) and those the game's own keys use
// (h hides the interface, v reads aloud).
constexpr std::string_view kWidgetKeys = "abcdefgijkmnoprtuwxyz";

// The shown characters of a text, markup left out.
std::string PlainText(const Text& text) { return ShownText(text.text, text.supportRichText); }

const Selectable* TakesInput(const GameObject& object) {
    const auto* s = object.GetComponent<Selectable>();
    return s != nullptr && s->enabled() && s->IsInteractable() ? s : nullptr;
}

// A settings row: an object without an image of its own that holds one or
// two widgets and one or two texts beside them (a name, a value). Its texts
// name its widgets ("Volume", "Resolution: 1024x768") and are not listed
// apart. Empty for any other object.
std::string RowLabel(const GameObject& object) {
    if (object.GetComponent<taleon::Image>() != nullptr) return {};
    int widgets = 0;
    std::vector<std::string> texts;
    for (const GameObject* child : object.children()) {
        if (!child->activeSelf()) continue;
        if (TakesInput(*child) != nullptr) ++widgets;
        else if (const auto* t = child->GetComponent<Text>(); t && t->enabled() && !t->text.empty())
            texts.push_back(PlainText(*t));
    }
    if (widgets < 1 || widgets > 2 || texts.empty() || texts.size() > 2) return {};
    return texts.size() == 1 ? texts[0] : texts[0] + ": " + texts[1];
}

// A slider's value as a player reads it: a share of a 0 to 1 range in per
// cent, else the number as the slider holds it (whole, or with one decimal).
std::string SliderValue(const Slider& slider) {
    if (slider.minValue == 0 && slider.maxValue == 1)
        return std::to_string(static_cast<int>(std::lround(slider.value() * 100))) + "%";
    if (slider.wholeNumbers) return std::to_string(static_cast<int>(std::lround(slider.value())));
    const long tenths = std::lround(slider.value() * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(std::labs(tenths % 10));
}

bool IsResponseButton(const GameObject& object) {
    const TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return false;
    for (const Handle<Button>& b : gui->responseButtons)
        if (b.Get() != nullptr && &b->gameObject() == &object) return true;
    return false;
}

void CollectUi(const GameObject& object, float alpha, const std::string& rowLabel, UiView& view) {
    if (!object.activeSelf()) return;
    if (const auto* group = object.GetComponent<CanvasGroup>())
        alpha = (group->ignoreParentGroups ? 1.0f : alpha) * group->alpha;
    if (alpha <= 0) return;
    if (const Selectable* selectable = TakesInput(object)) {
        UiView::Choice choice;
        choice.name = object.name;
        choice.story = IsResponseButton(object);
        const std::string caption = CaptionOf(object);
        const auto* slider = dynamic_cast<const Slider*>(selectable);
        if (!rowLabel.empty()) choice.label = rowLabel + (caption.empty() ? "" : " " + caption);
        else choice.label = caption.empty() ? object.name : caption;
        if (const auto* toggle = dynamic_cast<const Toggle*>(selectable))
            choice.label = std::string(toggle->isOn() ? "[x] " : "[ ] ") + choice.label;
        if (slider != nullptr) {
            const int filled = static_cast<int>(std::lround(slider->NormalizedValue() * 10));
            choice.label += ": " + SliderValue(*slider) + " [" + std::string(static_cast<size_t>(filled), '#') +
                            std::string(static_cast<size_t>(10 - filled), '-') + "]";
            choice.slider = const_cast<Slider*>(slider);
        }
        if (const auto* rt = object.GetComponent<RectTransform>()) {
            const Rect r = rt->ScreenRect();
            choice.centre = {r.x + r.width / 2, r.y + r.height / 2};
        }
        view.choices.push_back(std::move(choice));
        return;  // its caption is in the label
    }
    const std::string row = RowLabel(object);
    const TaleonGUI* gui = TaleonGUI::Instance;
    if (const auto* t = object.GetComponent<Text>();
        row.empty() && t != nullptr && gui != nullptr && t == gui->nvlText.Get() && t->enabled()) {
        // The NVL page: each of its lines apart, the latest ones (its
        // speakers and lines are held apart by blank lines).
        constexpr size_t kNvlLines = 6;
        std::vector<std::string> pieces;
        std::string_view rest = t->text;
        while (!rest.empty()) {
            const size_t end = rest.find("\n\n");
            std::string plain = ShownText(std::string(rest.substr(0, end)), t->supportRichText);
            if (!plain.empty()) pieces.push_back(std::move(plain));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
        }
        const size_t from = pieces.size() > kNvlLines ? pieces.size() - kNvlLines : 0;
        for (size_t i = from; i < pieces.size(); ++i) view.texts.push_back(std::move(pieces[i]));
    } else if (row.empty() && t != nullptr && t->enabled() && !t->text.empty()) {
        std::string plain = PlainText(*t);
        if (!plain.empty()) view.texts.push_back(std::move(plain));
    }
    for (const GameObject* child : object.children()) {
        if (!row.empty() && TakesInput(*child) == nullptr && child->GetComponent<Text>() != nullptr) continue;
        CollectUi(*child, alpha, row, view);
    }
}

// The hotspots and clickable objects on the stage, as choices clicked where
// the camera shows the middle of their box: those a click there reaches
// (the topmost collider, no UI in front). Each is named by the label it
// jumps to, else by its object.
void CollectStage(World& world, UiView& view) {
    const Camera& camera = Camera::Main(world);
    ColliderPointer2D& colliders = ColliderPointer2D::Of(world);
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!o.activeSelf()) return;
        const auto* hotspot = o.GetComponent<TaleonHotspotObj>();
        const auto* clickable = o.GetComponent<TaleonClickObj>();
        const auto* box = o.GetComponent<BoxCollider2D>();
        if ((hotspot != nullptr || clickable != nullptr) && box != nullptr && box->enabled()) {
            const Rect r = box->WorldRect();
            const Vector2 middle{r.x + r.width / 2, r.y + r.height / 2};
            const Vector2 screen = camera.WorldToScreenPoint({middle.x, middle.y, 0});
            if (colliders.HitTest(middle) == box && EventSystem::Of(world).HandlerAt(screen) == nullptr) {
                UiView::Choice choice;
                choice.name = o.name;
                choice.story = true;
                choice.centre = screen;
                choice.label = o.name;
                const std::vector<TaleonActionOptDef>* actions =
                    clickable != nullptr ? &clickable->actions : hotspot->hs ? &hotspot->hs->actions : nullptr;
                if (actions != nullptr)
                    for (const TaleonActionOptDef& a : *actions)
                        if ((a.act == Action::Goto || a.act == Action::Call) && !a.s_opt2.empty()) {
                            choice.label = a.s_opt2;
                            break;
                        }
                view.choices.push_back(std::move(choice));
            }
        }
        for (GameObject* child : o.children()) walk(*child);
    };
    for (GameObject* root : world.Roots()) walk(*root);
}

// Whether `name` is one of these names, in any case.
bool NamedOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view wanted : names)
        if (name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    return false;
}

UiView ReadUi(World& world) {
    UiView view;
    for (GameObject* root : world.Roots()) {
        // Canvases are found wherever they are; their trees are read whole.
        std::function<void(const GameObject&)> find = [&](const GameObject& o) {
            if (!o.activeSelf()) return;
            if (const auto* c = o.GetComponent<Canvas>(); c && c->enabled()) {
                for (const GameObject* child : o.children()) CollectUi(*child, 1, {}, view);
                return;
            }
            for (const GameObject* child : o.children()) find(*child);
        };
        find(*root);
    }
    // A choice of more buttons than the GUI shows at a time: every one of
    // them, the ones scrolled away too, in their order.
    if (const TaleonGUI* gui = TaleonGUI::Instance; gui != nullptr && gui->ChoiceScrolls()) {
        // The GUI's arrows that scroll it go too: the list has every answer.
        std::erase_if(view.choices, [](const UiView::Choice& c) {
            return c.story || c.name == "MoreAbove" || c.name == "MoreBelow";
        });
        std::vector<UiView::Choice> buttons;
        for (size_t i = 0; i < gui->buttonsDefs->size() && i < gui->responseButtons.size(); ++i) {
            const Button* button = gui->responseButtons[i].Get();
            if (button == nullptr) continue;
            UiView::Choice choice;
            choice.name = button->gameObject().name;
            choice.story = true;
            choice.scrollTo = static_cast<int>(i);
            choice.label = CaptionOf(button->gameObject());
            buttons.push_back(std::move(choice));
        }
        view.choices.insert(view.choices.begin(), buttons.begin(), buttons.end());
    }
    CollectStage(world, view);
    // The story's choices first, then the widgets, each in their order.
    std::stable_partition(view.choices.begin(), view.choices.end(), [](const UiView::Choice& c) { return c.story; });
    size_t numbers = 0, letters = 0;
    bool back = false;
    for (UiView::Choice& c : view.choices) {
        if (c.story) {
            c.key = numbers < 9 ? static_cast<char>('1' + numbers++) : 0;
        } else if (!back && NamedOneOf(c.name, {"back", "close", "no"})) {
            c.key = '0';
            back = true;
        } else {
            c.key = letters < kWidgetKeys.size() ? kWidgetKeys[letters++] : 0;
        }
    }
    return view;
}

// A click at a point of the screen, for the next frame.
void ClickAt(InputState& input, Vector2 point) {
    input.pointer = point;
    input.primaryPressed = input.primaryReleased = true;
}

// Whether the game's dialogue panel shows a line.
bool DialogueShown() {
    const TaleonGUI* gui = TaleonGUI::Instance;
    const GameObject* panel = gui != nullptr ? gui->dialoguePanel.Get() : nullptr;
    return panel != nullptr && panel->activeInHierarchy();
}

// The name a key has in the game, as the window names it ("a", "escape",
// "up", "f1", ...); empty for a key that has none.
std::string KeyName(int key) {
    switch (key) {
        case ' ': return "space";
        case '\n': case '\r': case KEY_ENTER: return "return";
        case 27: return "escape";
        case '\t': return "tab";
        case KEY_BACKSPACE: case 127: case 8: return "backspace";
        case KEY_DC: return "delete";
        case KEY_IC: return "insert";
        case KEY_UP: return "up";
        case KEY_DOWN: return "down";
        case KEY_LEFT: return "left";
        case KEY_RIGHT: return "right";
        case KEY_HOME: return "home";
        case KEY_END: return "end";
        case KEY_PPAGE: return "pageup";
        case KEY_NPAGE: return "pagedown";
        default: break;
    }
    if (key >= KEY_F(1) && key <= KEY_F(12)) return "f" + std::to_string(key - KEY_F(0));
    // A shifted letter is the same key.
    if (key > ' ' && key < 127) return std::string(1, static_cast<char>(std::tolower(key)));
    return {};
}

// The index of the shown choice whose widget has one of these names (any
// case), else -1.
int ChoiceNamed(const std::vector<UiView::Choice>& choices, std::initializer_list<std::string_view> names) {
    for (std::string_view wanted : names)
        for (size_t i = 0; i < choices.size(); ++i)
            if (NamedOneOf(choices[i].name, {wanted})) return static_cast<int>(i);
    return -1;
}

// The index of the shown choice pressed by `key` (a digit or a letter, any
// case), else -1.
int ChoiceKeyed(const std::vector<UiView::Choice>& choices, int key) {
    if (key <= 0 || key >= 127) return -1;
    const char wanted = static_cast<char>(std::tolower(key));
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].key == wanted) return static_cast<int>(i);
    return -1;
}

// What the libraries write on standard error (libpng's warnings, GLib's
// messages) while the curses screen is up, kept in a memory file instead
// of written over the screen, and read back as log lines. Writers never
// block on it, as they could on a pipe no one empties. Without a memory
// file standard error is left as it is.
class StderrCapture {
public:
    StderrCapture() {
        file_ = memfd_create("taleon-stderr", MFD_CLOEXEC);
        if (file_ < 0) return;
        saved_ = dup(STDERR_FILENO);
        // Appending: after the file is emptied, writes start again at 0.
        if (saved_ < 0 || fcntl(file_, F_SETFL, O_APPEND) != 0 || dup2(file_, STDERR_FILENO) < 0) {
            if (saved_ >= 0) close(saved_);
            close(file_);
            file_ = saved_ = -1;
        }
    }
    ~StderrCapture() {
        if (file_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        close(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Calls `line` with each whole line written since the last call.
    template <typename F>
    void Read(F&& line) {
        if (file_ < 0) return;
        char buffer[4096];
        for (ssize_t n; (n = pread(file_, buffer, sizeof buffer, offset_)) > 0;) {
            pending_.append(buffer, static_cast<size_t>(n));
            offset_ += n;
        }
        if (offset_ > 0 && ftruncate(file_, 0) == 0) offset_ = 0;
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
            if (end > 0) line(pending_.substr(0, end));
    }

private:
    int file_ = -1, saved_ = -1;
    off_t offset_ = 0;
    std::string pending_;
};

// Draws the canvas's pixels into a region of the screen with chafa: as
// sixel graphics where the terminal shows them, else as text art (block and
// border symbols in the terminal's colours).
class TextArt {
public:
    TextArt() {
        // Chafa otherwise starts a worker thread per core, each with its own
        // stack and allocation arena: under a limit on address space they
        // fail to start or to allocate, and a failed allocation in GLib
        // aborts the process. The picture is a few thousand cells, which
        // one thread draws in a few milliseconds.
        chafa_set_n_threads(1);
        term_ = chafa_term_db_detect(chafa_term_db_get_default(), environ);
        // tmux and screen, as Debian ships them, pass no sixels through
        // though the terminal around them may show them.
        const bool multiplexed = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr;
        sixels_ = !multiplexed && chafa_term_info_have_seq(term_, CHAFA_TERM_SEQ_BEGIN_SIXELS);
        symbols_ = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(symbols_,
                                     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                  CHAFA_SYMBOL_TAG_SPACE));
        // The size of a cell in pixels, where the terminal tells it.
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0 &&
            ws.ws_ypixel > 0) {
            cellWidth_ = ws.ws_xpixel / ws.ws_col;
            cellHeight_ = ws.ws_ypixel / ws.ws_row;
        }
    }
    ~TextArt() {
        if (canvas_) chafa_canvas_unref(canvas_);
        chafa_symbol_map_unref(symbols_);
        chafa_term_info_unref(term_);
    }
    TextArt(const TextArt&) = delete;
    TextArt& operator=(const TextArt&) = delete;

    bool sixels() const { return sixels_; }

    // The cell size the picture takes in at most `cols` x `rows`, keeping its
    // aspect on cells of the terminal's shape.
    void Fit(int width, int height, int& cols, int& rows) const {
        chafa_calc_canvas_geometry(width, height, &cols, &rows,
                                   static_cast<float>(cellWidth_) / static_cast<float>(cellHeight_), TRUE, FALSE);
    }

    // Draws into the region: symbols go into the curses screen; sixels are
    // kept for Flush, after the screen is refreshed (curses knows nothing of
    // them and leaves the region blank). An image without pixels (its
    // canvas could not be made) draws nothing.
    void Draw(const OffscreenCanvas& image, int top, int left, int cols, int rows) {
        if (cols <= 0 || rows <= 0 || image.pixels() == nullptr) return;
        if (canvas_ == nullptr || cols != cols_ || rows != rows_) {
            if (canvas_) chafa_canvas_unref(canvas_);
            ChafaCanvasConfig* config = chafa_canvas_config_new();
            chafa_canvas_config_set_geometry(config, cols, rows);
            if (sixels_) {
                chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
                chafa_canvas_config_set_cell_geometry(config, cellWidth_, cellHeight_);
            } else {
                chafa_canvas_config_set_symbol_map(config, symbols_);
                chafa_canvas_config_set_canvas_mode(config, COLORS >= 256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                          : CHAFA_CANVAS_MODE_INDEXED_8);
            }
            canvas_ = chafa_canvas_new(config);
            chafa_canvas_config_unref(config);
            cols_ = cols;
            rows_ = rows;
        }
        chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_BGRA8_UNASSOCIATED, image.pixels(), image.width(),
                                     image.height(), image.pitch());
        if (sixels_) {
            GString* printed = chafa_canvas_print(canvas_, term_);
            pending_.assign(printed->str, printed->len);
            g_string_free(printed, TRUE);
            pendingTop_ = top;
            pendingLeft_ = left;
            return;
        }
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

    // Writes the sixels of the last Draw at their place, the cursor kept
    // where curses left it. Call after refresh().
    void Flush() {
        if (pending_.empty()) return;
        std::string out = "\0337\033[" + std::to_string(pendingTop_ + 1) + ";" + std::to_string(pendingLeft_ + 1) + "H";
        out += pending_;
        out += "\0338";
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
            if (n <= 0) break;  // the terminal went away: nothing more to show
            done += static_cast<size_t>(n);
        }
        pending_.clear();
    }

private:
    ChafaTermInfo* term_ = nullptr;
    bool sixels_ = false;
    int cellWidth_ = 10, cellHeight_ = 20;  // pixels; the usual shape when the terminal does not say
    ChafaSymbolMap* symbols_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    int cols_ = 0, rows_ = 0;
    std::string pending_;
    int pendingTop_ = 0, pendingLeft_ = 0;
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
        set_escdelay(25);  // Esc alone is a key here, not the start of a sequence to wait a second for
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

}  // namespace

int PlayInTerminal(const std::filesystem::path& game, const RunOptions& options, std::ostream& err) {
    if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) {
        err << "error: the terminal player needs a terminal (standard input and output)\n";
        return 1;
    }
    // Log lines are shown under the picture, not written over the screen.
    std::deque<std::string> log;
    const auto keep = [&log](std::string line) {
        log.push_back(std::move(line));
        if (log.size() > 64) log.pop_front();
    };
    const LogCapture lines([&keep](LogLevel level, std::string_view message) {
        keep(std::string(Log::Prefix(level)) + std::string(message));
    });

    GameSession session;
    if (!OpenSession(session, game, options.ForSession(), err)) return 1;
    // Its numbered choices, Tab, Enter and Esc are its own.
    session.controls().presenterNavigates = true;
    World* world = &session.world();
    InputState input;

    Curses curses;
    StderrCapture stderrLines;
    // The picture is painted from the game's assets, and made again when a
    // reload brings new ones.
    std::unique_ptr<OffscreenCanvas> image;
    // Each save keeps a picture of the frame, drawn as the picture above is.
    std::shared_ptr<FrameThumbnail> thumbnails;
    const auto attach = [&] {
        world = &session.world();
        image = std::make_unique<OffscreenCanvas>(world->screen().width, world->screen().height, *GameProject::Assets());
        thumbnails = FrameThumbnail::Install(*world, *GameProject::Assets());
    };
    attach();
    // The live reload: a change to the game's files (looked for twice a
    // second), or R (shift and r).
    FolderWatch watch(session.gameFolder());
    auto lastLook = std::chrono::steady_clock::now();
    bool reloadAsked = false;
    TextArt art;
    DrawList list, shown;
    UiView ui, shownUi;
    size_t shownLog = static_cast<size_t>(-1);
    int artTop = 0, artLeft = 0, artCols = 0, artRows = 0;
    bool relayout = true;
    int shownCols = 0, shownRows = 0;  // the picture's size on screen
    bool pictureFailed = false;        // said once; the texts go on without it
    // The choice Tab and the arrows moved to (-1: none), pressed by Enter.
    int selected = -1;
    // A key comes from the terminal as one event: it is held in the frame it
    // came and released in the next, as a window sees a key press.
    std::set<std::string> releaseNext;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (true) {
        const ScreenInfo& screen = world->screen();
        for (const std::string& name : releaseNext) {
            input.keysHeld.erase(name);
            input.keysReleased.insert(name);
        }
        releaseNext.clear();
        const auto press = [&](const std::string& name) {
            if (name.empty()) return;
            input.keysHeld.insert(name);
            releaseNext.insert(name);
        };
        const auto pressChoice = [&](int n) {
            if (n < 0 || static_cast<size_t>(n) >= shownUi.choices.size()) return;
            const UiView::Choice& choice = shownUi.choices[static_cast<size_t>(n)];
            Vector2 at = choice.centre;
            if (TaleonGUI* gui = TaleonGUI::Instance; choice.scrollTo >= 0 && gui != nullptr && gui->ChoiceScrolls() &&
                                                      static_cast<size_t>(choice.scrollTo) < gui->responseButtons.size()) {
                const auto index = static_cast<size_t>(choice.scrollTo);
                gui->ScrollChoiceTo(index);
                if (const Button* button = gui->responseButtons[index].Get())
                    if (const auto* rt = button->gameObject().GetComponent<RectTransform>()) {
                        const Rect r = rt->ScreenRect();
                        at = {r.x + r.width / 2, r.y + r.height / 2};
                    }
            }
            ClickAt(input, at);
        };
        const auto choices = static_cast<int>(shownUi.choices.size());
        for (int key = getch(); key != ERR; key = getch()) {
            if (key == 'q' || key == 'Q') return 0;
            if (key == 'R') {
                reloadAsked = true;
                continue;
            }
            if (key == KEY_RESIZE) {
                relayout = true;
                continue;
            }
            if (key == KEY_MOUSE) {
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
                continue;
            }
            // Every key reaches the game by its name; some also act here.
            const std::string name = KeyName(key);
            press(name);
            if (name == "return") {
                // Enter presses the choice moved to. Else it advances a line
                // as space does; with no line shown it clicks the middle of
                // the stage, for a story that waits for a click, but not when
                // a widget is there: a button in the middle (the title
                // screen's) is not what the player asked for.
                const Vector2 middle{screen.width * 0.5f, screen.height * 0.5f};
                if (selected >= 0 && selected < choices) pressChoice(selected);
                else if (DialogueShown()) press("space");
                else if (EventSystem::Of(*world).HandlerAt(middle) == nullptr) ClickAt(input, middle);
            } else if (const int n = ChoiceKeyed(shownUi.choices, key); n >= 0) {
                // The choice of that key, clicked where it is; a slider is
                // moved to instead, for the arrows to step.
                if (shownUi.choices[static_cast<size_t>(n)].slider) {
                    selected = n;
                    relayout = true;
                } else {
                    pressChoice(n);
                }
            } else if ((name == "left" || name == "right") && selected >= 0 && selected < choices &&
                       shownUi.choices[static_cast<size_t>(selected)].slider) {
                // A tenth of the slider's range a step (one at least for whole numbers).
                Slider* slider = shownUi.choices[static_cast<size_t>(selected)].slider.Get();
                if (slider != nullptr) {
                    float step = (slider->maxValue - slider->minValue) / 10;
                    if (slider->wholeNumbers) step = std::max(1.0f, std::round(step));
                    slider->SetValue(slider->value() + (name == "left" ? -step : step));
                }
            } else if (name == "tab" || name == "down" || key == KEY_BTAB || name == "up") {
                if (choices > 0) {
                    const int step = key == KEY_BTAB || name == "up" ? choices - 1 : 1;
                    selected = selected < 0 ? (step == 1 ? 0 : choices - 1) : (selected + step) % choices;
                    relayout = true;
                }
            } else if (name == "escape" || name == "backspace") {
                // Back out of the screen shown, by its own button.
                pressChoice(ChoiceNamed(shownUi.choices, {"back", "close", "no"}));
            } else if (name == "s" || name == "l") {
                // The save or load screen: the shown widget of that name.
                pressChoice(ChoiceNamed(shownUi.choices, {name == "s" ? "save" : "load"}));
            }
        }
        if (Clock::now() - lastLook > std::chrono::milliseconds(500)) {
            lastLook = Clock::now();
            if (watch.Changed()) reloadAsked = true;
        }
        if (std::exchange(reloadAsked, false)) {
            std::vector<LoadProblem> problems;
            std::string report;
            if (session.Reload(problems, report)) {
                keep("log: reloaded" + (report.empty() ? std::string() : ": " + report));
                if (session.loaded()) attach();
            } else {
                keep("error: the game was not reloaded: its files do not read; it goes on as it was");
                for (const auto& p : problems) keep((p.warning ? "warning: " : "error: ") + p.ToString());
            }
            relayout = true;
            last = Clock::now();
            releaseNext.clear();
            input = InputState{};
            continue;
        }
        const auto now = Clock::now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        session.Step(static_cast<float>(dt), input);
        input.EndFrame();
        if (session.quitRequested()) return 0;
        stderrLines.Read(keep);

        if (thumbnails) thumbnails->ShowSlotPictures();
        BuildDrawList(*world, list);
        // Text drawn into text art is a smear of symbols: the texts are
        // written as text under the picture instead (sixels show them).
        if (!art.sixels())
            std::erase_if(list.items, [](const DrawItem& item) { return item.kind == DrawItem::Kind::Glyph; });
        ui = ReadUi(*world);
        // Another set of choices: the one moved to is forgotten.
        if (ui.choices.size() != shownUi.choices.size() ||
            !std::equal(ui.choices.begin(), ui.choices.end(), shownUi.choices.begin(),
                        [](const UiView::Choice& a, const UiView::Choice& b) { return a.name == b.name; }))
            selected = -1;
        if (!relayout && list == shown && ui == shownUi && shownLog == log.size()) continue;

        // Under the picture: the texts (wrapped), the choices in two
        // columns, the latest log lines and the keys.
        std::vector<std::string> lines;
        const size_t width = static_cast<size_t>(std::max(COLS - 2, 10));
        for (const std::string& text : ui.texts) {
            std::string_view rest = text;
            while (!rest.empty() && lines.size() < 12) {
                std::string_view piece = utf8::Prefix(rest, width);
                if (piece.size() < rest.size()) {
                    const size_t space = piece.rfind(' ');
                    if (space != std::string_view::npos && space > 0) piece = piece.substr(0, space + 1);
                }
                lines.emplace_back(piece);
                rest.remove_prefix(piece.size());
            }
        }
        // Each choice by its key; one without a key by Tab and Enter.
        std::vector<std::string> entries;
        const size_t column = width / 2;
        for (size_t i = 0; i < ui.choices.size(); ++i) {
            const UiView::Choice& c = ui.choices[i];
            std::string entry = std::string(1, c.key != 0 ? c.key : ' ') + ". " + c.label;
            if (c.slider && static_cast<int>(i) == selected) entry += " <- ->";
            entries.emplace_back(utf8::Prefix(entry, column - 1));
        }
        const int choiceRows = static_cast<int>((entries.size() + 1) / 2);
        const int textRows = static_cast<int>(lines.size() + kLogLines) + choiceRows + 1;
        artCols = COLS;
        artRows = std::max(LINES - textRows, 1);
        art.Fit(std::max(list.width, 1), std::max(list.height, 1), artCols, artRows);
        artLeft = std::max((COLS - artCols) / 2, 0);
        artTop = 0;
        erase();
        // Sixels are sent again only when the picture changed: curses
        // leaves their region alone while it stays blank.
        const bool pictureChanged = relayout || list != shown || artCols != shownCols || artRows != shownRows;
        shownCols = artCols;
        shownRows = artRows;
        if (pictureChanged || !art.sixels()) {
            image->Paint(list);
            if (!image->ok() && !pictureFailed) {
                pictureFailed = true;
                keep("warning: the picture cannot be drawn (" + image->error() + "); the texts go on without it");
            }
            art.Draw(*image, artTop, artLeft, artCols, artRows);
        }
        int y = artTop + artRows;
        for (const std::string& line : lines) Line(y++, 1, line, COLS - 2, A_BOLD);
        for (size_t i = 0; i < entries.size(); ++i)
            Line(y + static_cast<int>(i / 2), 1 + static_cast<int>(i % 2 * column), entries[i],
                 static_cast<int>(column) - 1, static_cast<int>(i) == selected ? A_REVERSE : A_NORMAL);
        y += choiceRows;
        const size_t first = log.size() > kLogLines ? log.size() - kLogLines : 0;
        for (size_t i = first; i < log.size(); ++i) Line(y++, 1, log[i], COLS - 2, A_DIM);
        // Within 80 columns.
        Line(LINES - 1, 0, "space/enter: next 1-9,a-z: choose 0/esc: back s/l: save/load R: reload q: quit",
             COLS - 1, A_REVERSE);
        refresh();
        art.Flush();
        std::swap(list, shown);
        shownUi = std::move(ui);
        shownLog = log.size();
        relayout = false;
    }
}

}  // namespace taleon
