#pragma once
// The platform log: error, warning and plain lines. Messages are passed on as
// they stand; nothing here interprets them as a format string.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace taleon {

enum class LogLevel { Plain, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Plain;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Info(std::string_view message) { Write(LogLevel::Plain, message); }
    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink and returns the previous one. The default sink writes
    // "error: ", "warning: " or "log: " lines to standard error.
    static Sink SetSink(Sink sink);

    // The prefix a headless run prints before a line of this level.
    static std::string_view Prefix(LogLevel level);
};

// Collects every log line written while it lives (tests assert on them), or,
// made with a sink, passes each line to that sink instead (and keeps none).
// Either way the sink set before it is back once it ends. Captures nest: the
// innermost one receives the lines.
class LogCapture {
public:
    LogCapture();
    explicit LogCapture(Log::Sink to);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Messages() const;
    bool Contains(LogLevel level, std::string_view message) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    Log::Sink previous_;
};

}  // namespace taleon
