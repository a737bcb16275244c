// Transforms on stage: the sequences of TA_Transform, stepped each frame and
// written on their characters and scene objects (StageTransform.h).
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"

namespace taleon {

namespace {

// Calls `f` on every sprite renderer of `object`'s tree, active or not (a
// pose shown later shows with the alpha set).
template <class F>
void ForEachRenderer(GameObject& object, F&& f) {
    for (const auto& component : object.components())
        if (auto* r = dynamic_cast<SpriteRenderer*>(component.get())) f(*r);
    for (GameObject* child : object.children()) ForEachRenderer(*child, f);
}

float AlphaOf(GameObject& object) {
    if (const auto* r = object.GetComponentInChildren<SpriteRenderer>()) return r->color.a;
    return 1;
}

}  // namespace

std::string TaleonStage::MotionKey(const std::string& character, const GameObject* object) {
    // Object paths hold no line feed; a character's name is told apart by it.
    if (!character.empty()) return "\n" + character;
    return object != nullptr ? object->Path() : std::string();
}

StagePlaces TaleonStage::Places() const {
    // The row is laid out about x = 0 (an entry at the middle stands
    // there); left and right are halfway out to the usable edges.
    const float w = UsableHalfWidth();
    return {-w / 2, 0, w / 2, -w, w};
}

void TaleonStage::ApplyMotion(StageMotion& m) {
    GameObject* go = m.object.Get();
    if (go == nullptr) return;
    const StageTransform& v = m.now;
    if (m.channels & kChannelPosition) {
        const Vector3 at = go->WorldPosition();
        go->SetWorldPosition({v.position.x, v.position.y, at.z});
    }
    if (m.channels & (kChannelScale | kChannelFlip)) {
        const float sx = m.baseScale.x * v.scale;
        go->transform.localScale = {v.flipped ? -sx : sx, m.baseScale.y * v.scale, m.baseScale.z};
    }
    if (m.channels & kChannelRotation) go->transform.localRotation = v.rotation;
    if (m.channels & kChannelAlpha) ForEachRenderer(*go, [&](SpriteRenderer& r) { r.color.a = v.alpha; });
}

void TaleonStage::StepTransforms(float dt) {
    if (motions.empty()) return;
    std::vector<std::string> dropped;  // allocated only when a character left
    motions.ForEach([&](const std::string& key, StageMotion& m) {
        // A character's record goes with it: off stage, or on stage again
        // as another object (a new entry under its name).
        if (!m.character.empty()) {
            const CharacterInfo* chara = characters.Find(m.character);
            if (chara == nullptr || !(chara->go == m.object)) {
                dropped.push_back(key);
                return;
            }
        }
        if (!m.running) return;
        if (m.object.Get() == nullptr) {
            m.running = false;
            return;
        }
        const bool ended = AdvanceTransform(m.sequence, m.run, dt);
        m.now = EvaluateTransform(m.sequence, m.run);
        ApplyMotion(m);
        if (ended) {
            m.running = false;
            // The row takes the character where the sequence left it.
            if (CharacterInfo* chara = m.character.empty() ? nullptr : characters.Find(m.character);
                chara != nullptr && (m.channels & kChannelPosition))
                chara->pos = {m.now.position.x, m.now.position.y, chara->pos.z};
        }
    });
    for (const std::string& key : dropped) motions.Erase(key);
}

float TaleonSceneController::TransformTarget(TA_Transform& ac) {
    FlushCharacterLayout();
    GameObject* object = nullptr;
    CharacterInfo* chara = nullptr;
    if (ac.opt == TaleonTargetObject::Character) {
        chara = characters.Find(ac.targetChara);
        object = chara != nullptr ? chara->go.Get() : nullptr;
        if (object == nullptr) {
            Log::Error("[Transform] The character is not present in the scene: " + ac.targetChara);
            return 0;
        }
    } else {
        object = ac.targetObj.Get();
        if (object == nullptr) {
            Log::Error("[Transform] The target object is not set.");
            return 0;
        }
    }
    std::string problem;
    size_t at = 0;
    auto steps = ParseTransformSteps(ac.steps, problem, at);
    if (!steps) {
        Log::Error("[Transform] The steps do not read, at character " + std::to_string(at + 1) + ": " + problem +
                   ": " + ac.steps);
        return 0;
    }
    const std::string character = chara != nullptr ? ac.targetChara : std::string();
    const std::string key = MotionKey(character, object);
    StageMotion* m = motions.Find(key);
    if (m != nullptr && !(m->object == Handle<GameObject>(object))) {
        motions.Erase(key);  // an earlier object under that name
        m = nullptr;
    }
    if (m == nullptr) {
        StageMotion fresh;
        fresh.character = character;
        fresh.object = Handle<GameObject>(object);
        fresh.baseScale = object->transform.localScale;
        fresh.now.rotation = object->transform.localRotation;
        motions.Insert(key, std::move(fresh));
        m = motions.Find(key);
    }
    // The sequence starts where the target stands now (the row or a move
    // may have taken it elsewhere), from its own alpha unless a transform
    // set that.
    const Vector3 here = object->WorldPosition();
    m->now.position = {here.x, here.y};
    if (!(m->channels & kChannelAlpha)) m->now.alpha = AlphaOf(*object);
    ResolvePlaces(*steps, Places(), here.y);
    const uint8_t channels = ChannelsOf(*steps);
    if (channels & kChannelPosition) {
        // A slide of the row or an object move would pull it elsewhere.
        if (chara != nullptr) {
            chara->moveTween.Kill(false);
            chara->enterSlide.Kill(false);
            chara->_move = false;
        } else if (TweenHandle* running = moveTweens.Find(m->object)) {
            running->Kill(false);
        }
    }
    m->channels |= channels;
    m->sequence.steps = std::move(*steps);
    m->sequence.repeat = ac.repeat;
    m->run = TransformRun{m->now, 0, 0};
    m->running = true;
    RecordSource(m->source.sceneIdx, m->source.actionIdx);
    // Steps that take no time are set now; the rest from the next frame.
    if (m->sequence.CycleTime() < kShortestCycle) StepTransforms(0);
    else ApplyMotion(*m);
    return m->sequence.Ends() ? m->sequence.TotalTime() : 0;
}

}  // namespace taleon

namespace taleon {

std::vector<PlayMotion> TaleonSceneController::CaptureMotions() const {
    std::vector<PlayMotion> out;
    motions.ForEach([&](const std::string&, const StageMotion& m) {
        const GameObject* go = m.object.Get();
        if (go == nullptr) return;
        if (!m.character.empty()) {
            // A character that left is no longer transformed.
            const CharacterInfo* chara = characters.Find(m.character);
            if (chara == nullptr || !(chara->go == m.object)) return;
        }
        PlayMotion p;
        p.character = m.character;
        if (m.character.empty()) p.object = go->Path();
        p.baseScale = m.baseScale;
        p.now = m.now;
        p.channels = m.channels;
        if (m.running) p.running.emplace(m.sequence, m.run);
        p.source = m.source;
        out.push_back(std::move(p));
    });
    return out;
}

void TaleonSceneController::ForgetMotions() {
    motions.ForEach([&](const std::string&, StageMotion& m) {
        GameObject* go = m.character.empty() ? m.object.Get() : nullptr;
        if (go == nullptr) return;
        if (m.channels & (kChannelScale | kChannelFlip)) go->transform.localScale = m.baseScale;
        if (m.channels & kChannelRotation) go->transform.localRotation = 0;
    });
    motions.Clear();
}

void TaleonSceneController::RestoreMotions(const std::vector<PlayMotion>& list) {
    // The resumed action may be a transform, which has just started again:
    // the records as they were taken replace what it made.
    ForgetMotions();
    for (const PlayMotion& p : list) {
        GameObject* object = nullptr;
        if (!p.character.empty()) {
            if (const CharacterInfo* chara = characters.Find(p.character)) object = chara->go.Get();
        } else {
            object = world().FindIncludingInactive(p.object);
        }
        if (object == nullptr) {
            Log::Error("The saved transform of " + (p.character.empty() ? p.object : p.character) +
                       " has nothing on stage to go on. You need to clean the saved data before testing again.");
            continue;
        }
        const std::string key = MotionKey(p.character, object);
        if (motions.Contains(key)) continue;  // the first record of a target holds
        StageMotion m;
        m.character = p.character;
        m.object = Handle<GameObject>(object);
        m.baseScale = p.baseScale;
        m.now = p.now;
        m.channels = p.channels;
        if (p.running) {
            m.sequence = p.running->first;
            m.run = p.running->second;
            m.running = true;
            m.now = EvaluateTransform(m.sequence, m.run);
        }
        m.source = p.source;
        ApplyMotion(m);
        if (CharacterInfo* chara = p.character.empty() ? nullptr : characters.Find(p.character);
            chara != nullptr && (m.channels & kChannelPosition) && !m.running)
            chara->pos = {m.now.position.x, m.now.position.y, chara->pos.z};
        motions.Insert(key, std::move(m));
    }
}

}  // namespace taleon
