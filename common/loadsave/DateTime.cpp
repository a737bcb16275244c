/*
 * Supplies the current local time and turns date values into text and back. Now and SetClock share
 * the one function object held by ClockSlot, so an installed clock takes the place of the system
 * clock until it is replaced. FormatGeneral and ParseGeneral form a round trip through a
 * fixed-width text, and the parser passes its numbers through IsValid before returning them.
 * FormatDateTime walks a pattern one run of equal characters at a time and uses DayOfWeek and the
 * name tables for the longer fields.
 */
#include "common/loadsave/DateTime.h"

#include <ctime>

#include <fmt/format.h>

namespace taleon {
namespace {

// A function-local static is built on first use, so a clock can be set or read during static
// initialization of other code.
DateTime::Clock& ClockSlot() {
    static DateTime::Clock clock;
    return clock;
}

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, because it indexes the table directly.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The width is a minimum and cuts nothing off: 7 at width 2 gives "07", 2024 at width 5 gives
// "02024".
std::string Padded(int value, int width) { return fmt::format("{:0{}d}", value, width); }

}  // namespace

DateTime DateTime::Now() {
    if (const auto& clock = ClockSlot()) return clock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, hence the two corrections.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

DateTime::Clock DateTime::SetClock(Clock clock) {
    Clock previous = std::move(ClockSlot());
    ClockSlot() = std::move(clock);
    return previous;
}

int DateTime::DayOfWeek() const {
    // Sakamoto's method on the proleptic Gregorian calendar.
    static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = year;
    // January and February count as part of the previous year, so a leap day affects only the
    // dates after it. For 7 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 7 = 2524, and 2524 % 7
    // = 4, Thursday.
    if (month < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + day) % 7;
}

bool DateTime::IsValid() const {
    // The month test has to come before DaysInMonth: short-circuiting keeps a bad month from
    // indexing outside its table.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

std::string FormatGeneral(const DateTime& v) {
    return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}", v.month, v.day, v.year, v.hour, v.minute,
                       v.second);
}

std::optional<DateTime> ParseGeneral(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // "MM/dd/yyyy HH:mm:ss": fixed widths, fixed separators.
    static constexpr std::string_view kShape = "00/00/0000 00:00:00";
    if (text.size() != kShape.size()) return std::nullopt;
    for (size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '0' in the shape stands for any digit, and every other character must match itself.
        // Signs and inner blanks are therefore refused here, and the number lambda can subtract
        // '0' without checking.
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    auto number = [&](size_t at, size_t width) {
        int n = 0;
        for (size_t i = at; i < at + width; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    // Offsets follow the shape while the fields go year first: "03/07/2024 09:05:00" gives 2024,
    // 3, 7, 9, 5, 0.
    DateTime v{number(6, 4), number(0, 2), number(3, 2), number(11, 2), number(14, 2), number(17, 2)};
    if (!v.IsValid()) return std::nullopt;
    return v;
}

std::string FormatDateTime(const DateTime& v, std::string_view pattern) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // The run length selects the form of a field: "MMM d, HH:mm" for 7 March 2024 at 09:05
        // gives "Mar 7, 09:05".
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c) {
            case 'd':
                if (run == 1) out += std::to_string(v.day);
                else if (run == 2) out += Padded(v.day, 2);
                else if (run == 3) out += std::string(kDayNames[v.DayOfWeek()]).substr(0, 3);
                else out += kDayNames[v.DayOfWeek()];
                break;
            case 'M':
                if (run == 1) out += std::to_string(v.month);
                else if (run == 2) out += Padded(v.month, 2);
                else if (run == 3) out += std::string(kMonthNames[v.month - 1]).substr(0, 3);
                else out += kMonthNames[v.month - 1];
                break;
            case 'y':
                if (run == 1) out += std::to_string(v.year % 100);
                else if (run == 2) out += Padded(v.year % 100, 2);
                else out += Padded(v.year, static_cast<int>(run));
                break;
            case 'h': {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                const int h12 = v.hour % 12 == 0 ? 12 : v.hour % 12;
                out += run == 1 ? std::to_string(h12) : Padded(h12, 2);
                break;
            }
            case 'H': out += run == 1 ? std::to_string(v.hour) : Padded(v.hour, 2); break;
            case 'm': out += run == 1 ? std::to_string(v.minute) : Padded(v.minute, 2); break;
            case 's': out += run == 1 ? std::to_string(v.second) : Padded(v.second, 2); break;
            case 't':
                out += v.hour < 12 ? (run == 1 ? "A" : "AM") : (run == 1 ? "P" : "PM");
                break;
            case 'f': out += std::string(std::min<size_t>(run, 7), '0'); break;
            case '\'':
            case '"': {
                // A quoted literal: copied up to the matching quote (a
                // backslash inside escapes the next character).
                size_t j = i + 1;
                for (; j < pattern.size() && pattern[j] != c; ++j) {
                    if (pattern[j] == '\\' && j + 1 < pattern.size()) ++j;
                    out += pattern[j];
                }
                // Skips the closing quote, or stops at the end when the literal is never closed.
                // The run length plays no part, so two adjacent quotes form an empty literal.
                i = j < pattern.size() ? j + 1 : j;
                continue;
            }
            case '\\':
                if (i + 1 < pattern.size()) out += pattern[i + 1];
                // Steps over the backslash and the character it protects; after a trailing
                // backslash this passes the end, which ends the loop.
                i += 2;
                continue;
            case '%':
                // "%d" is the field d on its own; the % itself prints nothing.
                i += 1;
                continue;
            default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

}  // namespace taleon
