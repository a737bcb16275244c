#!/usr/bin/env python3
"""Writes the demo's game.json and its translations from one place.

The story, the GUI and every text in English, French and Japanese live in
this script, side by side, so that a line and its translations never drift
apart and every text gets the same string id in every language. It writes:

    game.json                                  the story, objects, GUI, templates
    Resources/Languages/languages.json         the translations the game offers
    Resources/Languages/strings.json           English, the base texts
    Resources/Languages/fr/strings.json        French
    Resources/Languages/ja/strings.json        Japanese

The files are checked in: a run needs none of this. After a change, run

    python3 examples/demo/tools/make_game.py
    ./build/taleon check examples/demo

English is the base language ("default"): its texts stand in game.json
itself, and again in its own table, which switching back to it reads. String
ids are handed out in the order the texts appear here, so adding a line
renumbers the ones after it; the four tables are always written together.
Authors who keep their texts in game.json by hand do the same with
`taleon strings export` and `taleon strings import`.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)

# ---------------------------------------------------------------- texts

LANGUAGES = ["fr", "ja"]
_strings = []  # (id, context, en, fr, ja)


def tr(en, fr, ja, context):
    """Registers one translatable text; returns its string id."""
    sid = len(_strings) + 1
    _strings.append((sid, context, en, fr, ja))
    return sid


# Speakers, once each: every line by them shares the id of the name.
NAMES = {}
for who, fr, ja in [("Tom", "Tom", "トム"), ("Eli", "Éli", "エリ"), ("Mara", "Mara", "マーラ")]:
    NAMES[who] = tr(who, fr, ja, "Speaker")

# ---------------------------------------------------------------- story helpers


def ease(time, curve="InOutQuad"):
    return {"time": time, "ease": curve}


PORTRAITS = {"Tom": "images/portraits/tom.png", "Eli": "images/portraits/eli.png",
             "Mara": "images/portraits/mara.png", "Narrator": "images/portraits/narrator.png"}


def say(who, en, fr, ja, scene):
    """A line of dialogue; `who` None for the narrator.

    A line is one speaker's, name and portrait: what someone else says, or
    the narration, is a line of its own. A block that names a speaker
    ("{Eli} ...") would show that name beside this speaker's portrait, and
    a narrating block in a speaker's line would show the speaker's name.
    """
    for text in (en, fr, ja):
        assert not any(block.strip().startswith("{") for block in text.split("\n\n")), text
    a = {"type": "TA_Dialogue", "characterName": who or "", "text": en,
         "langId_text": tr(en, fr, ja, scene + " / " + (who or "Narrator"))}
    if who:
        a["langId_characterName"] = NAMES[who]
    a["portrait"] = PORTRAITS[who or "Narrator"]
    return a


def background(image, time=1.0, wait=False):
    return {"type": "TA_ChangeBackground", "image": image, "scaleType": "ScaleAndCrop",
            "fadeEasing": ease(time), "waitComplete": wait}


def music(clip, time=2.0):
    return {"type": "TA_StartMusic", "clip": clip, "fadeEasing": ease(time)}


def sound(clip, name, loop=False, balance=0.0):
    return {"type": "TA_PlaySound", "clip": clip, "soundName": name, "loop": loop, "balance": balance}


def enter(who, pose, side, location="Middle", wait=True, order="Front"):
    return {"type": "TA_CharaEnter", "characterFab": who, "characterName": who, "poseName": pose,
            "sceneLocation": location, "sortOrder": order, "enterFrom": side, "moveEasing": ease(0.8, "OutCubic"),
            "fadeEasing": ease(0.5), "waitComplete": wait}


def leave(who, side, wait=True):
    return {"type": "TA_CharaExit", "characterName": who, "exitTo": side, "moveEasing": ease(0.8, "InCubic"),
            "fadeEasing": ease(0.6), "waitComplete": wait}


def pose(who, name, time=0.3):
    return {"type": "TA_CharaPose", "characterName": who, "poseName": name, "fadeEasing": ease(time)}


def label(name):
    return {"type": "TA_Label", "labelName": name}


def goto(name):
    return {"type": "TA_Goto", "gotoOpt": "Label", "labelName": name}


def goto_scene(name):
    return {"type": "TA_Goto", "gotoOpt": "Scene", "sceneName": name}


def var(name, value, op="Set"):
    return {"type": "TA_Variable", "varName": name, "value": str(value), "opt": op}


def switch(name, op):
    return {"type": "TA_Switch", "varName": name, "opt": op}


def panel(name, show=True):
    return {"type": "TA_UIPanel", "panelName": name, "viewOpt": "Show" if show else "Hide", "additive": True}


def obj(path, enable=True):
    return {"type": "TA_GameObject", "target": "_GameObjects_/" + path, "opt": "Enable" if enable else "Disable"}


def cond_var(name, op, value, combine="And"):
    return {"chectType": "Variable", "varOpt": op, "opt1": name, "opt2": str(value), "combine": combine}


def cond_switch(name, on=True, combine="And"):
    return {"chectType": "Switch", "swOpt": "IsOn" if on else "IsOff", "opt1": name, "combine": combine}


def branch(*branches):
    """Each branch: (label, [conditions]); the first that holds is taken."""
    return {"type": "TA_Branch", "branches": [
        {"goOpt": "Label", "labelName": target, "conditions": conds} for target, conds in branches]}


def act_var(name, value, op="Set"):
    return {"act": "Variable", "s_opt1": name, "s_opt2": str(value), "varOpt": op}


def act_goto(target):
    return {"act": "Goto", "goOpt": "Label", "s_opt2": target}


def choice(scene, options, timeout_default=-1, timeout=10.0):
    """options: (en, fr, ja, [actions])."""
    a = {"type": "TA_Buttons", "buttons": [
        {"text": en, "langId_text": tr(en, fr, ja, scene + " / Choice"), "actions": acts}
        for en, fr, ja, acts in options]}
    if timeout_default >= 0:
        a["timeoutOpt"] = timeout_default
        a["timeoutTime"] = timeout
    return a


# ---------------------------------------------------------------- the story

S = "Shore"
shore = [
    # The story's own panels keep their state in a saved game: a new game
    # puts them away.
    panel("Counter", show=False),
    panel("Countdown", show=False),
    var("trust", 0),
    background("images/bg_shore.jpg", 1.5),
    music("audio/shore.ogg"),
    sound("audio/sea.ogg", "sea", loop=True),
    sound("audio/gull.ogg", "gull", balance=-0.6),
    say(None, "<i>The early boat leaves you on a grey shore. Gulls wheel over the drying nets, and far off, "
              "on its headland, the lighthouse stands white against the cloud.</i>",
        "<i>Le bateau du matin vous dépose sur une grève grise. Les mouettes tournent au-dessus des filets, et au "
        "loin, sur son cap, le phare se dresse, blanc contre les nuages.</i>",
        "<i>朝いちばんの船が、あなたを灰色の浜に降ろしていった。干した網の上をカモメが舞い、遠い岬には白い灯台が雲を背に立っている。</i>",
        S),
    enter("Tom", "neutral", "Left", location="Left"),
    say("Tom", "Morning! You must be the one the letter spoke of. The <b>new apprentice</b>.",
        "Bonjour ! Vous devez être celui dont parlait la lettre. Le <b>nouvel apprenti</b>.",
        "おはよう！ 手紙に書いてあったのは君だな。<b>新しい見習い</b>だ。", S),
    enter("Eli", "happy", "Right", location="Right"),
    say("Eli", "That's me. Eli. I came on the early boat, with a bag of books and not much else.",
        "C'est moi. Éli. Je suis arrivé par le bateau du matin, avec un sac de livres et pas grand-chose d'autre.",
        "はい、エリです。朝の船で来ました。本の詰まった鞄ひとつだけを持って。", S),
    pose("Eli", "neutral"),
    say("Tom", "Books won't keep you warm up there. Mara has kept that light for forty years, and she has never "
               "once been late with the lamp.",
        "Les livres ne vous tiendront pas chaud, là-haut. Mara garde ce phare depuis quarante ans, et elle n'a "
        "jamais allumé la lampe en retard.",
        "本じゃあ、あそこでは暖まらないぞ。マーラは四十年あの灯台を守ってきて、ランプを灯すのが遅れたことは一度もないんだ。", S),
    say("Tom", "Then you'll want the lighthouse. Follow the path past the nets, then up the cliff.",
        "Alors c'est le phare qu'il vous faut. Suivez le chemin après les filets, puis montez la falaise.",
        "それなら灯台へ行くといい。網の向こうの小道を行って、崖を登るんだ。", S),
    pose("Tom", "point"),
    say("Tom", "Mind the wind up there. It <color=#ffd27f>bites</color> in the afternoon.",
        "Méfiez-vous du vent, là-haut. Il <color=#ffd27f>mord</color> l'après-midi.",
        "上は風に気をつけろ。午後になると<color=#ffd27f>噛みつく</color>ように吹くからな。", S),
    pose("Tom", "neutral"),
    say("Eli", "Before I go, can I ask you something?",
        "Avant de partir, je peux vous demander quelque chose ?",
        "行く前に、ひとつ聞いてもいいですか？", S),
    choice(S, [
        ("What is the keeper like?", "Comment est la gardienne ?", "灯台守はどんな人ですか？",
         [act_var("asked", "keeper"), act_var("trust", 1, "Add")]),
        ("Is a storm coming?", "Une tempête approche ?", "嵐が来るんですか？",
         [act_var("asked", "storm")]),
    ]),
    branch(("AskedStorm", [cond_var("asked", "EqualTo", "storm")])),
    pose("Tom", "happy"),
    say("Tom", "Mara? Stubborn as the rocks, kind as the tide. Bring her news from town and she'll feed you soup "
               "until you burst.",
        "Mara ? Têtue comme les rochers, douce comme la marée. Apportez-lui des nouvelles de la ville et elle vous "
        "nourrira de soupe jusqu'à ce que vous éclatiez.",
        "マーラかい？ 岩のように頑固で、潮のように優しい。町の噂を持っていけば、腹がはちきれるまでスープを飲ませてくれるさ。", S),
    goto("Farewell"),
    label("AskedStorm"),
    pose("Tom", "sad"),
    sound("audio/gull.ogg", "gull", balance=0.6),
    say("Tom", "The gulls fly low today. Old Mara says the lamp knows before we do.",
        "Les mouettes volent bas aujourd'hui. La vieille Mara dit que la lampe le sait avant nous.",
        "今日はカモメが低く飛んでる。マーラ婆さんは、灯台のランプのほうが俺たちより先に分かるって言うんだ。", S),
    say(None, "<i>He looks out to sea for a long moment.</i>",
        "<i>Il regarde longuement la mer.</i>",
        "<i>彼はしばらく、黙って海を見つめていた。</i>", S),
    label("Farewell"),
    pose("Tom", "neutral"),
    say("Tom", "Go on now, before the light fades.",
        "Allez, filez avant que le jour ne tombe.",
        "さあ行きな、日が暮れる前に。", S),
    say("Eli", "Thank you, Tom. I'll see you at the harbour.",
        "Merci, Tom. On se reverra au port.",
        "ありがとう、トム。また港で。", S),
    leave("Tom", "Left", wait=False),
    leave("Eli", "Right"),
    {"type": "TA_StopSound", "soundName": "sea"},
]

S = "Lighthouse"
lighthouse = [
    background("images/bg_lighthouse.jpg", 2.0, wait=True),
    music("audio/title.ogg", 3.0),
    enter("Eli", "neutral", "Bottom"),
    say("Eli", "So this is it. Taller than in the drawings, and the door is smaller.",
        "Le voilà donc. Plus haut que sur les dessins, et la porte est plus petite.",
        "ここが灯台か。絵で見たより高くて、扉は小さい。", S),
    sound("audio/door.ogg", "door"),
    # She steps out of the door into the middle of the row: Eli makes room.
    enter("Mara", "surprised", "InPlace"),
    say("Mara", "Who's there? Speak up, the wind eats words.",
        "Qui est là ? Parlez plus fort, le vent mange les mots.",
        "誰だい？ 大きな声で言いな。風が言葉を食べちまう。", S),
    pose("Eli", "happy"),
    say("Eli", "I'm Eli, the apprentice. Tom sent me up from the harbour.",
        "Je suis Éli, l'apprenti. Tom m'a envoyé depuis le port.",
        "見習いのエリです。港でトムさんに教わって来ました。", S),
    pose("Mara", "neutral"),
    pose("Eli", "neutral"),
    say("Mara", "Hmph. Tom sends me every stray gull on the coast.",
        "Hum. Tom m'envoie toutes les mouettes égarées de la côte.",
        "ふん。トムときたら、海辺の迷いカモメを片っ端からよこすんだから。", S),
    pose("Eli", "surprised"),
    say("Eli", "I've come a long way to learn the light.",
        "Je suis venu de loin pour apprendre la lumière.",
        "灯りのことを学びに、遠くから来ました。", S),
    pose("Eli", "neutral"),
    say("Mara", "Everyone comes a long way. Few of them stay past the first storm.",
        "Tout le monde vient de loin. Bien peu restent après la première tempête.",
        "みんな遠くから来るのさ。最初の嵐のあとまで残る者は、ほとんどいないけどね。", S),
    say("Mara", "Tell me, apprentice. What keeps a ship off the rocks? Answer quickly: the sea won't wait for you.",
        "Dis-moi, apprenti. Qu'est-ce qui garde un navire loin des rochers ? Réponds vite : la mer ne t'attendra pas.",
        "答えてごらん、見習い。船を岩から守るのは何だい？ 早く答えな。海は待っちゃくれないよ。", S),
    panel("Countdown"),
    {"type": "TA_Animation", "targetObj": "GUI/Countdown/Ring", "aniName": "Run"},
    choice(S, [
        ("The light.", "La lumière.", "灯りです。", [act_var("answer", "light"), act_var("trust", 1, "Add")]),
        ("The keeper.", "La gardienne.", "灯台守です。", [act_var("answer", "keeper"), act_var("trust", 2, "Add")]),
        ("Say nothing", "Ne rien dire", "黙っている", [act_var("answer", "nothing")]),
    ], timeout_default=2, timeout=10.0),
    panel("Countdown", show=False),
    branch(("AnswerLight", [cond_var("answer", "EqualTo", "light")]),
           ("AnswerKeeper", [cond_var("answer", "EqualTo", "keeper")])),
    pose("Mara", "sad"),
    say("Mara", "Silence. Well, at least you don't chatter.",
        "Le silence. Enfin, au moins, tu ne jacasses pas.",
        "だんまりかい。まあ、おしゃべりよりはましだね。", S),
    goto("ComeIn"),
    label("AnswerLight"),
    say("Mara", "The light, yes. And the one who keeps it burning.",
        "La lumière, oui. Et celui qui la garde allumée.",
        "そう、灯りさ。それと、その灯りを絶やさない者だね。", S),
    goto("ComeIn"),
    label("AnswerKeeper"),
    pose("Mara", "happy"),
    say("Mara", "Ha! Flattery. I like you already.",
        "Ha ! De la flatterie. Tu me plais déjà.",
        "はっ！ お世辞だね。もう気に入ったよ。", S),
    label("ComeIn"),
    pose("Mara", "point"),
    say("Mara", "Come in. There is work inside, and the day is short.",
        "Entre. Il y a du travail à l'intérieur, et la journée est courte.",
        "お入り。中に仕事がある。日は短いよ。", S),
    leave("Mara", "Right", wait=False),
    {"type": "TA_Wait", "opt": "Seconds", "waitTime": 0.4},
    leave("Eli", "Right"),
]

S = "Keeper's room"
room = [
    background("images/bg_room.jpg", 1.0, wait=True),
    sound("audio/door.ogg", "door"),
    obj("Room"),
    obj("Room/Lantern/Click", enable=False),
    enter("Mara", "point", "Left"),
    say("Mara", "Three things I need before dark: the <b>chart</b> above the desk, the <b>oil</b> from the chest, "
                "and a look at the <b>sea</b> through the window.",
        "Il me faut trois choses avant la nuit : la <b>carte</b> au-dessus du bureau, l'<b>huile</b> du coffre, "
        "et un coup d'œil à la <b>mer</b> par la fenêtre.",
        "暗くなる前に三つ頼むよ。机の上の<b>海図</b>、箱の中の<b>油</b>、それから窓から<b>海</b>の様子を見ておくれ。", S),
    say("Mara", "I'll be on the stairs. Don't touch the lantern, it's older than you.",
        "Je serai dans l'escalier. Ne touche pas à la lanterne, elle est plus vieille que toi.",
        "私は階段にいるよ。ランタンには触るんじゃないよ、お前さんより年寄りなんだから。", S),
    leave("Mara", "Left"),
    var("found", 0),
    switch("gotChart", "Off"),
    switch("gotOil", "Off"),
    switch("sawSea", "Off"),
    {"type": "TA_UIText", "target": "GUI/Counter/Value", "text": "_found_ / 3"},
    panel("Counter"),
    label("Search"),
    branch(("Found", [cond_var("found", "BiggerThanOrEqual", 3)])),
    obj("Room/Lantern/Click"),
    {"type": "TA_Hotspots", "opt": "Enable", "overlayIdent": 1, "refScale": "Background"},
    goto("Search"),

    label("Chart"),
    obj("Room/Lantern/Click", enable=False),
    branch(("ChartAgain", [cond_switch("gotChart")])),
    switch("gotChart", "On"),
    var("found", 1, "Add"),
    sound("audio/page.ogg", "page"),
    {"type": "TA_SetImage", "target": "_GameObjects_/Room/Chart", "sp": {"path": "images/props/map_marked.png", "pixelsPerUnit": 130},
     "fadeEasing": ease(0.6), "waitComplete": True},
    {"type": "TA_UIText", "target": "GUI/Counter/Value", "text": "_found_ / 3"},
    say("Eli", "A chart of the reef. Someone has marked the worst rocks with a red cross, in a steady hand.",
        "Une carte du récif. Quelqu'un a marqué les pires rochers d'une croix rouge, d'une main sûre.",
        "岩礁の海図だ。いちばん危ない岩に、しっかりした筆で赤い印がつけてある。", S),
    goto("Search"),
    label("ChartAgain"),
    say("Eli", "I already have the chart.", "J'ai déjà la carte.", "海図はもう持っている。", S),
    goto("Search"),

    label("Chest"),
    obj("Room/Lantern/Click", enable=False),
    branch(("ChestAgain", [cond_switch("gotOil")])),
    switch("gotOil", "On"),
    var("found", 1, "Add"),
    {"type": "TA_UIText", "target": "GUI/Counter/Value", "text": "_found_ / 3"},
    say("Eli", "A can of lamp oil, heavy and full. It smells of fish and smoke.",
        "Un bidon d'huile à lampe, lourd et plein. Il sent le poisson et la fumée.",
        "ずっしりと重いランプ油の缶。魚と煙のにおいがする。", S),
    goto("Search"),
    label("ChestAgain"),
    say("Eli", "The chest is empty now.", "Le coffre est vide, maintenant.", "箱はもう空っぽだ。", S),
    goto("Search"),

    label("Window"),
    obj("Room/Lantern/Click", enable=False),
    branch(("WindowAgain", [cond_switch("sawSea")])),
    switch("sawSea", "On"),
    var("found", 1, "Add"),
    {"type": "TA_UIText", "target": "GUI/Counter/Value", "text": "_found_ / 3"},
    sound("audio/sea.ogg", "sea"),
    say("Eli", "The sea is dark and restless. Out past the reef, three small boats are still fishing.",
        "La mer est sombre et agitée. Au-delà du récif, trois petits bateaux pêchent encore.",
        "海は暗く、落ち着きがない。岩礁の向こうで、小舟が三艘まだ漁をしている。", S),
    goto("Search"),
    label("WindowAgain"),
    say("Eli", "The boats are still out there.", "Les bateaux sont toujours au large.",
        "小舟はまだ沖にいる。", S),
    goto("Search"),

    label("Lantern"),
    # The lantern is no hotspot: the overlay is still up when it is clicked.
    {"type": "TA_Hotspots", "opt": "Disable", "overlayIdent": 1},
    obj("Room/Lantern/Click", enable=False),
    {"type": "TA_Animation", "targetObj": "_GameObjects_/Room/Lantern", "aniName": "Flicker"},
    say("Eli", "The old lantern flickers at my touch, then settles. <i>Not yet,</i> it seems to say.",
        "La vieille lanterne vacille quand je la touche, puis se calme. <i>Pas encore,</i> semble-t-elle dire.",
        "触れると古いランタンがゆらめき、また静まった。<i>まだだよ</i>、と言っているみたいだ。", S),
    {"type": "TA_Animation", "targetObj": "_GameObjects_/Room/Lantern", "aniName": "Idle"},
    goto("Search"),

    label("Found"),
    panel("Counter", show=False),
    say("Eli", "That's everything. Up the stairs, then.",
        "C'est tout. À l'escalier, maintenant.",
        "これで全部だ。さあ、階段を上ろう。", S),
    say(None, "<i>From the top of the stairs comes Mara's voice: \"Bring it all up, and mind the seventh step.\"</i>",
        "<i>Du haut de l'escalier, la voix de Mara : « Monte tout ça, et attention à la septième marche. »</i>",
        "<i>階段の上からマーラの声がした。「全部持って上がっておいで。七段目に気をつけるんだよ」</i>", S),
]

S = "Lantern room"
lantern = [
    background("images/bg_lantern_room.jpg", 1.5, wait=True),
    music("audio/night.ogg", 3.0),
    enter("Mara", "neutral", "Left", location="Left"),
    enter("Eli", "neutral", "Right", location="Right"),
    say("Mara", "Here is the heart of it. The great lens.",
        "Voici le cœur de tout. La grande lentille.",
        "ここが灯台の心臓さ。大レンズだよ。", S),
    say("Mara", "It came from France a hundred years ago, in forty crates, and it has never once cracked.",
        "Elle est venue de France il y a cent ans, en quarante caisses, et elle ne s'est jamais fêlée.",
        "百年前にフランスから四十個の木箱で運ばれてきて、一度もひびが入ったことがない。", S),
    say("Mara", "Every night for forty years I have lit it. Tonight, <b>you</b> will.",
        "Chaque nuit depuis quarante ans, je l'ai allumée. Ce soir, c'est <b>toi</b> qui le feras.",
        "四十年、毎晩私が灯してきた。今夜は<b>お前さん</b>が灯すんだ。", S),
    pose("Eli", "surprised"),
    say("Eli", "Me? Already?", "Moi ? Déjà ?", "僕が？ もうですか？", S),
    pose("Eli", "neutral"),
    say("Mara", "Forty years ago I was younger than you, and the old keeper put a match in my hand the night I came.",
        "Il y a quarante ans, j'étais plus jeune que toi, et le vieux gardien m'a mis une allumette dans la main le "
        "soir de mon arrivée.",
        "四十年前、私はお前さんより若かった。着いたその晩に、先代の灯台守が私の手にマッチを握らせたのさ。", S),
    # A long line: it goes on on a second page, and its italics with it.
    say("Mara", "He said: <i>Light it before you are sure, child. The sea never waits for sure. The night the "
                "Albatross came round the point with her sails torn and her lamps out, I lit the lens with shaking "
                "hands, and she saw it, and she turned, and forty men slept in their beds instead of on the reef. "
                "That is the whole of the job. The rest is polishing brass.</i>",
        "Il m'a dit : <i>Allume-la avant d'être sûre, petite. La mer n'attend jamais qu'on soit sûr. La nuit où "
        "l'Albatros a passé la pointe, voiles déchirées et feux éteints, j'ai allumé la lentille les mains "
        "tremblantes, et il l'a vue, et il a viré, et quarante hommes ont dormi dans leur lit au lieu de finir sur "
        "le récif. C'est tout le métier. Le reste, c'est astiquer le cuivre.</i>",
        "先代はこう言った。<i>確信する前に灯すんだよ、お嬢ちゃん。海は確信なんて待ってくれない。帆は裂け、灯りも消えた"
        "アルバトロス号が岬を回ってきた夜、わしは震える手でレンズに火を入れた。船はそれを見て舵を切り、四十人の男たちは"
        "岩礁ではなく自分の寝床で眠ることができた。それがこの仕事のすべてだ。あとは真鍮を磨くだけさ。</i>", S),
    branch(("Trusted", [cond_var("trust", "BiggerThanOrEqual", 2)])),
    pose("Mara", "sad"),
    say("Mara", "I am not sure you are ready. But the sea does not wait for anyone to be ready.",
        "Je ne suis pas sûre que tu sois prêt. Mais la mer n'attend pas que l'on soit prêt.",
        "準備ができているかは分からない。でも海は、誰かの準備なんて待ってくれないのさ。", S),
    goto("Decide"),
    label("Trusted"),
    pose("Mara", "happy"),
    say("Mara", "You have a steady way about you. I trust your hands.",
        "Tu as quelque chose de calme. J'ai confiance en tes mains.",
        "お前さんは落ち着いている。その手を信じるよ。", S),
    label("Decide"),
    pose("Mara", "neutral"),
    {"type": "TA_PlaySound", "clip": "audio/thunder.ogg", "soundName": "thunder", "balance": 0.4},
    say(None, "<i>Far out, thunder rolls across the water. The first drops strike the glass.</i>",
        "<i>Au loin, le tonnerre roule sur l'eau. Les premières gouttes frappent la vitre.</i>",
        "<i>遠くの海で雷が鳴った。最初の雨粒がガラスを打つ。</i>", S),
    choice(S, [
        ("Light the lamp", "Allumer la lampe", "ランプを灯す", [act_var("lamp", "lit")]),
        ("Wait for Mara", "Attendre Mara", "マーラを待つ", [act_var("lamp", "waited")]),
    ]),
    branch(("WaitForMara", [cond_var("lamp", "EqualTo", "waited")])),
    switch("lampLit", "On"),
    say("Eli", "I strike the match. The wick takes the flame, and the great lens begins to turn.",
        "Je frotte l'allumette. La mèche prend la flamme, et la grande lentille se met à tourner.",
        "マッチを擦る。芯に火が移り、大レンズがゆっくりと回り始めた。", S),
    goto("Night"),
    label("WaitForMara"),
    switch("lampLit", "Off"),
    say("Eli", "I wait for Mara to show me, but she only watches me, and the storm comes on.",
        "J'attends que Mara me montre, mais elle se contente de me regarder, et la tempête approche.",
        "マーラが教えてくれるのを待った。けれど彼女は黙って見ているだけで、嵐はどんどん近づいてくる。", S),
    label("Night"),
    {"type": "TA_StopMusic", "fadeEasing": ease(2.0)},
    branch(("ToDawn", [cond_switch("lampLit"), cond_var("trust", "BiggerThanOrEqual", 1)])),
    goto_scene("Storm"),
    label("ToDawn"),
    goto_scene("Dawn"),
]

S = "Dawn"
dawn = [
    background("images/bg_dawn.jpg", 3.0, wait=True),
    music("audio/dawn.ogg", 2.0),
    sound("audio/gull.ogg", "gull", balance=0.5),
    enter("Eli", "happy", "Left", location="Left"),
    say("Eli", "The boats came home. Every one of them.",
        "Les bateaux sont rentrés. Tous, sans exception.",
        "船が帰ってきた。一艘残らず。", S),
    enter("Mara", "happy", "Right", location="Right"),
    say("Mara", "And the light burned all night. You kept it, apprentice.",
        "Et la lumière a brûlé toute la nuit. Tu l'as gardée, apprenti.",
        "灯りは一晩中燃えていた。お前さんが守ったんだよ、見習い。", S),
    enter("Tom", "happy", "Bottom"),
    say("Tom", "The whole harbour saw it! My brother was out past the reef. He says he steered by your light.",
        "Tout le port l'a vue ! Mon frère était au-delà du récif. Il dit qu'il s'est guidé sur ta lumière.",
        "港じゅうが見てたぞ！ 兄貴は岩礁の向こうにいたんだ。君の灯りを頼りに舵を切ったってさ。", S),
    pose("Eli", "surprised"),
    say("Eli", "By my light?", "Sur ma lumière ?", "僕の灯りを？", S),
    pose("Eli", "happy"),
    say("Tom", "By your light. Come down to the harbour tonight: the whole town owes you a supper.",
        "Sur ta lumière. Descends au port ce soir : toute la ville te doit un souper.",
        "君の灯りをさ。今夜は港に降りてこいよ。町じゅうが君に夕飯をおごらなきゃならない。", S),
    say("Mara", "Not apprentice any more, then. Welcome, <color=#ffd27f>keeper</color>.",
        "Plus apprenti, alors. Bienvenue, <color=#ffd27f>gardien</color>.",
        "もう見習いじゃないね。ようこそ、<color=#ffd27f>灯台守</color>。", S),
    leave("Tom", "Left", wait=False),
    leave("Mara", "Right", wait=False),
    leave("Eli", "Bottom"),
    say(None, "<i>The End.\n\nThank you for playing. There is another ending, if you choose differently.</i>",
        "<i>Fin.\n\nMerci d'avoir joué. Il existe une autre fin, si vous faites d'autres choix.</i>",
        "<i>おしまい。\n\n遊んでくれてありがとう。別の選択をすれば、もうひとつの結末があります。</i>", S),
    goto_scene("Credits"),
]

S = "Storm"
storm = [
    background("images/bg_storm.jpg", 1.0, wait=True),
    music("audio/storm.ogg", 1.0),
    {"type": "TA_PlaySound", "clip": "audio/thunder.ogg", "soundName": "thunder"},
    enter("Eli", "sad", "Left", location="Left"),
    branch(("Waited", [cond_var("lamp", "EqualTo", "waited")])),
    say("Eli", "My hands shook. The flame caught, and then the draught put it out.",
        "Mes mains tremblaient. La flamme a pris, puis le courant d'air l'a soufflée.",
        "手が震えた。火はついたのに、すきま風に消されてしまった。", S),
    goto("Storm"),
    label("Waited"),
    say("Eli", "I waited too long. The wind got there before the light did.",
        "J'ai trop attendu. Le vent est arrivé avant la lumière.",
        "待ちすぎた。灯りより先に風が来てしまった。", S),
    label("Storm"),
    enter("Mara", "sad", "Right", location="Right"),
    say("Mara", "The boats are in the cove, waiting it out. They will be cold, but they will live.",
        "Les bateaux sont à l'abri dans la crique. Ils auront froid, mais ils vivront.",
        "船は入り江で嵐をやり過ごしている。寒いだろうが、命は助かる。", S),
    say("Eli", "Then I can still learn.", "Alors je peux encore apprendre.", "それなら、まだ学べるんですね。", S),
    say("Mara", "Next time, apprentice. The sea gives second chances to those who learn.",
        "La prochaine fois, apprenti. La mer donne une seconde chance à ceux qui apprennent.",
        "次があるさ、見習い。海は、学ぶ者には二度目の機会をくれる。", S),
    leave("Mara", "Right", wait=False),
    leave("Eli", "Left"),
    say(None, "<i>The End.\n\nTry another path: the keeper may yet trust you.</i>",
        "<i>Fin.\n\nEssayez un autre chemin : la gardienne pourrait encore vous faire confiance.</i>",
        "<i>おしまい。\n\n別の道も試してみてください。灯台守はまだ、あなたを信じてくれるかもしれません。</i>", S),
]

S = "Credits"
credits = [
    {"type": "TA_StopSound", "soundName": "gull"},
    # The menu's picture comes back behind the menu.
    obj("Backdrop"),
    {"type": "TA_Console", "message": "The story is over; the menu comes back."},
]

SCENES = [("Shore", shore), ("Lighthouse", lighthouse), ("Keeper's room", room), ("Lantern room", lantern),
          ("Dawn", dawn), ("Storm", storm), ("Credits", credits)]


def hotspot(x, y, w, h, target, hover):
    # The hover frame is drawn at the room picture's scale (100 pixels a unit).
    return {"position": [x, y, w, h], "hoverSprite": f"images/props/hover_{hover}.png",
            "actions": [act_goto(target)]}


# Rectangles in the room picture's pixels, from its lower-left corner.
OVERLAYS = [{"name": "Keeper's room", "ident": 1, "hotspots": [
    hotspot(130, 441, 230, 154, "Chart", "chart"),
    hotspot(450, 108, 190, 100, "Chest", "chest"),
    hotspot(690, 408, 240, 240, "Window", "window"),
]}]

# ---------------------------------------------------------------- GUI helpers

GOLD = [1.0, 0.86, 0.55, 1]
CREAM = [0.96, 0.93, 0.86, 1]
DIM = [0.02, 0.03, 0.08, 0.72]


def stretch(left=0, bottom=0, right=0, top=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "offsetMin": [left, bottom], "offsetMax": [-right, -top]}


def place(x, y, w, h, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "position": [x, y], "size": [w, h]}


def text_comp(text, size=24, style=None, align="MiddleCenter", color=CREAM):
    c = {"type": "Text", "text": text, "fontSize": size, "alignment": align, "color": color}
    if style:
        c["fontStyle"] = style
    return c


def label_obj(name, rect, en, fr, ja, size=24, style=None, align="MiddleCenter", color=CREAM, context="Menu"):
    return {"name": name, "components": [
        rect, text_comp(en, size, style, align, color),
        {"type": "Languages_UIText", "langId_text": tr(en, fr, ja, context)}]}


def caption(en, fr, ja, size=24, context="Menu"):
    return label_obj("Text", stretch(), en, fr, ja, size, context=context)


def button(name, rect, en, fr, ja, calls, size=24, translate=True):
    child = caption(en, fr, ja, size) if translate else {"name": "Text", "components": [stretch(), text_comp(en, size)]}
    child["components"][1]["bestFit"] = True  # a longer translation shrinks instead of being cut
    return {"name": name, "components": [
        rect, {"type": "Image", "sprite": "images/ui/button.png"}, {"type": "Button", "onClick": calls}],
        "children": [child]}


def call(name, arg=None):
    c = {"call": name}
    if arg is not None:
        c["arg"] = arg
    return c


def screen(name, title, children, board=(760, 600), title_gap=50):
    """A full-screen panel: a dimmed backdrop, a board and a title (its middle `title_gap` below the board's top)."""
    en, fr, ja = title
    return {"name": name, "components": [stretch(), {"type": "Image", "color": DIM}], "children": [
        {"name": "Board", "components": [place(0, 0, *board), {"type": "Image", "sprite": "images/ui/board.png",
                                                                "raycastTarget": False}]},
        label_obj("Title", place(0, board[1] / 2 - title_gap, 600, 60), en, fr, ja, 36, "Bold", color=GOLD),
    ] + children}


def back_button(y, call_name="HideActiveAndShowPreviousPanel", arg=None):
    return button("Back", place(0, y, 220, 52), "Back", "Retour", "戻る", [call(call_name, arg)])


def slots(kind):
    out = []
    for i in range(1, 7):
        y = 190 - (i - 1) * 70
        entry = call("LoadGameFromPageSlot", i) if kind == "Load" else call("Confirm", f"SaveGameToPageSlot {i}")
        out.append({"name": f"Slot{i}", "components": [
            place(0, y, 560, 58), {"type": "Image", "sprite": "images/ui/slot.png"},
            {"type": "Button", "onClick": [entry]}], "children": [
            {"name": "Picture", "active": False, "components": [
                place(6, 0, 72, 54, (0, 0.5)) | {"pivot": [0, 0.5]},
                {"type": "Image", "raycastTarget": False, "preserveAspect": True}]},
            label_obj("Text", stretch(96, 0, 300, 0), f"Slot {i}", f"Emplacement {i}", f"スロット {i}", 24,
                      align="MiddleLeft", context="Save slots"),
            {"name": "Date", "components": [stretch(270, 0, 24, 0),
                                            text_comp("—", 22, align="MiddleRight", color=GOLD),
                                            {"type": "LoadSave_DateTimeReader", "slot": i, "emptyText": "—"}]},
        ]})
    return out


def stepper(name, y, en, fr, ja, dec, inc):
    return {"name": name, "components": [place(0, y, 620, 48)], "children": [
        label_obj("Label", {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                            "offsetMin": [0, 0], "offsetMax": [230, 0]}, en, fr, ja, 24, align="MiddleLeft",
                  context="Settings"),
        {"name": "Previous", "components": [place(270, 0, 48, 48, (0, 0.5)),
                                            {"type": "Image", "sprite": "images/ui/round.png"},
                                            {"type": "Button", "onClick": [call(dec)]}],
         "children": [{"name": "Text", "components": [stretch(), text_comp("<", 26, "Bold")]}]},
        {"name": "Value", "components": [stretch(300, 0, 56, 0), text_comp("", 24, color=GOLD)]},
        {"name": "Next", "components": [place(-24, 0, 48, 48, (1, 0.5)),
                                        {"type": "Image", "sprite": "images/ui/round.png"},
                                        {"type": "Button", "onClick": [call(inc)]}],
         "children": [{"name": "Text", "components": [stretch(), text_comp(">", 26, "Bold")]}]},
    ]}


def pages(y):
    """The < and > that turn the slot pages, and the page shown between them."""
    def arrow(name, x, turn, text):
        return {"name": name, "components": [place(x, 0, 48, 48), {"type": "Image", "sprite": "images/ui/round.png"},
                                             {"type": "Button", "onClick": [call(turn)]}],
                "children": [{"name": "Text", "components": [stretch(), text_comp(text, 26, "Bold")]}]}
    return {"name": "Pages", "components": [place(0, y, 320, 48)], "children": [
        arrow("Previous", -120, "PreviousSlotPage", "<"),
        {"name": "Page", "components": [place(0, 0, 180, 48), text_comp("Page 1", 22, color=GOLD)]},
        arrow("Next", 120, "NextSlotPage", ">")]}


def volume(name, y, en, fr, ja, low=0, high=1, value=1, whole=False):
    return {"name": name, "components": [place(0, y, 620, 40)], "children": [
        label_obj("Label", {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                            "offsetMin": [0, 0], "offsetMax": [230, 0]}, en, fr, ja, 24, align="MiddleLeft",
                  context="Settings"),
        {"name": "Slider", "components": [stretch(270, 8, 0, 8),
                                          {"type": "Image", "sprite": "images/ui/slider_track.png"},
                                          {"type": "Slider", "minValue": low, "maxValue": high, "value": value,
                                           "wholeNumbers": whole,
                                           "fillRect": f"GUI/Settings/{name}/Slider/Fill",
                                           "handleRect": f"GUI/Settings/{name}/Slider/Handle"}],
         # The fill runs from the left end to the value; the handle sits on it.
         "children": [
             {"name": "Fill", "components": [stretch(3, 4, 3, 4),
                                             {"type": "Image", "color": GOLD, "raycastTarget": False}]},
             {"name": "Handle", "components": [
                 {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "size": [32, 32]},
                 {"type": "Image", "sprite": "images/ui/slider_handle.png", "raycastTarget": False}]}]},
    ]}


def response_buttons():
    out = []
    for i in range(1, 6):
        out.append({"name": f"Button{i}", "components": [
            place(0, -110 - (i - 1) * 72, 560, 60, anchor=(0.5, 1)), {"type": "Image", "sprite": "images/ui/choice.png"},
            {"type": "Button", "onClick": [call("OnResponseButton", i)]}],
            "children": [{"name": "Text", "components": [stretch(16, 0, 16, 0), text_comp("", 24)]}]})
    return out


def gui():
    main_menu = {"name": "MainMenu", "components": [
        stretch(), {"type": "AutoPanelVisibility", "option": "VisibleDuringNotGameScenes"}], "children": [
        label_obj("Title", place(0, 250, 900, 90), "The Lighthouse Keeper", "Le Gardien du phare", "灯台守",
                  60, "Bold", color=GOLD, context="Title"),
        label_obj("Subtitle", place(0, 185, 900, 40), "A short story for Taleon",
                  "Une courte histoire pour Taleon", "Taleon のための短い物語", 24, "Italic", context="Title"),
        button("NewGame", place(0, 70, 300, 60), "New Game", "Nouvelle partie", "はじめから",
               [call("StartNewGame")], 26),
        button("Load", place(0, -5, 300, 60), "Load", "Charger", "ロード", [call("ShowPanel", "Load")], 26),
        button("Settings", place(0, -80, 300, 60), "Settings", "Réglages", "設定", [call("ShowPanel", "Settings")], 26),
        button("Language", place(0, -155, 300, 60), "Language", "Langue", "言語", [call("ShowPanel", "Language")], 26),
        button("Quit", place(0, -230, 300, 60), "Quit", "Quitter", "終了", [call("QuitGame")], 26),
    ]}
    dialogue = {"name": "DialoguePanel", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
         "offsetMin": [24, 16], "offsetMax": [-24, 226]},
        {"type": "Image", "sprite": "images/ui/dialogue.png"}, {"type": "CanvasGroup"}], "children": [
        {"name": "Portrait", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
             "position": [18, 0], "size": [170, 170]},
            {"type": "Image", "raycastTarget": False, "preserveAspect": True}]},
        {"name": "Name", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1],
             "offsetMin": [210, -54], "offsetMax": [-30, -14]},
            text_comp("", 26, "Bold", "MiddleLeft", GOLD)]},
        {"name": "Text", "components": [
            stretch(210, 18, 30, 58), text_comp("", 24, align="UpperLeft"),
            {"type": "TaleonTypewriter", "delay": 0.02}]},
        # Shown while a page is whole and waits for the player.
        {"name": "ContinueMarker", "active": False, "components": [
            {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
             "offsetMin": [-52, 16], "offsetMax": [-24, 44]},
            text_comp("\u25bc", 20, align="MiddleCenter", color=GOLD)]},
    ]}
    ingame = {"name": "InGameMenu", "components": [
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "position": [-12, -12], "size": [840, 44]},
        {"type": "AutoPanelVisibility", "option": "VisibleDuringGameScenes"}], "children": [
        button("Log", place(54, 0, 108, 42, (0, 0.5)), "Log", "Journal", "履歴",
               [call("ShowPanelAdditive", "Log")], 20),
        button("Save", place(174, 0, 108, 42, (0, 0.5)), "Save", "Sauver", "セーブ", [call("ShowPanel", "Save")], 20),
        button("Load", place(294, 0, 108, 42, (0, 0.5)), "Load", "Charger", "ロード", [call("ShowPanel", "Load")], 20),
        button("Settings", place(414, 0, 108, 42, (0, 0.5)), "Settings", "Réglages", "設定",
               [call("ShowPanel", "Settings")], 20),
        {"name": "Auto", "components": [
            place(534, 0, 108, 42, (0, 0.5)), {"type": "Image", "sprite": "images/ui/button.png"},
            {"type": "Toggle", "isOn": False, "graphic": "GUI/InGameMenu/Auto/On",
             "onValueChanged": [call("ToggleDialogueAuto")]}], "children": [
            {"name": "On", "components": [stretch(), {"type": "Image", "sprite": "images/ui/button_on.png",
                                                      "raycastTarget": False}]},
            caption("Auto", "Auto", "オート", 20)]},
        button("MainMenu", place(654, 0, 108, 42, (0, 0.5)), "Main menu", "Menu", "タイトルへ",
               [call("Confirm", "ReturnToMainMenu")], 20),
        button("Quit", place(774, 0, 108, 42, (0, 0.5)), "Quit", "Quitter", "終了", [call("Confirm", "QuitGame")], 20),
    ]}
    settings = screen("Settings", ("Settings", "Réglages", "設定"), [
        stepper("Resolution", 225, "Resolution", "Résolution", "解像度", "DecreaseResolution", "IncreaseResolution"),
        stepper("Quality", 177, "Quality", "Qualité", "画質", "DecreaseQuality", "IncreaseQuality"),
        {"name": "Fullscreen", "components": [place(0, 129, 620, 48)], "children": [
            label_obj("Label", {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
                                "pivot": [0, 0.5], "offsetMin": [0, 0], "offsetMax": [230, 0]},
                      "Full screen", "Plein écran", "フルスクリーン", 24, align="MiddleLeft", context="Settings"),
            {"name": "Toggle", "components": [place(294, 0, 44, 44, (0, 0.5)),
                                              {"type": "Image", "sprite": "images/ui/toggle_box.png"},
                                              {"type": "Toggle", "isOn": False,
                                               "graphic": "GUI/Settings/Fullscreen/Toggle/Checkmark"}],
             "children": [{"name": "Checkmark", "components": [
                 stretch(), {"type": "Image", "sprite": "images/ui/toggle_check.png", "raycastTarget": False}]}]},
        ]},
        volume("MainVolume", 81, "Volume", "Volume", "音量"),
        volume("SfxVolume", 33, "Sounds", "Sons", "効果音"),
        volume("MusicVolume", -15, "Music", "Musique", "音楽"),
        volume("TextSpeed", -63, "Text speed", "Vitesse du texte", "文字速度", 5, 100, 30, True),
        volume("AutoForward", -111, "Auto-forward", "Avance auto", "オート待ち時間", 0.5, 10, 2.5),
        {"name": "SkipAll", "components": [place(0, -159, 620, 48)], "children": [
            label_obj("Label", {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
                                "pivot": [0, 0.5], "offsetMin": [0, 0], "offsetMax": [230, 0]},
                      "Skip all text", "Passer tout le texte", "未読もスキップ", 24, align="MiddleLeft",
                      context="Settings"),
            {"name": "Toggle", "components": [place(294, 0, 44, 44, (0, 0.5)),
                                              {"type": "Image", "sprite": "images/ui/toggle_box.png"},
                                              {"type": "Toggle", "isOn": False,
                                               "graphic": "GUI/Settings/SkipAll/Toggle/Checkmark"}],
             "children": [{"name": "Checkmark", "components": [
                 stretch(), {"type": "Image", "sprite": "images/ui/toggle_check.png", "raycastTarget": False}]}]},
        ]},
        button("Apply", place(-130, -232, 220, 52), "Apply", "Appliquer", "適用", [call("ApplySettings")]),
        {**back_button(-232), "components": [place(130, -232, 220, 52),
                                             {"type": "Image", "sprite": "images/ui/button.png"},
                                             {"type": "Button", "onClick": [call("HideActiveAndShowPreviousPanel")]}]},
    ], board=(760, 640), title_gap=42)
    confirm = {"name": "Confirm", "components": [stretch(), {"type": "Image", "color": DIM}], "children": [
        {"name": "Board", "components": [place(0, 0, 600, 260), {"type": "Image", "sprite": "images/ui/board.png"}],
         "children": [
             {"name": "Question", "components": [stretch(40, 100, 40, 30), text_comp("", 26)]},
             button("Yes", place(-120, -75, 200, 52), "Yes", "Oui", "はい", [call("ConfirmYes")]),
             button("No", place(120, -75, 200, 52), "No", "Non", "いいえ", [call("ConfirmNo")]),
         ]}]}
    language = screen("Language", ("Language", "Langue", "言語"), [
        button("English", place(0, 110, 300, 60), "English", "", "", [call("SetLanguage", "default")], 26, False),
        button("French", place(0, 35, 300, 60), "Français", "", "", [call("SetLanguage", "fr")], 26, False),
        button("Japanese", place(0, -40, 300, 60), "日本語", "", "", [call("SetLanguage", "ja")], 26, False),
        back_button(-200),
    ], board=(560, 520))
    log = screen("Log", ("Story so far", "L'histoire jusqu'ici", "これまでの物語"), [
        {"name": "Text", "components": [place(0, 10, 660, 360), text_comp("", 20, align="LowerLeft"),
                                        {"type": "LogTextUpdater", "MaxCharacters": 1500}]},
        button("Close", place(0, -210, 220, 52), "Close", "Fermer", "閉じる", [call("HidePanel", "Log")]),
    ], board=(760, 540))
    counter = {"name": "Counter", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "position": [16, -14], "size": [250, 50]},
        {"type": "Image", "sprite": "images/ui/tag.png", "raycastTarget": False},
        {"type": "AutoPanelVisibility", "option": "RememberState"}], "children": [
        label_obj("Label", stretch(16, 0, 90, 0), "Found", "Trouvé", "発見", 22, align="MiddleLeft",
                  context="Keeper's room"),
        {"name": "Value", "components": [stretch(150, 0, 16, 0), text_comp("0 / 3", 24, "Bold", "MiddleRight", GOLD)]},
    ]}
    countdown = {"name": "Countdown", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "position": [-360, -125],
         "size": [96, 96]}, {"type": "AutoPanelVisibility", "option": "RememberState"}], "children": [
        {"name": "Ring", "components": [stretch(), {"type": "Image", "sprite": "images/ui/countdown_10.png",
                                                    "raycastTarget": False},
                                        {"type": "Animator", "defaultState": "Idle", "states": [
                                            {"name": "Idle", "frames": ["images/ui/countdown_10.png"],
                                             "frameRate": 1},
                                            {"name": "Run", "frames": [f"images/ui/countdown_{n}.png"
                                                                       for n in range(10, 0, -1)],
                                             "frameRate": 1, "loop": False}]}]}]}
    return {"name": "GUI", "components": [
        {"type": "Canvas", "referenceResolution": [1024, 768], "matchWidthOrHeight": 0.5},
        {"type": "TaleonGUI",
         "resolutionLabel": "GUI/Settings/Resolution/Value", "qualityLabel": "GUI/Settings/Quality/Value",
         "fullscreenToggle": "GUI/Settings/Fullscreen/Toggle",
         "mainVolumeSlider": "GUI/Settings/MainVolume/Slider", "sfxVolumeSlider": "GUI/Settings/SfxVolume/Slider",
         "musicVolumeSlider": "GUI/Settings/MusicVolume/Slider",
         "textSpeedSlider": "GUI/Settings/TextSpeed/Slider", "autoForwardSlider": "GUI/Settings/AutoForward/Slider",
         "skipAllToggle": "GUI/Settings/SkipAll/Toggle",
         "confirmPanel": "GUI/Confirm", "confirmText": "GUI/Confirm/Board/Question", "slotsPerPage": 6,
         "dialoguePanel": "GUI/DialoguePanel", "conversationName": "GUI/DialoguePanel/Name",
         "conversationText": "GUI/DialoguePanel/Text", "responseButtonsPanel": "GUI/ResponseButtons",
         "responseButtons": [f"GUI/ResponseButtons/Button{i}" for i in range(1, 6)]}],
        "children": [
            main_menu, counter, dialogue,
            {"name": "ResponseButtons", "components": [stretch(0, 200, 0, 0)], "children": response_buttons()},
            countdown,
            # Their titles sit higher, clear of the first slot's frame.
            screen("Load", ("Load a game", "Charger une partie", "ロード"),
                   slots("Load") + [pages(-214), back_button(-264)], board=(680, 592), title_gap=38),
            screen("Save", ("Save the game", "Sauvegarder", "セーブ"),
                   slots("Save") + [pages(-214), back_button(-264)], board=(680, 592), title_gap=38),
            settings, language, log, ingame, confirm,
        ]}


# ---------------------------------------------------------------- scene objects and characters

def room_objects():
    return {"name": "Room", "active": False, "children": [
        {"name": "Chart", "position": [-2.67, 1.34], "components": [
            {"type": "SpriteRenderer", "sprite": {"path": "images/props/map.png", "pixelsPerUnit": 130},
             "sortingLayerName": "Background", "sortingOrder": 2}]},
        {"name": "Lantern", "position": [1.05, 1.0], "components": [
            {"type": "SpriteRenderer", "sprite": "images/props/lantern_0.png", "sortingOrder": 2},
            {"type": "Animator", "defaultState": "Idle", "states": [
                {"name": "Idle", "frames": ["images/props/lantern_0.png"], "frameRate": 1},
                {"name": "Flicker", "frames": [f"images/props/lantern_{i}.png" for i in (0, 1, 2, 3, 2, 1)],
                 "frameRate": 10, "loop": True}]}],
         "children": [
            {"name": "Click", "components": [
                {"type": "BoxCollider2D", "size": [0.8, 1.3]},
                {"type": "TaleonClickObj", "actions": [act_goto("Lantern")]}]}]},
    ]}


POSES = ["neutral", "happy", "sad", "surprised", "point"]


def character(name):
    return {"name": name,
            "children": [
                {"name": p, "active": p == "neutral", "components": [
                    {"type": "SpriteRenderer",
                     "sprite": {"path": f"images/characters/{name.lower()}_{p}.png", "pixelsPerUnit": 130,
                                "pivot": [0.5, 0]}},
                    {"type": "SpritePadding", "padding": {"left": 0.65, "right": 0.65}}]}
                for p in POSES],
            "position": [0, -3.84]}


def main():
    game = {
        "$schema": "../../docs/game.schema.json",
        "id": "taleon-demo",
        "title": "The Lighthouse Keeper",
        "story": {
            "designWidth": 1024,
            "designHeight": 768,
            "pixelsPerUnit": 100,
            "sceneBorder": "Background",
            "menuMusic": "audio/title.ogg",
            "autoDialogueSpeed": 2.5,
            "hotspotOverlays": OVERLAYS,
            "scenes": [{"name": n, "actions": a} for n, a in SCENES],
        },
        "objects": [
            {"name": "_CustomScripts_"},
            # The title picture is a scene object, not part of the menu panel, so that
            # the menu's other screens (settings, load, language) show it through their
            # dimmed backdrop too; the stage clear of a new game hides it.
            {"name": "_GameObjects_", "children": [
                {"name": "Backdrop", "components": [
                    {"type": "SpriteRenderer", "sprite": "images/title.jpg", "sortingLayerName": "Character",
                     "sortingOrder": 1000}]},
                room_objects()]},
            gui(),
        ],
        "templates": [character(n) for n in ("Tom", "Eli", "Mara")],
    }
    with open(os.path.join(GAME, "game.json"), "w", encoding="utf-8") as f:
        json.dump(game, f, ensure_ascii=False, indent=2)
        f.write("\n")
    lang_dir = os.path.join(GAME, "Resources", "Languages")
    os.makedirs(lang_dir, exist_ok=True)
    with open(os.path.join(lang_dir, "languages.json"), "w", encoding="utf-8") as f:
        json.dump({"languages": LANGUAGES, "nextStringId": len(_strings) + 1}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    # The base language has a table too: switching back to it ("default")
    # reads the English texts from there.
    for i, lang in enumerate([None] + LANGUAGES):
        entries = [{"id": sid, "str": texts[i], "context": context}
                   for sid, context, *texts in _strings if texts[i]]
        folder = os.path.join(lang_dir, lang) if lang else lang_dir
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "strings.json"), "w", encoding="utf-8") as f:
            json.dump({"strings": entries}, f, ensure_ascii=False, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
