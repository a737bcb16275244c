#pragma once
// Local date and time for save dates, written and read in the invariant
// culture, and formatted with custom date patterns.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace taleon {

// A local calendar date and time of day, to the second.
struct DateTime {
    int year = 1, month = 1, day = 1;       // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0;   // 0-23, 0-59, 0-59
    bool operator==(const DateTime&) const = default;

    // The current local time; tests replace the clock with SetClock.
    static DateTime Now();
    // Replaces the clock Now() reads (an empty function restores the system
    // clock) and returns the previous one.
    using Clock = std::function<DateTime()>;
    static Clock SetClock(Clock clock);

    // 0 = Sunday ... 6 = Saturday.
    int DayOfWeek() const;
    bool IsValid() const;
};

// The invariant general form: short date, a space, long time with seconds,
// "MM/dd/yyyy HH:mm:ss" ("03/07/2024 09:05:00").
std::string FormatGeneral(const DateTime& value);
// Reads the general form back (white space around is allowed); none when
// the text is not a valid date and time in that form.
std::optional<DateTime> ParseGeneral(std::string_view text);

// Formats with a custom pattern, invariant names. Fields: d dd (day), ddd
// dddd (day name), M MM (month), MMM MMMM (month name), y yy yyy yyyy yyyyy
// (year), h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (A/P, AM/PM),
// f..fffffff (fractions of a second: zeros, as dates keep whole seconds).
// Text in '...' or "..." and a character after a backslash are copied as
// they stand; "%x" is the single field x. Any other character is copied.
std::string FormatDateTime(const DateTime& value, std::string_view pattern);

}  // namespace taleon
