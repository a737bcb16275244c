// The TextMate grammar of story scripts (editors/vscode/syntaxes) through
// the tokenizer VS Code uses: a few lines of each statement kind get the
// right scopes, and every line of every example script is recognised (its
// first word gets a scope of its own). Run by run_grammar_test.sh, which
// installs the tokenizer from npm.
//   node grammar_test.mjs MODULES_DIR SOURCE_DIR [EXTRA.tale ...]
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const [, , modulesDir, sourceDir, ...extra] = process.argv;
const require = createRequire(path.join(path.resolve(modulesDir), 'node_modules', 'x.js'));
const vsctm = require('vscode-textmate');
const onig = require('vscode-oniguruma');

const grammarFile = path.join(sourceDir, 'editors/vscode/syntaxes/tale.tmLanguage.json');
const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
await onig.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
const registry = new vsctm.Registry({
  onigLib: Promise.resolve({
    createOnigScanner: (patterns) => new onig.OnigScanner(patterns),
    createOnigString: (s) => new onig.OnigString(s),
  }),
  loadGrammar: async (scope) =>
    scope === 'source.tale' ? vsctm.parseRawGrammar(fs.readFileSync(grammarFile, 'utf8'), grammarFile) : null,
});
const grammar = await registry.loadGrammar('source.tale');

// The scopes of the token at the first place `piece` is in `line`.
function scopesAt(line, piece) {
  const at = line.indexOf(piece);
  if (at < 0) throw new Error(`"${piece}" is not in "${line}"`);
  const { tokens } = grammar.tokenizeLine(line, vsctm.INITIAL);
  const token = tokens.find((t) => t.startIndex <= at && at < t.endIndex);
  return token ? token.scopes : [];
}

let failures = 0;
function fail(message) {
  failures++;
  console.error(`FAIL ${message}`);
}

// Each row: a line, a piece of it, the scope the piece must have.
const cases = [
  ['# a comment line', 'a comment', 'comment.line.number-sign.tale'],
  ['  eli: Room #4 is empty', '#4', 'string.unquoted.dialogue.tale'],
  ['  music audio/sea.ogg fade 2 # the sea', 'the sea', 'comment.line.number-sign.tale'],
  ['design 1024 x 768', 'design', 'keyword.other.setting.tale'],
  ['defaults enter from left move 0.8 fade 0.5', 'defaults', 'keyword.other.defaults.tale'],
  ['defaults enter from left move 0.8 fade 0.5', 'enter', 'keyword.other.statement.tale'],
  ['defaults enter from left move 0.8 fade 0.5', 'move', 'keyword.other.option.tale'],
  ['design 1024 x 768', '1024', 'constant.numeric.tale'],
  ['auto-dialogue-speed 2.5', 'auto-dialogue-speed', 'keyword.other.setting.tale'],
  ['character eli "Eli" color #e8c070 portrait images/eli.png template Eli', 'character', 'storage.type.character.tale'],
  ['character eli "Eli" color #e8c070 portrait images/eli.png template Eli', 'eli', 'entity.name.type.character.tale'],
  ['character eli "Eli" color #e8c070 portrait images/eli.png template Eli', '"Eli"', 'string.quoted.double.tale'],
  ['style title font fonts/a.ttf size 40 color white outline 2 #000 shadow 2 2 #0008', 'style', 'storage.type.style.tale'],
  ['style title font fonts/a.ttf size 40 color white outline 2 #000 shadow 2 2 #0008', 'title', 'entity.name.type.style.tale'],
  ['style title font fonts/a.ttf size 40 color white outline 2 #000 shadow 2 2 #0008', 'outline', 'keyword.other.option.tale'],
  ['character eli "Eli" namestyle eli_name textstyle eli_line', 'textstyle', 'keyword.other.option.tale'],
  ['character eli "Eli" color #e8c070 portrait images/eli.png template Eli', '#e8c070', 'constant.other.color.tale'],
  ['character eli "Eli" color #e8c070 portrait images/eli.png template Eli', 'images/eli.png', 'string.unquoted.path.tale'],
  ['scene Shore', 'scene', 'storage.type.scene.tale'],
  ['scene Shore', 'Shore', 'entity.name.section.scene.tale'],
  ['  eli: The light has been out.', 'eli', 'entity.name.tag.speaker.tale'],
  ['  eli: The light has been out.', 'The light', 'string.unquoted.dialogue.tale'],
  ['  eli smile: Then we go.{#5}', 'smile', 'variable.parameter.pose.tale'],
  ['  eli smile: Then we go.{#5}', '{#5}', 'constant.other.string-id.tale'],
  ['  eli: It is <b>three</b> nights, _player_.', '<b>', 'entity.name.tag.markup.tale'],
  ['  eli: Wait<w> for it,<w=1.5> <cps=8>slowly</cps>.<nw>', '<w=1.5>', 'entity.name.tag.markup.tale'],
  ['  eli: Wait<w> for it,<w=1.5> <cps=8>slowly</cps>.<nw>', '<cps=8>', 'entity.name.tag.markup.tale'],
  ['  eli: It is <b>three</b> nights, _player_.', '_player_', 'variable.other.reference.tale'],
  ['  "A line of narration."', 'A line', 'string.quoted.double.tale'],
  ['  "Stranger": Hello.', '"Stranger"', 'entity.name.tag.speaker.tale'],
  ['  "Stranger": Hello.', 'Hello', 'string.unquoted.dialogue.tale'],
  ['    voice audio/voice/eli_12.ogg', 'voice', 'keyword.other.field.tale'],
  ['  label Chest', 'label', 'keyword.control.label.tale'],
  ['  label Chest', 'Chest', 'entity.name.label.tale'],
  ['  -> Chest', '->', 'keyword.control.jump.tale'],
  ['  -> scene Room', 'scene', 'keyword.other.scene.tale'],
  ['  -> scene Room', 'Room', 'entity.name.label.tale'],
  ['  set gold += 2', 'set', 'keyword.other.set.tale'],
  ['  set gold += 2', 'gold', 'variable.other.tale'],
  ['  set gold += 2', '+=', 'keyword.operator.assignment.tale'],
  ['  set die = random 1 6', 'random', 'support.function.random.tale'],
  ['  switch lamp on', 'switch', 'keyword.other.switch.tale'],
  ['  switch lamp on', 'on', 'constant.language.switch.tale'],
  ['  set gold := min(gold * 2, 10)', ':=', 'keyword.operator.assignment.tale'],
  ['  set gold := min(gold * 2, 10)', 'min', 'support.function.expression.tale'],
  ['  set gold := min(gold * 2, 10)', '*', 'keyword.operator.arithmetic.tale'],
  ['  if gold + 1 > 10 && lamp -> Rich', '+', 'keyword.operator.arithmetic.tale'],
  ['  if gold + 1 > 10 && lamp -> Rich', '&&', 'keyword.operator.logical.tale'],
  ['  call Market', 'call', 'keyword.control.call.tale'],
  ['  call Market', 'Market', 'entity.name.label.tale'],
  ['  call scene Inn', 'scene', 'keyword.other.scene.tale'],
  ['  call Inn.Room # back after', '# back after', 'comment.line.number-sign.tale'],
  ['  return', 'return', 'keyword.control.return.tale'],
  ['  if gold > 10 and lamp -> Rich', 'if', 'keyword.control.conditional.tale'],
  ['  if gold > 10 and lamp -> Rich', '>', 'keyword.operator.comparison.tale'],
  ['  if gold > 10 and lamp -> Rich', 'and', 'keyword.operator.logical.tale'],
  ['  if gold > 10 and lamp -> Rich', 'Rich', 'entity.name.label.tale'],
  ['  elif not lamp:', 'not', 'keyword.operator.logical.tale'],
  ['  else:', 'else', 'keyword.control.conditional.tale'],
  ['  choice timeout 10 default 2', 'choice', 'keyword.control.choice.tale'],
  ['  choice timeout 10 default 2', 'timeout', 'keyword.other.option.tale'],
  ['    "The light." -> Lighthouse', '"The light."', 'string.quoted.double.tale'],
  ['    "The light." -> Lighthouse', '->', 'keyword.control.jump.tale'],
  ['    "The keeper.":', ':', 'punctuation.section.block.tale'],
  ['  wait 1.5', 'wait', 'keyword.other.statement.tale'],
  ['  nvl on', 'nvl', 'keyword.other.statement.tale'],
  ['  nvl clear', 'clear', 'keyword.other.option.tale'],
  ['  wait 1.5', '1.5', 'constant.numeric.tale'],
  ['  background images/x.png fade 1.5 in-out-quad fit height wait', 'background', 'keyword.other.statement.tale'],
  ['  background images/x.png fade 1.5 in-out-quad fit height wait', 'fade', 'keyword.other.option.tale'],
  ['  enter eli calm at left from left front move 0.8 out-cubic', 'enter', 'keyword.other.statement.tale'],
  ['  background images/x.png wipe left 1 wait', 'wipe', 'keyword.other.transition.tale'],
  ['  background images/x.png dissolve images/mask.png soft 0.2 1.5', 'images/mask.png', 'string.unquoted.path.tale'],
  ['  background images/x.png dissolve images/mask.png soft 0.2 1.5', 'soft', 'keyword.other.transition.tale'],
  ['  enter eli calm from left with fade black 0.5', 'with', 'keyword.other.transition.tale'],
  ['  enter eli calm from left with fade black 0.5', 'fade', 'keyword.other.option.tale'],
  ['  exit eli iris in 1 wait', 'iris', 'keyword.other.transition.tale'],
  ['  music audio/x.ogg fade 2 once', 'audio/x.ogg', 'string.unquoted.path.tale'],
  ['  transform eli scale 1.2 rotate 5 0.3 then shake repeat 2', 'transform', 'keyword.other.statement.tale'],
  ['  transform eli scale 1.2 rotate 5 0.3 then shake repeat 2', 'rotate', 'keyword.other.option.tale'],
  ['  transform eli scale 1.2 rotate 5 0.3 then shake repeat 2', 'then', 'keyword.other.option.tale'],
  ['  move eli to right 0.5 ease out-quad', 'ease', 'keyword.other.option.tale'],
  ['  text GUI/Counter/Value "_found_ / 3"', '"_found_', 'string.quoted.double.tale'],
  ['  log "message" var x', 'log', 'keyword.other.statement.tale'],
  ['  do TA_Wait opt=seconds waitTime=0.4 id=17', 'do', 'keyword.other.do.tale'],
  ['  do TA_Wait opt=seconds waitTime=0.4 id=17', 'TA_Wait', 'entity.name.type.action.tale'],
  ['  do TA_Wait opt=seconds waitTime=0.4 id=17', 'waitTime', 'variable.parameter.field.tale'],
  ['    buttons text="Walk away"', 'buttons', 'variable.parameter.list.tale'],
  ['overlay 1 "Keeper\'s room"', 'overlay', 'storage.type.overlay.tale'],
  ['  hotspot 130 441 230 154 hover images/props/hover_chart.png -> Chart', 'hotspot', 'keyword.other.statement.tale'],
  ['  hotspot 130 441 230 154 hover images/props/hover_chart.png -> Chart', 'Chart', 'entity.name.label.tale'],
];
for (const [line, piece, scope] of cases) {
  const scopes = scopesAt(line, piece);
  if (!scopes.includes(scope)) fail(`"${piece}" in "${line}": ${scopes.join(' ')} (expected ${scope})`);
}

// Every line of every example script: its first word is recognised.
function scripts(dir) {
  const out = [];
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...scripts(full));
    else if (entry.name.endsWith('.tale')) out.push(full);
  }
  return out;
}
const files = [...scripts(path.join(sourceDir, 'examples')), ...scripts(path.join(sourceDir, 'tests/fixtures')), ...extra];
let lines = 0;
for (const file of files) {
  const text = fs.readFileSync(file, 'utf8').split(/\r?\n/);
  let state = vsctm.INITIAL;
  text.forEach((line, i) => {
    const r = grammar.tokenizeLine(line, state);
    state = r.ruleStack;
    const first = line.search(/\S/);
    if (first < 0) return;
    lines++;
    const token = r.tokens.find((t) => t.startIndex <= first && first < t.endIndex);
    if (!token || token.scopes.length < 2) fail(`${file}:${i + 1}: not recognised: ${line}`);
  });
}
if (files.length === 0) fail('no example script found');

// The extension's problem matcher on what `taleon check` printed for a
// script with an undeclared speaker at its last line (run_grammar_test.sh).
if (process.env.CHECK_OUTPUT) {
  const manifest = JSON.parse(fs.readFileSync(path.join(sourceDir, 'editors/vscode/package.json'), 'utf8'));
  const matcher = manifest.contributes.problemMatchers.find((m) => m.name === 'taleon');
  const re = new RegExp(matcher.pattern.regexp);
  const found = fs
    .readFileSync(process.env.CHECK_OUTPUT, 'utf8')
    .split('\n')
    .map((l) => l.match(re))
    .filter(Boolean);
  const p = matcher.pattern;
  const ok = found.some(
    (m) => m[p.severity] === 'error' && m[p.file] === 'story/story.tale' && Number(m[p.column]) === 3 &&
      Number(m[p.line]) > 1 && m[p.message].includes('no character "ely"'));
  if (found.length !== 1 || !ok) fail(`the problem matcher found ${JSON.stringify(found)} in the check's output`);
}
console.log(`${cases.length} cases, ${files.length} scripts (${lines} lines), ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
