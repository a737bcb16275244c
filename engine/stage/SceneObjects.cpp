// The author's scene objects under the story: images, UI texts, animations
// and moves, each recorded in its change list for the saved game.
#include "engine/story/TaleonSceneController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Text.h"

namespace taleon {

void TaleonSceneController::RecordChange(std::vector<ObjectSaveData>& list, const Handle<GameObject>& target,
                                         const std::optional<std::string>& charaName) {
    ObjectSaveData* entry = nullptr;
    for (auto& e : list) {
        const bool same = charaName ? (e.charaName && *e.charaName == *charaName) : (!e.charaName && e.target == target);
        if (same) {
            entry = &e;
            break;
        }
    }
    if (entry == nullptr) {
        ObjectSaveData fresh;
        if (charaName)
            fresh.charaName = charaName;
        else
            fresh.target = target;
        list.push_back(std::move(fresh));
        entry = &list.back();
    }
    RecordSource(entry->sceneIdx, entry->actionIdx);
}

namespace {

// Sets the alpha to 1 when it is not exactly 1, keeping red, green and blue.
void MakeOpaque(Color& color) {
    if (color.a != 1) color.a = 1;
}

}  // namespace

void TaleonSceneController::SetImage(TA_SetImage& ac) {
    GameObject* target = ac.target.Get();
    if (target == nullptr) {
        Log::Error("[SetImage] Target object not set.");
        return;
    }
    // A UI image comes first when the object carries both kinds.
    Image* image = target->GetComponent<Image>();
    SpriteRenderer* renderer = image == nullptr ? target->GetComponent<SpriteRenderer>() : nullptr;
    if (image == nullptr && renderer == nullptr) {
        Log::Error("[SetImage] The target object does not have an Image or SpriteRenderer component on it: " +
                   target->name);
        return;
    }
    Color& color = image != nullptr ? image->color : renderer->color;
    SpriteRef& sprite = image != nullptr ? image->sprite : renderer->sprite;
    const zelEasing& fade = *ac.fadeEasing;
    // A fade that an earlier change of this target started stops where it
    // is: left running, it would carry on over this change (a fade-out
    // hiding the image just set).
    TweenHandle& running = imageTweens[ac.target];
    running.Kill(false);
    if (!loading && fade.time > 0) {
        TweenOptions options;
        options.duration = fade.time;
        options.ease = EaseFromId(fade.ease);
        if (ac.sp) {
            // The old image vanishes at once and the new one fades in.
            color.a = 0;
            sprite = ac.sp;
        }
        Color* c = &color;
        EngineObject& owner = image != nullptr ? static_cast<EngineObject&>(*image) : *renderer;
        running = TweenFloat(owner, world(), [c] { return c->a; }, [c](float alpha) { c->a = alpha; },
                             ac.sp ? 1.0f : 0.0f, std::move(options));
    } else {
        sprite = ac.sp;
        MakeOpaque(color);
    }
    RecordChange(imageActionChanges, ac.target, std::nullopt);
}

void TaleonSceneController::SetUIText(TA_UIText& ac) {
    GameObject* target = ac.target.Get();
    if (target == nullptr) {
        Log::Error("[SetUIText] Target object is not set.");
        return;
    }
    Text* text = target->GetComponent<Text>();
    if (text == nullptr) {
        Log::Error("The target object does not have a Text component on it: " + target->name);
        return;
    }
    text->text = ParseTextForVariables(ac.text);
    RecordChange(textActionChanges, ac.target, std::nullopt);
}

void TaleonSceneController::PlayAnimation(TA_Animation& ac) {
    FlushCharacterLayout();
    if (ac.aniName.empty()) {
        Log::Error("[PlayAnimation] The Animation/ State name is not set.");
        return;
    }
    GameObject* object = nullptr;
    if (ac.opt == TaleonTargetObject::Object) {
        object = ac.targetObj.Get();
        if (object == nullptr) {
            Log::Error("[PlayAnimation] The target object is not set.");
            return;
        }
    } else {
        object = CharacterObject(ac.targetChara);
        if (object == nullptr) {
            Log::Error("[PlayAnimation] The character is not present in the scene: " + ac.targetChara);
            return;
        }
    }
    Animator* animator = object->GetComponent<Animator>();
    if (animator == nullptr) {
        Log::Error("[PlayAnimation] The target object or character does not have an Animator component on it.");
        return;
    }
    if (!animator->HasState(ac.aniName)) {
        // Nothing plays, so nothing is recorded for a saved game to replay.
        Log::Error("[PlayAnimation] The Animator of " + object->name + " has no state named: " + ac.aniName);
        return;
    }
    animator->Play(ac.aniName);
    if (ac.opt == TaleonTargetObject::Object)
        RecordChange(animActionChanges, ac.targetObj, std::nullopt);
    else
        RecordChange(animActionChanges, Handle<GameObject>(), ac.targetChara);
}

// The root object of the character in the table (one that is leaving is no
// longer there).
GameObject* TaleonStage::CharacterObject(const std::string& name) const {
    const CharacterInfo* chara = characters.Find(name);
    return chara != nullptr ? chara->go.Get() : nullptr;
}

void TaleonSceneController::MoveObject(TA_MoveObj& ac) {
    GameObject* object = ac.targetObj.Get();
    if (object == nullptr) {
        Log::Error("[MoveObject] No object specified.");
        return;
    }
    const GameObject* destination = ac.targetTr.Get();
    if (destination == nullptr) {
        Log::Error("[MoveObject] No target position specified.");
        return;
    }
    const Vector3 to = destination->WorldPosition();
    // An earlier move of this object stops where it is; left running, it
    // would pull the object on to the earlier destination.
    TweenHandle& running = moveTweens[ac.targetObj];
    running.Kill(false);
    if (loading) {
        object->SetWorldPosition(to);
    } else {
        TweenOptions options;  // the tween layer's default curve
        options.duration = ac.speed;
        running = TweenPosition(*object, to, std::move(options));
    }
    RecordChange(moveActionChanges, ac.targetObj, std::nullopt);
}

}  // namespace taleon
