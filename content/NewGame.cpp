/*
 * Makes a starter game whose files are all produced in memory: texts from literals, pictures
 * computed pixel by pixel and encoded as PNG, and a synthesized music loop wrapped as WAV.
 * MakeNewGame accepts only a new or empty folder, takes the id and the title from the folder's
 * name, builds every file's contents and then writes them in table order until one fails. The
 * story, game.json and the file table refer to each other by path and by pose name, so a rename
 * has to be made in all of them.
 */
#include "content/NewGame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <system_error>

#include "platform/assets/PngEncode.h"
#include "platform/files/FolderFiles.h"

namespace taleon {

namespace {

constexpr int kRate = 22050;
constexpr double kChordSeconds = 2.0;

// The game's identifier from the folder's name: lower case letters and
// digits, other runs of characters as one '-'.
std::string IdOf(const std::string& name) {
    // "My Game!! 2" gives "my-game-2": a dash is added only after a letter or digit, so there is
    // none in front and never two in a row. A name without any letter or digit falls back to
    // "new-game".
    std::string id;
    // The unsigned type keeps bytes from 0x80 up from becoming negative, which std::isalnum does
    // not accept.
    for (unsigned char c : name) {
        if (std::isalnum(c)) id += static_cast<char>(std::tolower(c));
        else if (!id.empty() && id.back() != '-') id += '-';
    }
    while (!id.empty() && id.back() == '-') id.pop_back();
    return id.empty() ? "new-game" : id;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 0x20) {
            // Room for the six characters of the escape and the terminating zero.
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

// Pictures: a picture is drawn by a function of the pixel's place (0..1
// across and down) giving its colour.
struct Rgba {
    // Alpha defaults to opaque, so a colour of three numbers covers what is behind it.
    double r, g, b, a = 1;
};
template <class F>
std::string Picture(uint32_t width, uint32_t height, F colour) {
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Samples the middle of the pixel, so the place is never exactly 0 or 1.
            const Rgba c = colour((x + 0.5) / width, (y + 0.5) / height);
            // Four bytes per pixel, in the order red, green, blue, alpha. Adding 0.5 rounds to the
            // nearest step: 0.5 becomes 128. The clamp comes first because a value outside 0 to
            // 255 has no defined conversion to a byte.
            for (double v : {c.r, c.g, c.b, c.a}) px.push_back(static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5));
        }
    const auto png = EncodePng(width, height, px);
    return std::string(png.begin(), png.end());
}

Rgba Mix(Rgba a, Rgba b, double t) {
    // With t held to 0..1, callers may pass a position beyond either end and get the colour of
    // that end.
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A shore at dusk: a sky, a sun on the horizon, the sea and the sand.
Rgba Shore(double x, double y) {
    // Each band divides by its own height, so its gradient runs from 0 to 1 within it: y 0.275 is
    // halfway down the sky.
    if (y < 0.55) {
        Rgba sky = Mix({0.16, 0.18, 0.38}, {0.93, 0.58, 0.42}, y / 0.55);
        const double d = std::hypot(x - 0.66, (y - 0.55) * 1.33);
        // Full sun up to a distance of 0.07, then a blend into the sky up to 0.09, which softens
        // the edge; 0.08 is half of each. The test stands in the sky's branch, so the horizon cuts
        // the sun off.
        if (d < 0.09) return Mix({1.0, 0.86, 0.55}, sky, std::max(0.0, (d - 0.07) / 0.02));
        return sky;
    }
    if (y < 0.78) return Mix({0.20, 0.30, 0.48}, {0.10, 0.20, 0.34}, (y - 0.55) / 0.23);
    return Mix({0.86, 0.76, 0.56}, {0.70, 0.58, 0.40}, (y - 0.78) / 0.22);
}

// A room: a wall with a window on the night, a floor.
Rgba Room(double x, double y) {
    if (y > 0.74) return Mix({0.42, 0.27, 0.17}, {0.30, 0.19, 0.12}, (y - 0.74) / 0.26);
    if (x > 0.58 && x < 0.86 && y > 0.16 && y < 0.52) {
        // The bars cross in the middle of the window: 0.72 lies halfway between 0.58 and 0.86, and
        // 0.34 halfway between 0.16 and 0.52.
        const bool bar = std::abs(x - 0.72) < 0.006 || std::abs(y - 0.34) < 0.008;
        return bar ? Rgba{0.35, 0.24, 0.16} : Mix({0.08, 0.10, 0.25}, {0.20, 0.22, 0.42}, (y - 0.16) / 0.36);
    }
    return Mix({0.78, 0.66, 0.50}, {0.62, 0.50, 0.37}, y / 0.74);
}

// A figure: a head and a coat, transparent around them; `smile` draws a
// smile and rosy cheeks.
Rgba Figure(double x, double y, bool smile) {
    const Rgba none{0, 0, 0, 0};
    const Rgba skin{0.96, 0.80, 0.66}, hair{0.36, 0.22, 0.14}, coat{0.28, 0.42, 0.62};
    // Scaled so that the head is the unit circle. In a picture of 100 by 220 its half axes are 26
    // and 28.6 pixels, so it looks nearly round.
    const double hx = (x - 0.5) / 0.26, hy = (y - 0.17) / 0.13;
    if (hx * hx + hy * hy < 1) {
        // Within the head the first match wins, so hair covers skin and the eyes are tested before
        // mouth and cheeks.
        if (y < 0.11 || (y < 0.2 && std::abs(x - 0.5) > 0.2)) return hair;
        // The absolute value folds the right half onto the left, so one test draws both eyes,
        // centred at x 0.41 and 0.59.
        const double ex = std::abs(x - 0.5) - 0.09, ey = y - 0.16;
        if (ex * ex + ey * ey < 0.0006) return {0.15, 0.12, 0.10};
        if (smile) {
            // The squared term bends the mouth: at its ends (mx 0.08) the line lies about 0.038
            // higher than in the middle, and as y grows downwards this makes a smile.
            const double mx = x - 0.5, my = y - 0.215 + 6 * mx * mx;
            if (std::abs(mx) < 0.08 && std::abs(my) < 0.007) return {0.55, 0.20, 0.20};
            const double cx = std::abs(x - 0.5) - 0.15, cy = y - 0.20;
            if (cx * cx + cy * cy < 0.0009) return Mix(skin, {0.95, 0.55, 0.55}, 0.6);
        } else {
            if (std::abs(x - 0.5) < 0.06 && std::abs(y - 0.215) < 0.005) return {0.55, 0.25, 0.22};
        }
        return skin;
    }
    if (y > 0.29 && y < 0.31 && std::abs(x - 0.5) < 0.07) return skin;  // the neck
    if (y >= 0.31) {
        // The coat widens downwards, from a half width of 0.22 at the shoulders to about 0.46 at
        // the bottom edge.
        const double half = 0.22 + (y - 0.31) * 0.35;
        if (std::abs(x - 0.5) < half) return Mix(coat, {0.18, 0.28, 0.44}, (y - 0.31) / 0.69);
    }
    return none;
}

std::string Wav(const std::vector<int16_t>& samples, int rate) {
    std::string out;
    // Shifting the bytes out one at a time writes little-endian numbers on any machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    // The size of what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's header, then the samples.
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: one channel of two bytes per sample.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

// The image and audio paths here must be among the files MakeNewGame writes, and "Ava", "calm" and
// "smile" must match the template and its children in kGameJson.
const char* kStory = R"(# The story of this game. Edit it while the game plays; `taleon check .` lists
# every problem with its file, line and column. The format: docs/story-scripts.md.
character ava "Ava" color #e8c070 template Ava

scene Shore
  background images/shore.png fit height fade 1
  music audio/theme.wav fade 2
  enter ava calm at middle from left
  ava: Hello! This is a new game, and its whole story is story/story.tale.
  ava smile: Every line written there plays here. Shall we go inside?
  choice
    "Go inside" -> scene Room
    "Stay on the shore a while":
      set stayed = 1
  ava calm: The sea is calm tonight. Let us go in all the same.
  -> scene Room

scene Room
  background images/room.png fit height fade 1
  enter ava smile at middle
  ava: This is the second scene. Add a line, a choice or a scene, and play it.
  "The end, for now."
)";

// ID and TITLE stand without quotes because JsonString brings them. The search for them is
// case-sensitive, so the keys "id" and "title" are not hit. The "smile" child starts inactive,
// leaving "calm" as the one active picture.
const char* kGameJson = R"({
  "id": ID,
  "title": TITLE,
  "storyScripts": ["story/story.tale"],
  "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ],
  "templates": [
    { "name": "Ava", "children": [
      { "name": "calm", "components": [ { "type": "SpriteRenderer", "sprite": { "path": "images/ava_calm.png", "pixelsPerUnit": 40 } } ] },
      { "name": "smile", "active": false, "components": [ { "type": "SpriteRenderer", "sprite": { "path": "images/ava_smile.png", "pixelsPerUnit": 40 } } ] }
    ] }
  ]
}
)";

}  // namespace

std::vector<int16_t> NewGameMusic(int rate) {
    // Four chords of three voices and a bass, each chord sounding over two
    // seconds and fading into the next across half a second: the sound never
    // stops. Every frequency is a whole number of cycles over the loop, and
    // the fades wrap around, so the end runs into the start without a click.
    const double chords[4][4] = {{130.81, 261.63, 329.63, 392.00},   // C
                                 {110.00, 220.00, 261.63, 329.63},   // A minor
                                 {87.31, 174.61, 220.00, 261.63},    // F
                                 {98.00, 196.00, 246.94, 293.66}};   // G
    const double loop = 4 * kChordSeconds;
    const size_t n = static_cast<size_t>(loop * rate);
    std::vector<double> mix(n, 0.0);
    for (int c = 0; c < 4; ++c) {
        const double start = c * kChordSeconds, fade = 0.5;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            // Where t is in the chord's span, wrapping over the loop's end:
            // it fades in as the one before fades out, the two levels
            // summing to one.
            const double u = std::fmod(t - start + loop, loop);
            // At t = 0.1 the last chord (start 6) has u = 2.1 and is fading out at about 0.905,
            // while the first has u = 0.1 and is fading in at about 0.095.
            double level = 0;
            if (u < fade) level = 0.5 - 0.5 * std::cos(std::numbers::pi * u / fade);
            else if (u < kChordSeconds) level = 1;
            else if (u < kChordSeconds + fade) level = 0.5 + 0.5 * std::cos(std::numbers::pi * (u - kChordSeconds) / fade);
            // Each chord sounds for only 2.5 of the 8 seconds, so this saves most of the sine
            // work.
            if (level == 0) continue;
            for (int v = 0; v < 4; ++v) {
                // Rounds to whole cycles over the 8 seconds: 130.81 Hz would make 1046.48 cycles,
                // so 1046 are used, which is 130.75 Hz. The overtones below are multiples of it
                // and so close the loop as well.
                const double f = std::round(chords[c][v] * loop) / loop;
                const double phase = 2 * std::numbers::pi * f * t;
                const double voice = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
                mix[i] += level * voice * (v == 0 ? 0.9 : 0.55);
            }
        }
    }
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    std::vector<int16_t> out(n);
    // Scales the loudest sample to 60 percent of full scale, about 19660, so the sum of all voices
    // cannot overflow 16 bits.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(mix[i] / peak * 0.6 * 32767));
    return out;
}

bool MakeNewGame(const std::filesystem::path& folder, std::vector<std::string>& files, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec)) {
        if (!std::filesystem::is_directory(folder, ec)) {
            error = folder.string() + ": is a file, not a folder";
            return false;
        }
        // is_empty returns false when it fails, so a folder that cannot be listed is refused as
        // well.
        if (!std::filesystem::is_empty(folder, ec) || ec) {
            error = folder.string() + ": the folder is not empty (a new game is made only in a new or empty folder)";
            return false;
        }
    } else if (!std::filesystem::create_directories(folder, ec) || ec) {
        error = folder.string() + ": cannot be made: " + ec.message();
        return false;
    }
    std::string name = std::filesystem::absolute(folder).lexically_normal().filename().string();
    // For "." the normalized path ends in a separator and has no file name, so the name is taken
    // from its parent: "/home/x/" gives "x".
    if (name.empty()) name = std::filesystem::absolute(folder).lexically_normal().parent_path().filename().string();
    std::string game = kGameJson;
    // The id goes in first. It holds only lower case letters, digits and dashes, so the search for
    // TITLE cannot hit inside it.
    game.replace(game.find("ID"), 2, JsonString(IdOf(name)));
    game.replace(game.find("TITLE"), 5, JsonString(name));
    const std::string readme =
        "# " + name +
        "\n"
        "Play it: `taleon play .` in this folder (a window, else the terminal); the story is `story/story.tale`.\n"
        "Check it after an edit: `taleon check .` lists every problem with its file, line and column.\n"
        "Translate it: `taleon strings export . -o strings.pot`, translate that in a PO editor, then "
        "`taleon strings import . fr fr.po`.\n"
        "The pictures in `images/` and the music in `audio/` are placeholders to replace with your own.\n";
    // Everything is built before the first file is written, and the table's order is the order of
    // writing and of `files`.
    const std::vector<std::pair<std::string, std::string>> contents = {
        {"game.json", game},
        {"story/story.tale", kStory},
        {"README.md", readme},
        {"images/shore.png", Picture(256, 192, Shore)},
        {"images/room.png", Picture(256, 192, Room)},
        {"images/ava_calm.png", Picture(100, 220, [](double x, double y) { return Figure(x, y, false); })},
        {"images/ava_smile.png", Picture(100, 220, [](double x, double y) { return Figure(x, y, true); })},
        {"audio/theme.wav", Wav(NewGameMusic(kRate), kRate)},
    };
    for (const auto& [file, text] : contents) {
        // Files written before a failure stay in the folder, and `files` names exactly those that
        // were completed.
        if (!WriteFileInside(folder, folder / file, text, error)) return false;
        files.push_back(file);
    }
    return true;
}

}  // namespace taleon
