#!/usr/bin/env python3
"""What a peer engine's story files say, matched to what our stories can say.

    bench/tools/statement_kinds.py FILE.rpy ... [--list] [--skip KIND ...]

Reads the story statements of Ren'Py script files (labels and what is in
them, the images, transforms, screens, styles and definitions around them)
and puts each statement use in a kind; a table gives each kind how much of
it a Taleon story expresses today and once the story model has call and
return, expressions, moves and transforms on stage, transitions, NVL,
captions kept with their choices (and any number of them), text pauses and
named styles: fully, partly or not. It prints the count of each kind and
the shares of each column. A statement's blocks are read for what they are:
a label's or a menu's statements are counted one by one, an ATL block,
a screen, a style or Python code as the one statement that holds it.
Today's column says "partly" where the statement's main effect is there
and a part of it is not (an image shows, without its animation; a line
is said, without its pause), and "not" where nothing of it is (a screen
with logic of its own, Python code).
`--list` prints each use with its file, line and kind; `--skip KIND` leaves
the uses of a kind out of the shares (the tutorial's `example` statement,
which shows its own code beside the game, is no story's).
"""
import re
import sys
from collections import Counter, OrderedDict

F, P, N = 'full', 'partly', 'not'

# kind -> (today, with the features above), and what it stands for.
KINDS = OrderedDict([
    ('say', (F, F, 'a line of a character or the narrator')),
    ('say with pose', (F, F, 'a line that changes the speaker\'s image first')),
    ('say with text pauses', (P, F, 'a line with {w}, {p}, {nw}, {cps}, {fast} or extend')),
    ('say with other tags', (P, P, 'a line with {a}, {font}, {image}, {k}, {s}, {u}, {rb} ...')),
    ('say in NVL', (P, F, 'a line of an NVL character')),
    ('centered text', (P, P, 'a line shown in the middle of the screen')),
    ('label', (F, F, 'a label')),
    ('jump', (F, F, 'a jump to a label')),
    ('jump expression', (P, P, 'a jump to a label named by an expression')),
    ('call', (P, F, 'a call of a label')),
    ('return', (P, F, 'the end of a called label')),
    ('menu', (F, F, 'a choice of at most five captions without a question')),
    ('menu with caption or many choices', (P, F, 'a choice whose question stays, or of more than five')),
    ('menu choice', (F, F, 'a caption of a choice')),
    ('menu choice with condition', (P, P, 'a caption shown only when a condition holds')),
    ('if', (F, F, 'a branch on variables compared with values')),
    ('if with expression', (P, F, 'a branch on an expression')),
    ('while', (P, F, 'a loop')),
    ('set', (F, F, 'a variable set to a value, or a value added')),
    ('set expression', (P, F, 'a variable set to an expression')),
    ('python', (N, N, 'Python code (a call, a block, an object)')),
    ('define character', (F, F, 'a character')),
    ('define character styled', (P, F, 'a character whose name or lines have a style of their own')),
    ('define character NVL', (P, F, 'an NVL character')),
    ('define transition', (P, F, 'a named transition')),
    ('define value', (P, P, 'a named value or a setting')),
    ('default', (F, F, 'a variable\'s first value')),
    ('image file', (F, F, 'an image by its file')),
    ('image transformed', (P, F, 'an image zoomed, cropped or turned')),
    ('image composed', (P, P, 'an image composed of others, or made by code')),
    ('image animated', (P, F, 'an image with an ATL block')),
    ('transform static', (P, F, 'a named place')),
    ('transform animated', (P, F, 'a named ATL animation')),
    ('transform complex', (P, P, 'a named ATL animation with parallel, choice, events or functions')),
    ('show', (F, F, 'a character or an image on stage, at a place or where it was')),
    ('show moves on stage', (P, F, 'a character already on stage to another place')),
    ('show at transform', (P, F, 'an image with a named animation')),
    ('show with ATL', (P, F, 'an image with an ATL block')),
    ('show with complex ATL', (P, P, 'an image with parallel, choice, events or functions in its ATL')),
    ('show with layering', (P, P, 'an image behind another, on a layer or at a zorder')),
    ('show text or expression', (P, P, 'a text or an expression shown as an image')),
    ('scene', (F, F, 'a background (or a clear stage)')),
    ('hide', (F, F, 'a character or an image leaves')),
    ('with dissolve', (F, F, 'a cross-fade')),
    ('with transition', (P, F, 'fade, wipe, slide, push, iris, pixellate, image dissolve, move, punch')),
    ('with other transition', (P, P, 'a transition of another kind')),
    ('statement with transition', (P, F, 'a show, scene or hide with a transition other than a cross-fade')),
    ('play music', (F, F, 'a music')),
    ('play sound', (F, F, 'a sound')),
    ('play other channel', (P, P, 'audio on a channel of its own, a queue')),
    ('stop audio', (F, F, 'a music or a sound stops')),
    ('voice', (F, F, 'a voice clip for the next line')),
    ('pause', (F, F, 'a wait for a time or a click')),
    ('window', (P, P, 'the dialogue window shown or hidden')),
    ('nvl', (P, F, 'an NVL page cleared, shown or hidden')),
    ('screen show', (N, N, 'a screen of the game\'s own, with logic in it, shown or hidden')),
    ('screen call', (N, N, 'a screen the story waits on')),
    ('screen', (N, N, 'a screen with logic in it')),
    ('style', (P, F, 'a named style')),
    ('example', (P, P, 'the tutorial\'s code example shown')),
    ('pass', (F, F, 'nothing')),
    ('other', (P, P, 'a statement of another kind')),
])

POSITIONS = {'left', 'right', 'center', 'truecenter', 'topleft', 'topright', 'top', 'offscreenleft',
             'offscreenright', 'default'}
DISSOLVES = {'dissolve', 'None', 'none'}
COVERED = re.compile(r'^(fade|Fade|pixellate|Pixellate|wipe\w+|slide\w+|push\w+|iris\w+|ImageDissolve|AlphaDissolve|'
                     r'move\w*|ease\w*|MoveTransition|vpunch|hpunch|blinds|squares|CropMove)\b')
PAUSE_TAGS = re.compile(r'\{(w|p|nw|cps|fast|done)\b')
OTHER_TAGS = re.compile(r'\{(a|font|image|k|s|u|rb|rt|alpha|art|alt|noalt|outlinecolor|plain|vspace|space|#)\b')
SIMPLE_VALUE = re.compile(r'^(-?\d+(\.\d+)?|"[^"]*"|\'[^\']*\'|True|False|None|[A-Za-z_]\w*)$')
SIMPLE_CONDITION = re.compile(r'^(not\s+)?[A-Za-z_][\w.]*(\s*(==|!=|<=|>=|<|>)\s*(-?\d+(\.\d+)?|"[^"]*"|\'[^\']*\'|True|False|None))?$')
COMPLEX_ATL = re.compile(r'^\s*(parallel|choice|on|event|function|contains|block)\b')


def code_of(raw):
    """The line without its comment (a # outside quotes)."""
    quote = None
    for i, c in enumerate(raw):
        if quote:
            if c == '\\':
                continue
            if c == quote:
                quote = None
        elif c in '"\'':
            quote = c
        elif c == '#':
            return raw[:i]
    return raw


def read_lines(path):
    out = []
    with open(path, encoding='utf-8-sig') as f:
        for number, raw in enumerate(f, 1):
            code = code_of(raw.rstrip('\n')).rstrip()
            if code.strip():
                out.append((number, len(code) - len(code.lstrip(' ')), code.strip()))
    return out


def block_end(lines, i):
    """The index after the block under lines[i]."""
    indent = lines[i][1]
    j = i + 1
    while j < len(lines) and lines[j][1] > indent:
        j += 1
    return j


def condition_kind(cond):
    parts = re.split(r'\s+(?:and|or)\s+', cond.strip())
    return 'if' if all(SIMPLE_CONDITION.match(p.strip()) for p in parts) else 'if with expression'


class Counting:
    def __init__(self):
        self.uses = []  # (file, line, kind)
        self.nvl = set()
        self.animated = {}  # transform name -> kind
        self.onstage = {}   # image tag -> place

    def add(self, path, number, kind):
        self.uses.append((path, number, kind))

    # ------------------------------------------------------------ top level
    def prescan(self, lines):
        for i, (_, _, s) in enumerate(lines):
            m = re.match(r'^(?:define|\$)\s+(\w+)\s*=\s*(\w+)\((.*)', s)
            if m and (m.group(2) == 'NVLCharacter' or 'kind=nvl' in m.group(3).replace(' ', '')):
                self.nvl.add(m.group(1))
            m = re.match(r'^transform\s+(\w+)\s*(\(.*\))?\s*:$', s)
            if m:
                self.animated[m.group(1)] = self.atl_kind(lines, i, 'transform', bool(m.group(2)))

    def atl_kind(self, lines, i, prefix, parameters=False):
        body = lines[i + 1:block_end(lines, i)]
        if parameters or any(COMPLEX_ATL.match(s) for _, _, s in body):
            return prefix + ' complex'
        moving = any(re.match(r'^(linear|ease\w*|pause|repeat|time|\w+\s+\d)', s) for _, _, s in body)
        if prefix == 'transform':
            return 'transform animated' if moving else 'transform static'
        return prefix

    def file(self, path):
        lines = read_lines(path)
        self.prescan(lines)
        i = 0
        while i < len(lines):
            i = self.top(path, lines, i)

    def top(self, path, lines, i):
        number, _, s = lines[i]
        end = block_end(lines, i)
        word = s.split()[0].rstrip(':')
        if word == 'label':
            self.add(path, number, 'label')
            self.onstage = {}
            self.statements(path, lines, i + 1, end)
            return end
        if word in ('init', 'python') and s.endswith(':') and 'python' in s:
            self.add(path, number, 'python')
            return end
        if word == 'init' and s.endswith(':'):
            j = i + 1
            while j < end:
                j = self.top(path, lines, j)
            return end
        if word == 'init':
            rest = re.sub(r'^init\s+(-?\d+\s+)?', '', s)
            if rest and rest != s:
                lines[i] = (number, lines[i][1], rest)
                return self.top(path, lines, i)
            self.add(path, number, 'other')
            return end
        if word == 'define':
            self.add(path, number, self.define_kind(s))
            return end
        if word == 'default':
            value = s.split('=', 1)[1].strip() if '=' in s else ''
            self.add(path, number, 'default' if SIMPLE_VALUE.match(value) else 'define value')
            return end
        if word == 'image':
            self.add(path, number, self.image_kind(lines, i, s))
            return end
        if word == 'transform':
            m = re.match(r'^transform\s+(\w+)', s)
            self.add(path, number, self.animated.get(m.group(1) if m else '', 'transform complex'))
            return end
        if word == 'screen':
            self.add(path, number, 'screen')
            return end
        if word == 'style':
            self.add(path, number, 'style')
            return end
        if word in ('translate', 'testcase'):
            return end
        if word == 'example':
            self.add(path, number, 'example')
            j = i + 1
            while j < end:
                j = self.top(path, lines, j)
            return end
        # A statement outside a label (an example's, or one a label falls into).
        return self.statement(path, lines, i, end)

    def define_kind(self, s):
        value = s.split('=', 1)[1].strip() if '=' in s else ''
        if re.match(r'^(Character|DynamicCharacter|NVLCharacter)\(', value):
            if value.startswith('NVL') or 'kind=nvl' in value.replace(' ', ''):
                return 'define character NVL'
            # A name, its colour and an image tag are a character's line; anything else styles it.
            arguments = re.findall(r'(\w+)\s*=', value)
            return 'define character styled' if set(arguments) - {'color', 'image', 'kind', 'dynamic'} else 'define character'
        if re.match(r'^(Dissolve|Fade|ImageDissolve|AlphaDissolve|Pixellate|MoveTransition|CropMove|PushMove|'
                    r'ComposeTransition|MultipleTransition|Pause|SwingTransition|\w+Transition)\(', value):
            return 'define transition'
        return 'define value'

    def image_kind(self, lines, i, s):
        if s.endswith(':') and '=' not in s:
            return 'image animated' if self.atl_kind(lines, i, 'image') == 'image' else 'image composed'
        value = s.split('=', 1)[1].strip() if '=' in s else ''
        if re.match(r'^("[^"]*"|\'[^\']*\')$', value):
            return 'image file'
        if re.match(r'^(Transform|im\.(Scale|FactorScale|Flip|Rotozoom|Crop)|Crop|Flatten)\(', value):
            return 'image transformed'
        return 'image composed'

    # --------------------------------------------------------- in a label
    def statements(self, path, lines, i, end):
        while i < end:
            i = self.statement(path, lines, i, block_end(lines, i))

    def statement(self, path, lines, i, end):
        number, _, s = lines[i]
        add = lambda kind: self.add(path, number, kind)
        word = re.split(r'[\s:(]', s, 1)[0]
        if word == 'label':
            add('label')
            self.statements(path, lines, i + 1, end)
        elif word == 'menu':
            body = lines[i + 1:end]
            indent = body[0][1] if body else 0
            items = [(n, s2) for n, ind, s2 in body if ind == indent]
            captions = [x for x in items if not re.match(r'^("|\')', x[1]) or not x[1].rstrip().endswith(':')]
            choices = [x for x in items if x not in captions]
            add('menu with caption or many choices' if captions or len(choices) > 5 else 'menu')
            for n, ind, s2 in body:
                pass
            j = i + 1
            while j < end:
                n, ind, s2 = lines[j]
                e = block_end(lines, j)
                if ind == indent and (n, s2) in choices:
                    cond = re.search(r'["\']\s+if\s+(.*):$', s2)
                    self.add(path, n, 'menu choice with condition' if cond else 'menu choice')
                    self.statements(path, lines, j + 1, e)
                elif ind == indent:
                    self.statement(path, lines, j, e)
                j = e
        elif word in ('if', 'elif', 'while'):
            cond = s[len(word):].rstrip(':').strip()
            kind = condition_kind(cond)
            add('while' if word == 'while' else kind)
            self.statements(path, lines, i + 1, end)
        elif word == 'else':
            self.statements(path, lines, i + 1, end)
        elif word == 'jump':
            add('jump expression' if ' expression ' in s + ' ' else 'jump')
        elif word == 'call':
            add('screen call' if s.startswith('call screen') else 'call')
        elif word == 'return':
            add('return')
        elif word == 'pass':
            add('pass')
        elif word in ('$', 'python') or s.startswith('$'):
            if word == 'python' or s.startswith('python'):
                add('python')
            else:
                add(self.python_kind(s[1:].strip()))
        elif word == 'show':
            add(self.show_kind(lines, i, s, end))
        elif word == 'scene':
            rest = s[5:].strip()
            self.onstage = {}
            if rest.endswith(':'):
                add('show with complex ATL' if any(COMPLEX_ATL.match(x) for _, _, x in lines[i + 1:end]) else 'show with ATL')
            else:
                add(self.with_clause(rest, 'scene'))
        elif word == 'hide':
            rest = s[4:].strip()
            if rest.startswith('screen'):
                add('screen show')
            elif rest.startswith('example'):
                add('example')
            else:
                self.onstage.pop(rest.split()[0] if rest else '', None)
                add(self.with_clause(rest, 'hide'))
        elif word == 'with':
            t = s[4:].strip()
            add('with dissolve' if t in DISSOLVES or t.startswith('Dissolve') else
                'with transition' if COVERED.match(t) else 'with other transition')
        elif word in ('play', 'queue'):
            channel = s.split()[1] if len(s.split()) > 1 else ''
            if word == 'queue' or channel not in ('music', 'sound') or '[' in s:
                add('play other channel')
            else:
                add('play music' if channel == 'music' else 'play sound')
        elif word == 'stop':
            add('stop audio' if re.match(r'^stop\s+(music|sound)\b', s) else 'play other channel')
        elif word == 'voice':
            add('voice')
        elif word == 'pause':
            add('pause')
        elif word == 'window':
            add('window')
        elif word == 'nvl':
            add('nvl')
        elif word == 'centered':
            add('centered text')
        elif word == 'extend':
            add('say with text pauses')
        elif word in ('example', 'init', 'define', 'default', 'image', 'transform', 'screen', 'style'):
            self.top(path, lines, i)
        else:
            kind = self.say_kind(s)
            add(kind)
        return end

    def python_kind(self, code):
        m = re.match(r'^([A-Za-z_][\w.]*)\s*(=|\+=|-=|\*=|/=)\s*(.*)$', code)
        if m and not m.group(1).startswith(('renpy.', 'config.', 'store.')):
            return 'set' if SIMPLE_VALUE.match(m.group(3).strip()) else 'set expression'
        return 'python'

    def with_clause(self, rest, statement):
        m = re.search(r'\swith\s+(.+)$', ' ' + rest)
        if not m:
            return 'scene' if statement == 'scene' else 'hide'
        t = m.group(1).strip()
        if t in DISSOLVES or t.startswith('Dissolve'):
            return 'scene' if statement == 'scene' else 'hide'
        return 'statement with transition'

    def show_kind(self, lines, i, s, end):
        rest = s[4:].strip()
        if rest.startswith('screen'):
            return 'screen show'
        if rest.startswith('example'):
            return 'example'
        if rest.startswith(('text ', 'expression ', 'layer ')):
            return 'show text or expression'
        if rest.endswith(':'):
            complex_ = any(COMPLEX_ATL.match(x) for _, _, x in lines[i + 1:end])
            return 'show with complex ATL' if complex_ else 'show with ATL'
        if re.search(r'\s(behind|zorder|onlayer)\s', ' ' + rest + ' '):
            return 'show with layering'
        words = rest.split()
        tag = words[0] if words else ''
        at = re.search(r'\sat\s+([\w, ()]+?)(\s+with\s|$)', ' ' + rest)
        place = at.group(1).strip() if at else None
        kind = 'show'
        if place is not None and place not in POSITIONS:
            k = self.animated.get(place.split('(')[0].strip(), 'transform complex')
            kind = 'show' if k == 'transform static' else 'show at transform'
        elif place is not None and tag in self.onstage and self.onstage[tag] != place:
            kind = 'show moves on stage'
        self.onstage[tag] = place if place is not None else self.onstage.get(tag, 'center')
        if kind == 'show' and re.search(r'\swith\s+(.+)$', rest):
            t = re.search(r'\swith\s+(.+)$', rest).group(1).strip()
            if not (t in DISSOLVES or t.startswith('Dissolve')):
                return 'statement with transition'
        return kind

    def say_kind(self, s):
        m = re.match(r'^(?:([A-Za-z_]\w*)((?:\s+[\w-]+)*)\s+)?("(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\')(.*)$', s)
        if not m:
            return 'other'
        who, attrs, text = m.group(1), (m.group(2) or '').strip(), m.group(3)
        if who in self.nvl or (who is None and False):
            return 'say in NVL'
        if PAUSE_TAGS.search(text):
            return 'say with text pauses'
        if OTHER_TAGS.search(text):
            return 'say with other tags'
        return 'say with pose' if attrs else 'say'


def main():
    args, skip = [], set()
    argv = sys.argv[1:]
    while argv:
        a = argv.pop(0)
        if a == '--skip' and argv:
            skip.add(argv.pop(0))
        elif not a.startswith('--'):
            args.append(a)
    unknown = skip - set(KINDS)
    if not args or unknown:
        sys.exit(__doc__ + ('\nunknown kind: ' + ', '.join(sorted(unknown)) if unknown else ''))
    c = Counting()
    for path in args:
        c.prescan(read_lines(path))
    for path in args:
        c.file(path)
    if '--list' in sys.argv:
        for path, number, kind in c.uses:
            print(f'{path}:{number}: {kind}')
    counts = Counter(kind for _, _, kind in c.uses if kind not in skip)
    total = sum(counts.values())
    print(f'{"kind":<36} {"uses":>5}  today   with the features')
    for kind, (today, after, _) in KINDS.items():
        if counts[kind]:
            print(f'{kind:<36} {counts[kind]:5d}  {today:<7} {after}')
    for column, name in ((0, 'today'), (1, 'with the features')):
        share = Counter()
        for kind, n in counts.items():
            share[KINDS[kind][column]] += n
        print(f'{name}: {total} uses: ' + ', '.join(f'{share[x] / total * 100:.1f} % {x}' for x in (F, P, N)))


if __name__ == '__main__':
    main()
