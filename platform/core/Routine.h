#pragma once
// Frame-stepped routines on components.
//
// A routine is a coroutine that returns Routine and waits for the next frame
// with `co_await NextFrame{}`:
//
//     Routine Blink::Run() {
//         while (true) {
//             Toggle();
//             co_await NextFrame{};
//         }
//     }
//     ...
//     blinking = StartRoutine(*this, Run());
//
// StartRoutine runs the body at once up to its first wait (or its end); from
// then on the world resumes it once per frame, in the after-update phase
// (after every Update, before tweens and LateUpdate), until it returns, is
// stopped, or its owner component is disabled, deactivated or destroyed.
// A routine never resumes in the frame in which it last waited, so one
// started during an Update first resumes in the next frame.
//
// A body that is a member operation may use its component freely: the
// routine only runs while that component is alive, active and enabled.
// Everything runs on the main thread; there is no background work.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/core/World.h"

namespace taleon {

// Awaited in a routine body: suspends until the next frame's resume.
struct NextFrame {};

namespace detail {
class RoutineScheduler;
}

// The return type of a routine body. It owns the suspended body until it is
// handed to StartRoutine; one that is never started is released unrun.
class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // The body starts inside StartRoutine, not at the call.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Suspended at the end so that the scheduler sees it ended and frees it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Routines do not throw (the runtime logs and carries on); an escaped
        // exception is a broken invariant.
        void unhandled_exception() noexcept { std::terminate(); }
        // Only the next frame can be awaited.
        std::suspend_always await_transform(NextFrame) noexcept { return {}; }
    };

    Routine(Routine&& other) noexcept : body_(std::exchange(other.body_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class detail::RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> body) : body_(body) {}
    std::coroutine_handle<promise_type> body_;
};

// A weak handle to a started routine. A default handle is none; a handle
// outlives its routine (and its world) safely and then reads as not running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsNone() const { return id_ == 0; }
    // Identity: handles to the same start compare equal.
    bool operator==(const RoutineHandle& other) const { return id_ == other.id_; }

private:
    friend class detail::RoutineScheduler;
    friend void StopRoutine(const RoutineHandle& handle);
    friend bool IsRoutineRunning(const RoutineHandle& handle);
    RoutineHandle(std::weak_ptr<detail::RoutineScheduler> scheduler, std::uint64_t id)
        : scheduler_(std::move(scheduler)), id_(id) {}
    std::weak_ptr<detail::RoutineScheduler> scheduler_;
    std::uint64_t id_ = 0;
};

// Starts `routine` on `owner` (see the top of this file). Returns its handle;
// the handle reads as not running at once when the body ended before its
// first wait. When `owner` is not active and enabled the body does not run at
// all, an error line is logged and the handle is none.
RoutineHandle StartRoutine(Component& owner, Routine routine);

// Stops the routine: it is never resumed again and its body is released (at
// once, or as soon as it suspends when it is the one running now). No effect
// on none or on a routine that has already ended or been stopped.
void StopRoutine(const RoutineHandle& handle);

// Stops every routine started on `owner`.
void StopAllRoutines(const Component& owner);

// Whether the routine has started and has neither ended nor been stopped.
bool IsRoutineRunning(const RoutineHandle& handle);


}  // namespace taleon
