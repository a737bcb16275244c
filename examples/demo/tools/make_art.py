#!/usr/bin/python3
"""Draws every image of the demo game: backgrounds, characters, the lantern
animation, hotspot highlights and the UI skin.

The output is deterministic (fixed seeds) and checked in, so a run of the game
needs none of this. To remake the images on Debian:

    apt-get install python3-pil
    /usr/bin/python3 examples/demo/tools/make_art.py

The look is "soft paint": big gradients, blurred layers of shapes and a light
canvas grain, so the pictures read well both in a window and as terminal art.
"""
import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
W, H = 1024, 768


def path(*parts):
    p = os.path.join(OUT, *parts)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def vertical_gradient(size, stops):
    """stops: [(t, (r, g, b)), ...] with t from 0 (top) to 1 (bottom)."""
    w, h = size
    img = Image.new("RGB", size)
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            t0, c0 = stops[i]
            t1, c1 = stops[i + 1]
            if t0 <= t <= t1:
                draw.line([(0, y), (w, y)], fill=lerp(c0, c1, (t - t0) / max(1e-6, t1 - t0)))
                break
    return img


def grain(img, rng, strength=10):
    """A light canvas grain: blurred random noise blended over the picture."""
    small = Image.new("L", (img.width // 2, img.height // 2))
    small.putdata([rng.randint(128 - strength, 128 + strength) for _ in range(small.width * small.height)])
    noise = small.resize(img.size, Image.BILINEAR).filter(ImageFilter.GaussianBlur(0.8)).convert("RGB")
    return ImageChops.overlay(img, noise)


def blurred_layer(size, draw_fn, blur):
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(layer))
    return layer.filter(ImageFilter.GaussianBlur(blur)) if blur else layer


def paint_strokes(img, rng, box, colors, count, size_range, alpha=40, blur=6):
    """Soft dabs of colour inside box, like loose brush work."""
    x0, y0, x1, y1 = box

    def fn(d):
        for _ in range(count):
            cx, cy = rng.uniform(x0, x1), rng.uniform(y0, y1)
            rw = rng.uniform(*size_range)
            rh = rw * rng.uniform(0.25, 0.6)
            c = rng.choice(colors)
            d.ellipse([cx - rw, cy - rh, cx + rw, cy + rh], fill=c + (alpha,))

    img.alpha_composite(blurred_layer(img.size, fn, blur))


def glow(img, center, radius, color, alpha=160):
    def fn(d):
        cx, cy = center
        for i in range(12, 0, -1):
            r = radius * i / 12
            d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=color + (int(alpha / 12),))

    img.alpha_composite(blurred_layer(img.size, fn, radius / 6))


def save_jpeg(img, name):
    img.convert("RGB").save(path("images", name), quality=86, optimize=True)


# ---------------------------------------------------------------- backgrounds

def bg_shore():
    rng = random.Random(11)
    img = vertical_gradient((W, H), [(0, (46, 58, 110)), (0.35, (214, 128, 120)), (0.55, (250, 196, 140)),
                                     (0.56, (90, 120, 150)), (0.78, (60, 92, 120)), (0.8, (196, 170, 130)),
                                     (1, (170, 140, 104))]).convert("RGBA")
    glow(img, (700, 420), 260, (255, 220, 160), 200)
    d = ImageDraw.Draw(img)
    d.ellipse([650, 370, 750, 470], fill=(255, 226, 170, 255))
    paint_strokes(img, rng, (0, 40, W, 380), [(240, 170, 160), (150, 110, 160), (255, 210, 170)], 60, (60, 200), 50, 10)
    # The sea: light streaks on the water.
    paint_strokes(img, rng, (0, 440, W, 590), [(140, 170, 200), (230, 200, 170), (70, 100, 130)], 140, (20, 90), 70, 3)
    # A far lighthouse on its headland.
    land = blurred_layer((W, H), lambda g: g.polygon([(0, 430), (120, 380), (260, 400), (330, 432), (0, 440)],
                                                     fill=(40, 40, 64, 255)), 1)
    img.alpha_composite(land)
    d = ImageDraw.Draw(img)
    d.polygon([(150, 392), (170, 392), (166, 300), (154, 300)], fill=(230, 220, 210, 255))
    d.rectangle([150, 290, 170, 300], fill=(250, 230, 120, 255))
    glow(img, (160, 295), 40, (255, 240, 170), 220)
    # Sand, pebbles and foam.
    paint_strokes(img, rng, (0, 600, W, H), [(210, 185, 140), (150, 120, 90), (230, 210, 170)], 160, (10, 60), 60, 2)
    paint_strokes(img, rng, (0, 588, W, 615), [(250, 250, 245)], 60, (20, 70), 90, 2)
    return grain(img.convert("RGB"), rng)


def bg_lighthouse():
    rng = random.Random(12)
    img = vertical_gradient((W, H), [(0, (30, 36, 80)), (0.5, (120, 100, 150)), (0.7, (200, 150, 140)),
                                     (0.71, (70, 90, 70)), (1, (40, 56, 44))]).convert("RGBA")
    paint_strokes(img, rng, (0, 0, W, 500), [(90, 90, 150), (170, 120, 160), (60, 60, 110)], 70, (60, 220), 45, 12)
    # Cliff and grass.
    img.alpha_composite(blurred_layer((W, H), lambda g: g.polygon(
        [(0, 560), (300, 520), (700, 530), (W, 500), (W, H), (0, H)], fill=(52, 72, 52, 255)), 2))
    paint_strokes(img, rng, (0, 520, W, H), [(80, 110, 70), (40, 60, 44), (110, 130, 80)], 200, (10, 50), 70, 2)
    # The tower: white with red bands, a warm lamp on top.
    d = ImageDraw.Draw(img)
    cx = 560
    base, top = 560, 150
    for i, y in enumerate(range(top, base, 10)):
        t = (y - top) / (base - top)
        half = 42 + 40 * t
        band = (190, 60, 60) if (y - top) // 70 % 2 else (236, 230, 222)
        shade = lerp(band, (120, 110, 130), 0.25)
        d.rectangle([cx - half, y, cx, y + 10], fill=band + (255,))
        d.rectangle([cx, y, cx + half, y + 10], fill=shade + (255,))
    d.rectangle([cx - 50, top - 60, cx + 50, top], fill=(250, 220, 120, 255))
    d.polygon([(cx - 60, top - 60), (cx + 60, top - 60), (cx, top - 110)], fill=(60, 50, 70, 255))
    d.rectangle([cx - 60, top - 4, cx + 60, top + 4], fill=(50, 44, 60, 255))
    glow(img, (cx, top - 30), 180, (255, 230, 150), 200)
    # The door.
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([cx - 26, base - 90, cx + 26, base], radius=20, fill=(90, 60, 44, 255))
    d.ellipse([cx + 12, base - 50, cx + 18, base - 44], fill=(230, 200, 120, 255))
    return grain(img.convert("RGB"), rng)


def bg_room():
    rng = random.Random(13)
    img = vertical_gradient((W, H), [(0, (92, 64, 52)), (0.62, (150, 110, 80)), (0.63, (96, 66, 48)),
                                     (1, (70, 48, 36))]).convert("RGBA")
    paint_strokes(img, rng, (0, 0, W, 470), [(170, 120, 90), (120, 84, 64), (190, 150, 110)], 90, (40, 160), 40, 10)
    d = ImageDraw.Draw(img)
    # Floor boards.
    for x in range(-200, W + 200, 90):
        d.line([(x, 484), (x - 160 + (x - W / 2) * 0.4, H)], fill=(60, 40, 30, 120), width=3)
    # Window with the night sea (right).
    d.rectangle([690, 120, 930, 360], fill=(40, 50, 90, 255))
    glow(img, (840, 200), 60, (230, 230, 255), 200)
    d = ImageDraw.Draw(img)
    d.rectangle([690, 120, 930, 360], outline=(60, 40, 30, 255), width=14)
    d.line([(810, 120), (810, 360)], fill=(60, 40, 30, 255), width=10)
    d.line([(690, 240), (930, 240)], fill=(60, 40, 30, 255), width=10)
    # Desk with a map (left).
    d.rectangle([90, 420, 400, 450], fill=(110, 70, 44, 255))
    d.rectangle([110, 450, 130, 600], fill=(90, 58, 38, 255))
    d.rectangle([360, 450, 380, 600], fill=(90, 58, 38, 255))
    d.polygon([(150, 418), (330, 410), (340, 425), (160, 432)], fill=(226, 206, 160, 255))
    # Chest (bottom middle).
    d.rounded_rectangle([450, 560, 640, 660], radius=12, fill=(120, 72, 40, 255))
    d.rectangle([450, 596, 640, 606], fill=(180, 150, 70, 255))
    d.rectangle([535, 590, 555, 620], fill=(200, 170, 80, 255))
    paint_strokes(img, rng, (0, 480, W, H), [(80, 56, 40), (120, 86, 60)], 80, (30, 120), 40, 6)
    return grain(img.convert("RGB"), rng)


def bg_lantern_room():
    rng = random.Random(14)
    img = vertical_gradient((W, H), [(0, (8, 12, 36)), (0.7, (30, 40, 80)), (1, (20, 24, 40))]).convert("RGBA")
    d = ImageDraw.Draw(img)
    for _ in range(160):
        x, y = rng.uniform(0, W), rng.uniform(0, 420)
        r = rng.choice([0.8, 1.2, 1.6])
        d.ellipse([x - r, y - r, x + r, y + r], fill=(230, 230, 255, rng.randint(120, 255)))
    # The great lens in the middle.
    glow(img, (512, 380), 320, (255, 210, 120), 180)
    d = ImageDraw.Draw(img)
    for i in range(7):
        d.arc([512 - 120 + i * 6, 260 + i * 6, 512 + 120 - i * 6, 500 - i * 6], 0, 360, fill=(255, 230, 160, 120), width=3)
    # Iron railing.
    d.rectangle([0, 560, W, 574], fill=(30, 30, 44, 255))
    for x in range(0, W, 64):
        d.rectangle([x, 574, x + 8, H], fill=(30, 30, 44, 255))
    return grain(img.convert("RGB"), rng)


def gallery(img, color):
    """The lighthouse gallery's iron railing and floor, in front of the view."""
    d = ImageDraw.Draw(img)
    d.rectangle([0, 640, W, H], fill=color + (255,))
    d.rectangle([0, 540, W, 552], fill=color + (255,))
    for x in range(0, W, 64):
        d.rectangle([x, 552, x + 8, 640], fill=color + (255,))


def bg_dawn():
    rng = random.Random(15)
    img = vertical_gradient((W, H), [(0, (120, 170, 220)), (0.45, (250, 210, 170)), (0.58, (255, 236, 200)),
                                     (0.59, (120, 170, 200)), (1, (80, 130, 170))]).convert("RGBA")
    glow(img, (512, 450), 300, (255, 240, 200), 220)
    paint_strokes(img, rng, (0, 60, W, 360), [(255, 255, 255), (250, 220, 200)], 50, (80, 220), 60, 14)
    paint_strokes(img, rng, (0, 460, W, H), [(200, 220, 240), (255, 240, 210), (90, 140, 180)], 160, (20, 100), 60, 3)
    gallery(img, (60, 52, 60))
    return grain(img.convert("RGB"), rng)


def bg_storm():
    rng = random.Random(16)
    img = vertical_gradient((W, H), [(0, (20, 24, 30)), (0.55, (60, 70, 80)), (0.56, (30, 40, 50)),
                                     (1, (14, 20, 28))]).convert("RGBA")
    paint_strokes(img, rng, (0, 0, W, 420), [(70, 76, 90), (40, 44, 56), (100, 104, 120)], 120, (80, 260), 50, 16)
    d = ImageDraw.Draw(img)
    # Lightning.
    x, y = 760, 0
    pts = [(x, y)]
    while y < 380:
        x += rng.uniform(-40, 40)
        y += rng.uniform(30, 60)
        pts.append((x, y))
    d.line(pts, fill=(240, 240, 255, 255), width=4)
    glow(img, (760, 180), 160, (200, 210, 255), 120)
    paint_strokes(img, rng, (0, 430, W, H), [(60, 80, 100), (200, 210, 220), (20, 30, 40)], 220, (20, 110), 70, 2)
    gallery(img, (16, 18, 24))
    # Rain.
    rain = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    rd = ImageDraw.Draw(rain)
    for _ in range(500):
        rx, ry = rng.uniform(0, W), rng.uniform(0, H)
        rd.line([(rx, ry), (rx - 8, ry + 26)], fill=(200, 210, 230, 70), width=1)
    img.alpha_composite(rain)
    return grain(img.convert("RGB"), rng)


# ---------------------------------------------------------------- characters
# Silhouettes with soft shading and a rim light: a head, hair, a body and arms
# whose shape gives the pose.

CW, CH = 420, 680


def character(body, hair, skin, pose, accent, hat=False, seed=0):
    rng = random.Random(seed)
    img = Image.new("RGBA", (CW, CH), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx = CW // 2
    head_y = 150 if pose != "sad" else 162
    tilt = {"neutral": 0, "happy": -8, "sad": 10, "surprised": 0, "point": 0}[pose]
    # Body: a long coat.
    d.polygon([(cx - 70, 260), (cx + 70, 260), (cx + 120, CH - 10), (cx - 120, CH - 10)], fill=body + (255,))
    d.polygon([(cx - 10, 260), (cx + 10, 260), (cx + 16, CH - 10), (cx - 16, CH - 10)], fill=accent + (255,))
    # Shoulders.
    d.ellipse([cx - 95, 240, cx + 95, 330], fill=body + (255,))
    # Arms by pose.
    arm = body
    if pose == "neutral":
        d.polygon([(cx - 90, 270), (cx - 60, 270), (cx - 95, 520), (cx - 125, 515)], fill=arm + (255,))
        d.polygon([(cx + 90, 270), (cx + 60, 270), (cx + 95, 520), (cx + 125, 515)], fill=arm + (255,))
        hands = [(cx - 110, 525), (cx + 110, 525)]
    elif pose == "happy":
        d.polygon([(cx - 90, 270), (cx - 60, 290), (cx - 150, 160), (cx - 175, 180)], fill=arm + (255,))
        d.polygon([(cx + 90, 270), (cx + 60, 290), (cx + 150, 160), (cx + 175, 180)], fill=arm + (255,))
        hands = [(cx - 165, 160), (cx + 165, 160)]
    elif pose == "sad":
        d.polygon([(cx - 90, 280), (cx - 60, 280), (cx - 20, 450), (cx - 50, 460)], fill=arm + (255,))
        d.polygon([(cx + 90, 280), (cx + 60, 280), (cx + 20, 450), (cx + 50, 460)], fill=arm + (255,))
        hands = [(cx - 30, 455), (cx + 30, 455)]
    elif pose == "surprised":
        d.polygon([(cx - 90, 270), (cx - 60, 280), (cx - 80, 150), (cx - 110, 150)], fill=arm + (255,))
        d.polygon([(cx + 90, 270), (cx + 60, 280), (cx + 80, 150), (cx + 110, 150)], fill=arm + (255,))
        hands = [(cx - 95, 140), (cx + 95, 140)]
    else:  # point
        d.polygon([(cx - 90, 270), (cx - 60, 270), (cx - 95, 520), (cx - 125, 515)], fill=arm + (255,))
        d.polygon([(cx + 80, 270), (cx + 70, 300), (cx + 172, 252), (cx + 172, 228)], fill=arm + (255,))
        hands = [(cx - 110, 525), (cx + 178, 240)]
    for hx, hy in hands:
        d.ellipse([hx - 18, hy - 18, hx + 18, hy + 18], fill=skin + (255,))
    # Neck and head.
    d.rectangle([cx - 18, 215, cx + 18, 262], fill=skin + (255,))
    hx = cx + tilt
    d.ellipse([hx - 62, head_y - 72, hx + 62, head_y + 72], fill=skin + (255,))
    # Hair.
    d.chord([hx - 68, head_y - 84, hx + 68, head_y + 40], 180, 360, fill=hair + (255,))
    if hat:
        d.rectangle([hx - 90, head_y - 70, hx + 90, head_y - 54], fill=accent + (255,))
        d.rounded_rectangle([hx - 56, head_y - 130, hx + 56, head_y - 60], radius=16, fill=accent + (255,))
    # Face: eyes and mouth by pose.
    ey = head_y + 2
    if pose == "surprised":
        for ex in (hx - 22, hx + 22):
            d.ellipse([ex - 8, ey - 10, ex + 8, ey + 10], fill=(40, 30, 30, 255))
        d.ellipse([hx - 10, head_y + 32, hx + 10, head_y + 52], fill=(90, 40, 40, 255))
    else:
        for ex in (hx - 22, hx + 22):
            if pose == "happy":
                d.arc([ex - 10, ey - 8, ex + 10, ey + 8], 180, 360, fill=(40, 30, 30, 255), width=4)
            else:
                d.ellipse([ex - 6, ey - 6, ex + 6, ey + 6], fill=(40, 30, 30, 255))
        if pose == "happy":
            d.chord([hx - 22, head_y + 22, hx + 22, head_y + 52], 0, 180, fill=(150, 60, 60, 255))
        elif pose == "sad":
            d.arc([hx - 18, head_y + 34, hx + 18, head_y + 56], 200, 340, fill=(90, 40, 40, 255), width=4)
        else:
            d.line([(hx - 14, head_y + 40), (hx + 14, head_y + 40)], fill=(90, 40, 40, 255), width=4)
    # Cheeks.
    for ex in (hx - 36, hx + 36):
        d.ellipse([ex - 10, head_y + 16, ex + 10, head_y + 30], fill=(230, 130, 130, 90))
    # Soft shading from the left, a rim light on the right.
    alpha = img.split()[3]
    shade = Image.new("RGBA", img.size, (0, 0, 0, 0))
    sd = ImageDraw.Draw(shade)
    sd.rectangle([0, 0, CW * 0.42, CH], fill=(20, 10, 40, 70))
    shade = shade.filter(ImageFilter.GaussianBlur(40))
    shade.putalpha(ImageChops.multiply(shade.split()[3], alpha))
    img.alpha_composite(shade)
    rim = ImageChops.subtract(alpha, ImageChops.offset(alpha, -6, 0)).filter(ImageFilter.GaussianBlur(2))
    rim_img = Image.new("RGBA", img.size, (255, 240, 210, 0))
    rim_img.putalpha(ImageChops.multiply(rim, Image.new("L", img.size, 150)))
    img.alpha_composite(rim_img)
    return img


CHARACTERS = {
    # name: body, hair, skin, accent, hat
    "mara": ((60, 70, 110), (220, 220, 230), (236, 200, 170), (170, 60, 60), False),
    "eli": ((170, 110, 60), (90, 50, 30), (250, 214, 186), (240, 220, 120), False),
    "tom": ((50, 90, 80), (60, 50, 40), (210, 160, 120), (230, 200, 80), True),
}
POSES = ["neutral", "happy", "sad", "surprised", "point"]


def characters():
    for i, (name, (body, hair, skin, accent, hat)) in enumerate(CHARACTERS.items()):
        for pose in POSES:
            img = character(body, hair, skin, pose, accent, hat, seed=i)
            img.save(path("images", "characters", f"{name}_{pose}.png"), optimize=True)
        # The portrait for the dialogue panel: the head of the neutral pose.
        head = character(body, hair, skin, "neutral", accent, hat, seed=i).crop((CW // 2 - 110, 40, CW // 2 + 110, 260))
        frame = Image.new("RGBA", (240, 240), (0, 0, 0, 0))
        fd = ImageDraw.Draw(frame)
        fd.rounded_rectangle([0, 0, 239, 239], radius=28, fill=(30, 34, 56, 230), outline=(220, 190, 120, 255), width=6)
        frame.alpha_composite(head, (10, 10))
        frame.save(path("images", "portraits", f"{name}.png"), optimize=True)
    # The narrator's portrait: the lighthouse at night, its lamp lit.
    frame = Image.new("RGBA", (240, 240), (0, 0, 0, 0))
    fd = ImageDraw.Draw(frame)
    fd.rounded_rectangle([0, 0, 239, 239], radius=28, fill=(30, 34, 56, 230), outline=(220, 190, 120, 255), width=6)
    glow(frame, (120, 78), 46, (255, 220, 140), 200)
    fd = ImageDraw.Draw(frame)
    fd.polygon([(96, 200), (106, 96), (134, 96), (144, 200)], fill=(236, 232, 222, 255))
    for y in (120, 160):
        fd.polygon([(103 - (y - 96) * 0.1, y), (137 + (y - 96) * 0.1, y), (138 + (y + 16 - 96) * 0.1, y + 16),
                    (102 - (y + 16 - 96) * 0.1, y + 16)], fill=(190, 60, 60, 255))
    fd.rectangle([104, 66, 136, 96], fill=(255, 226, 150, 255))
    fd.polygon([(98, 66), (120, 44), (142, 66)], fill=(60, 50, 60, 255))
    fd.rectangle([20, 200, 220, 222], fill=(40, 60, 90, 255))
    frame.save(path("images", "portraits", "narrator.png"), optimize=True)


# ---------------------------------------------------------------- props

def lantern_frames():
    for i in range(4):
        img = Image.new("RGBA", (160, 220), (0, 0, 0, 0))
        glow(img, (80, 120), 60 + 10 * math.sin(i * math.pi / 2), (255, 210, 110), 200 + 10 * i)
        d = ImageDraw.Draw(img)
        d.rectangle([50, 70, 110, 170], outline=(50, 40, 30, 255), width=6)
        d.polygon([(44, 70), (116, 70), (80, 36)], fill=(50, 40, 30, 255))
        d.rectangle([56, 170, 104, 182], fill=(50, 40, 30, 255))
        d.arc([62, 10, 98, 50], 180, 360, fill=(50, 40, 30, 255), width=5)
        fl = 12 + 4 * ((i * 3) % 4)
        d.ellipse([80 - 10, 130 - fl, 80 + 10, 150], fill=(255, 240, 170, 255))
        img.save(path("images", "props", f"lantern_{i}.png"), optimize=True)


def hotspot_hover():
    # A warm frame around each hotspot of the keeper's room, at the size of
    # its rectangle in the room picture (plus a margin for the glow).
    for name, (w, h) in {"chart": (230, 154), "chest": (190, 100), "window": (240, 240)}.items():
        m = 24
        img = Image.new("RGBA", (w + 2 * m, h + 2 * m), (0, 0, 0, 0))
        halo = Image.new("RGBA", img.size, (0, 0, 0, 0))
        ImageDraw.Draw(halo).rounded_rectangle([m - 6, m - 6, w + m + 5, h + m + 5], radius=18,
                                               outline=(255, 220, 130, 230), width=10)
        img.alpha_composite(halo.filter(ImageFilter.GaussianBlur(7)))
        ImageDraw.Draw(img).rounded_rectangle([m - 4, m - 4, w + m + 3, h + m + 3], radius=14,
                                              fill=(255, 240, 200, 40), outline=(255, 236, 180, 255), width=3)
        img.save(path("images", "props", f"hover_{name}.png"), optimize=True)


def props():
    # A map that the story swaps for a marked one.
    for marked in (False, True):
        img = Image.new("RGBA", (300, 200), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.polygon([(10, 20), (290, 6), (296, 190), (4, 194)], fill=(230, 210, 165, 255), outline=(120, 90, 60, 255))
        d.line([(40, 150), (100, 90), (160, 120), (240, 50)], fill=(70, 110, 160, 255), width=5)
        if marked:
            d.line([(225, 35), (255, 65)], fill=(190, 40, 40, 255), width=8)
            d.line([(255, 35), (225, 65)], fill=(190, 40, 40, 255), width=8)
        img.save(path("images", "props", "map_marked.png" if marked else "map.png"), optimize=True)


# ---------------------------------------------------------------- UI skin

def ui():
    def save(img, name):
        img.save(path("images", "ui", name), optimize=True)

    panel = Image.new("RGBA", (256, 128), (0, 0, 0, 0))
    ImageDraw.Draw(panel).rounded_rectangle([0, 0, 255, 127], radius=24, fill=(18, 22, 40, 215),
                                            outline=(220, 190, 120, 255), width=3)
    save(panel, "panel.png")
    for name, fill, edge in [("button", (48, 56, 92, 235), (220, 190, 120, 255)),
                             ("button_hover", (74, 84, 130, 245), (255, 226, 150, 255)),
                             ("button_pressed", (32, 36, 64, 255), (200, 160, 90, 255))]:
        b = Image.new("RGBA", (256, 64), (0, 0, 0, 0))
        ImageDraw.Draw(b).rounded_rectangle([0, 0, 255, 63], radius=18, fill=fill, outline=edge, width=3)
        save(b, name + ".png")
    track = Image.new("RGBA", (256, 16), (0, 0, 0, 0))
    ImageDraw.Draw(track).rounded_rectangle([0, 0, 255, 15], radius=8, fill=(40, 44, 70, 255), outline=(150, 130, 90, 255))
    save(track, "slider_track.png")
    handle = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(handle).ellipse([2, 2, 37, 37], fill=(236, 210, 140, 255), outline=(120, 90, 50, 255), width=3)
    save(handle, "slider_handle.png")
    box = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(box).rounded_rectangle([2, 2, 37, 37], radius=8, fill=(40, 44, 70, 255), outline=(220, 190, 120, 255), width=3)
    save(box, "toggle_box.png")
    check = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(check).line([(9, 21), (17, 30), (31, 10)], fill=(255, 226, 150, 255), width=6)
    save(check, "toggle_check.png")
    # Boards and bars drawn at the size the GUI shows them, so that their
    # rounded corners are not stretched.
    def framed(size, radius, fill, edge, width=3, name=None):
        img = Image.new("RGBA", size, (0, 0, 0, 0))
        ImageDraw.Draw(img).rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius=radius, fill=fill,
                                              outline=edge, width=width)
        save(img, name)
    framed((976, 210), 26, (14, 18, 36, 225), (220, 190, 120, 255), 3, "dialogue.png")
    framed((760, 620), 30, (18, 22, 40, 235), (220, 190, 120, 255), 4, "board.png")
    framed((560, 58), 14, (44, 52, 86, 235), (180, 156, 100, 255), 2, "slot.png")
    framed((560, 60), 20, (30, 40, 70, 235), (236, 206, 140, 255), 3, "choice.png")
    framed((250, 50), 16, (14, 18, 36, 215), (220, 190, 120, 255), 2, "tag.png")
    framed((256, 64), 18, (150, 118, 60, 245), (255, 226, 150, 255), 3, "button_on.png")
    rnd = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    ImageDraw.Draw(rnd).ellipse([1, 1, 46, 46], fill=(48, 56, 92, 235), outline=(220, 190, 120, 255), width=3)
    save(rnd, "round.png")
    # The countdown of a timed choice: a ring that empties, one frame a
    # second, with the seconds left in the middle.
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 40)
    for n in range(1, 11):
        img = Image.new("RGBA", (96, 96), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse([4, 4, 91, 91], fill=(14, 18, 36, 220), outline=(90, 80, 60, 255), width=6)
        d.arc([4, 4, 91, 91], -90, -90 + 36 * n, fill=(255, 210, 120, 255), width=8)
        d.text((48, 50), str(n), font=font, fill=(255, 236, 190, 255), anchor="mm")
        save(img, f"countdown_{n}.png")
    title = vertical_gradient((W, H), [(0, (20, 24, 60)), (0.6, (90, 70, 120)), (1, (200, 130, 110))]).convert("RGBA")
    rng = random.Random(21)
    glow(title, (760, 200), 200, (255, 230, 160), 160)
    paint_strokes(title, rng, (0, 400, W, H), [(40, 50, 90), (120, 90, 130)], 80, (60, 200), 60, 10)
    # The lighthouse on its headland at dusk, its beam sweeping out to sea.
    beam = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(beam).polygon([(842, 452), (0, 300), (0, 470)], fill=(255, 230, 160, 70))
    title.alpha_composite(beam.filter(ImageFilter.GaussianBlur(12)))
    glow(title, (842, 452), 60, (255, 230, 160), 220)
    d = ImageDraw.Draw(title)
    d.polygon([(620, H), (700, 600), (800, 560), (900, 570), (1024, 610), (1024, H)], fill=(22, 20, 40, 255))
    d.polygon([(822, 574), (830, 470), (854, 470), (862, 574)], fill=(30, 28, 52, 255))
    d.rectangle([826, 440, 858, 470], fill=(255, 226, 150, 255))
    d.polygon([(820, 440), (842, 418), (864, 440)], fill=(30, 28, 52, 255))
    save_jpeg(grain(title.convert("RGB"), rng), "title.jpg")


def main():
    for name, fn in [("shore", bg_shore), ("lighthouse", bg_lighthouse), ("room", bg_room),
                     ("lantern_room", bg_lantern_room), ("dawn", bg_dawn), ("storm", bg_storm)]:
        save_jpeg(fn(), f"bg_{name}.jpg")
    characters()
    lantern_frames()
    hotspot_hover()
    props()
    ui()


if __name__ == "__main__":
    main()
