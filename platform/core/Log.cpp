/*
 * Passes each log line to one process-wide sink, which is standard error until another is set. A
 * LogCapture installs its own sink when built and puts the earlier one back when destroyed. Nested
 * captures must therefore end in reverse order.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace taleon {
namespace {

void DefaultSink(LogLevel level, std::string_view message) {
    const std::string_view prefix = Log::Prefix(level);
    std::fwrite(prefix.data(), 1, prefix.size(), stderr);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

Log::Sink& CurrentSink() {
    // Built on first use, so logging during another file's static initialization finds a ready
    // sink.
    static Log::Sink sink = DefaultSink;
    return sink;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    // An empty sink drops the line.
    if (auto& sink = CurrentSink()) sink(level, message);
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

std::string_view Log::Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error: ";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Plain: break;
    }
    return "log: ";
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view message) {
        // The text is copied because the view need not outlive the call.
        lines_.push_back({level, std::string(message)});
    });
}

LogCapture::LogCapture(Log::Sink to) : previous_(Log::SetSink(std::move(to))) {}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& line : lines_) out.push_back(line.message);
    return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    for (const auto& line : lines_)
        if (line.level == level && line.message == message) return true;
    return false;
}

}  // namespace taleon
