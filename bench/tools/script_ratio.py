#!/usr/bin/env python3
"""How long a game's story scripts are beside the story's own text.

    bench/tools/script_ratio.py GAME [--taleon build/taleon] [--scene NAME ...]

For each scene (or the ones named), and for the whole story: the characters
of its script over the characters of its own text. The script is counted
line by line as written (indentation and the line's end included), without
blank lines and comment lines; a scene counts its `scene` block, the
`character` lines of the characters it names (the narrator's when it has
narration) and the `defaults` lines of the statements it uses, since it
reads as written only with them. The story's own text is what a player
reads: each line's text with its speaker's shown name, and each choice's
captions, as the story compiled by `taleon convert GAME --to json` has
them (markup as written, a name's colour left out).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

COLOR = re.compile(r'^<color=#[0-9a-fA-F]+>(.*)</color>$')


def story_of(taleon, game):
    """The story of `game` as the JSON form gives it."""
    with tempfile.TemporaryDirectory() as out:
        dest = os.path.join(out, 'game')
        r = subprocess.run([taleon, 'convert', game, '--to', 'json', '--out', dest],
                           capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit('script_ratio: taleon convert failed:\n' + r.stdout + r.stderr)
        with open(os.path.join(dest, 'game.json'), encoding='utf-8') as f:
            return json.load(f)['story']


def text_of(scene):
    """The characters of the texts a player reads in `scene`."""
    n = 0
    for a in scene.get('actions', []):
        if a.get('type') == 'TA_Dialogue':
            name = a.get('characterName', '')
            m = COLOR.match(name)
            n += len(m.group(1) if m else name) + len(a.get('text', ''))
        elif a.get('type') == 'TA_Buttons':
            n += sum(len(b.get('text', '')) for b in a.get('buttons', []))
    return n


def script_files(game):
    with open(os.path.join(game, 'game.json'), encoding='utf-8') as f:
        listed = json.load(f).get('storyScripts')
    if listed is None:
        folder = os.path.join(game, 'story')
        listed = sorted('story/' + n for n in os.listdir(folder) if n.endswith('.tale'))
    return [os.path.join(game, n) for n in listed]


def counted(line):
    s = line.strip()
    return s != '' and not s.startswith('#')


def blocks(files):
    """The top-level statements of the scripts: (first line, lines)."""
    out = []
    for path in files:
        with open(path, encoding='utf-8-sig') as f:
            for raw in f:
                line = raw.rstrip('\r\n')
                if not counted(line):
                    continue
                if line[0] != ' ':
                    out.append([line])
                elif out:
                    out[-1].append(line)
    return out


def size(lines):
    return sum(len(l) + 1 for l in lines)


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    p.add_argument('game')
    p.add_argument('--taleon', default=os.path.join(os.path.dirname(__file__), '..', '..', 'build', 'taleon'))
    p.add_argument('--scene', action='append', default=[])
    args = p.parse_args()
    story = story_of(args.taleon, args.game)
    texts = {s['name']: text_of(s) for s in story.get('scenes', [])}
    top = blocks(script_files(args.game))
    characters = {}  # short name -> its line
    defaults = {}    # statement -> its line
    scenes = []
    for b in top:
        words = b[0].split()
        if words[0] == 'character' and len(words) > 1:
            characters[words[1]] = b
        elif words[0] == 'defaults' and len(words) > 1:
            defaults[words[1]] = b
        elif words[0] == 'scene' and len(words) > 1:
            scenes.append((' '.join(words[1:]).strip('"'), b))
    rows = []
    for name, b in scenes:
        if args.scene and name not in args.scene:
            continue
        used = set()
        needs = []
        for line in b[1:]:
            s = line.strip()
            m = re.match(r'^([^\s":]+)(?: ([^\s:]+))?:(?:\s|$)', s)
            if m and m.group(1) in characters:
                used.add(m.group(1))
                if m.group(2):
                    used.add('pose')
                continue
            if s.startswith('"') and 'narrator' in characters and re.match(r'^"(?:[^"\\]|\\.)*"$', s):
                needs.append('narrator')
            words = s.split()
            used.add(words[0])
            if words[0] == 'stop' and len(words) > 1:
                used.add(words[1])
            for w in words[1:3]:
                if w in characters:
                    needs.append(w)
            if words[0] == 'animate' and len(words) > 2 and words[1] == 'character':
                needs.append(words[2])
        for u in used:
            if u in characters:
                needs.append(u)
        extra = [characters[c] for c in sorted(set(needs))] + [defaults[d] for d in sorted(used) if d in defaults]
        chars = size(b) + sum(size(e) for e in extra)
        rows.append((name, chars, texts.get(name, 0)))
    whole = sum(size(b) for b in top)
    text = sum(texts.values())
    width = max([len(r[0]) for r in rows] + [5])
    print(f'{"scene":<{width}}  script   text  ratio')
    for name, chars, t in rows:
        ratio = f'{chars / t:5.2f}' if t else '    -'
        print(f'{name:<{width}}  {chars:6d} {t:6d}  {ratio}')
    if not args.scene:
        print(f'{"story":<{width}}  {whole:6d} {text:6d}  {whole / text:5.2f}' if text else 'story: no text')


if __name__ == '__main__':
    main()
