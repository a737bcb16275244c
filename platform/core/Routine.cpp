#include "platform/core/Routine.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace taleon {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (body_) body_.destroy();
        body_ = std::exchange(other.body_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (body_) body_.destroy();
}

namespace detail {

// The routines of one world, in start order. Entries are only erased when
// no body runs and no walk of the list is in progress (a body may start or
// stop routines while it runs), and a body that is on the stack is only
// marked: it is released once it has suspended.
class RoutineScheduler final : public WorldService {
public:
    static constexpr std::string_view kServiceName = "routines";
    static constexpr int kServiceOrder = 100;

    explicit RoutineScheduler(World& world) : world_(world) {
        world.AddDisableHook([this](ObjectId component) { StopAll(component); });
    }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    ~RoutineScheduler() override {
        // Every owner has normally been destroyed (and its routines stopped)
        // by now; release what is left.
        for (auto& e : entries_) Release(*e);
    }

    RoutineHandle Start(const std::shared_ptr<RoutineScheduler>& self, Component& owner, Routine routine) {
        assert(self.get() == this);
        if (!owner.isActiveAndEnabled()) {
            Log::Error("The routine was not started: the component on the object '" + owner.name() +
                       "' is disabled or inactive.");
            return {};
        }
        auto entry = std::make_unique<Entry>();
        entry->id = nextId_++;
        entry->owner = owner.Id();
        entry->body = std::exchange(routine.body_, {});
        Entry& e = *entry;
        entries_.push_back(std::move(entry));
        Resume(e);
        const RoutineHandle handle(self, e.id);
        Compact();
        return handle;
    }

    void Stop(std::uint64_t id) {
        if (Entry* e = FindEntry(id)) Release(*e);
    }

    void StopAll(ObjectId owner) {
        // By index: releasing a body runs its locals' destructors, which may
        // start routines.
        ++busy_;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]->owner == owner) Release(*entries_[i]);
        --busy_;
        Compact();
    }

    bool IsRunning(std::uint64_t id) const {
        const Entry* e = FindEntry(id);
        return e && !e->stopped;
    }

    // One frame: resumes, in start order, every routine that waited in an
    // earlier frame. Routines started during this pass wait for the next.
    void Step(float) override {
        const std::int64_t frame = world_.frameCount();
        const size_t count = entries_.size();
        ++busy_;
        for (size_t i = 0; i < count; ++i) {
            Entry& e = *entries_[i];
            if (e.stopped || e.running || e.waitedInFrame >= frame) continue;
            auto* owner = static_cast<Component*>(world_.Resolve(e.owner));
            if (!owner || !owner->isActiveAndEnabled()) {
                Release(e);
                continue;
            }
            Resume(e);
        }
        --busy_;
        Compact();
    }

private:
    struct Entry {
        std::uint64_t id = 0;
        ObjectId owner;
        std::coroutine_handle<Routine::promise_type> body;
        std::int64_t waitedInFrame = 0;  // frame count when it last suspended
        bool running = false;            // its body is on the stack now
        bool stopped = false;            // ended or stopped; never resumed again
    };

    Entry* FindEntry(std::uint64_t id) const {
        for (const auto& e : entries_)
            if (e->id == id) return e.get();
        return nullptr;
    }

    void Resume(Entry& e) {
        e.running = true;
        ++busy_;
        e.body.resume();
        --busy_;
        e.running = false;
        if (e.body.done() || e.stopped) Release(e);
        else e.waitedInFrame = world_.frameCount();
    }

    void Release(Entry& e) {
        e.stopped = true;
        if (e.running || !e.body) return;  // released when it suspends
        // Clear first: destroying the body may come back here.
        auto body = std::exchange(e.body, {});
        body.destroy();
    }

    void Compact() {
        if (busy_ > 0) return;
        std::erase_if(entries_, [](const auto& e) { return e->stopped && !e->body; });
    }

    World& world_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    // Bodies on the stack plus walks of entries_ in progress: entries are
    // erased only when it is 0, so indices and references stay valid.
    int busy_ = 0;
};

std::shared_ptr<RoutineScheduler> SchedulerOf(World& world) { return world.ServicePtr<RoutineScheduler>(); }

}  // namespace detail

RoutineHandle StartRoutine(Component& owner, Routine routine) {
    auto scheduler = detail::SchedulerOf(owner.world());
    return scheduler->Start(scheduler, owner, std::move(routine));
}

void StopRoutine(const RoutineHandle& handle) {
    if (auto scheduler = handle.scheduler_.lock()) scheduler->Stop(handle.id_);
}

void StopAllRoutines(const Component& owner) {
    detail::SchedulerOf(owner.world())->StopAll(owner.Id());
}

bool IsRoutineRunning(const RoutineHandle& handle) {
    auto scheduler = handle.scheduler_.lock();
    return scheduler && scheduler->IsRunning(handle.id_);
}

}  // namespace taleon
