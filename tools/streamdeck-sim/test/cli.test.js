import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { parseScenario } from '../lib/ScenarioParser.js';
import { compileStep } from '../lib/steps.js';
import { CLI, FAKE_PLUGIN } from './helpers.js';

const fixture = (name) => fileURLToPath(new URL(`./fixtures/${name}`, import.meta.url));
const runCli = (args, env = {}) => spawnSync(process.execPath, [CLI, '--plugin', FAKE_PLUGIN, ...args], {
    encoding: 'utf8',
    timeout: 30000,
    env: { ...process.env, ...env },
});

test('scenario lines: JSON strings keep blanks, quotes and backslashes; mistakes name their line', () => {
    const [step] = parseScenario('key k scene "a \\"b\\" \\\\ c" at 1,2');
    assert.deepEqual(step.tokens.map((token) => token.value), ['key', 'k', 'scene', 'a "b" \\ c', 'at', '1,2']);
    const [command] = parseScenario('lumetra {"cmd": "x", "list": ["]", "}"]}');
    assert.deepEqual(command.tokens[1].value, { cmd: 'x', list: [']', '}'] });

    const mistakes = {
        '\n\nkey k scene "unterminated': /line 3: unterminated JSON/,
        'press': /line 1: expected a key name/,
        'expect key k state one': /line 1: expected a state, found one/,
        'expect no key k state 1 during 5': /line 1: "expect no key" is for ok and alert, not state/,
        'expect no key k ok': /line 1: expected "during MS"/,
        'expect no key k alert within 5': /line 1: "expect no" needs "during MS"/,
        'expect key k ok during 5': /line 1: unexpected during/,
        'expect key k okay': /line 1: cannot expect "okay" of a key/,
        'expect no inspector k has x within 5': /line 1: "expect no" needs "during MS"/,
        'jump k': /line 1: unknown step "jump"/,
        'press k now': /line 1: unexpected now/,
        'turn d 0': /line 1: a turn has ticks other than 0/,
        'turn d left': /line 1: expected the ticks, found left/,
        'expect strip d within 5': /line 1: expected item values or a layout/,
        'expect strip d value ["x"]': /line 1: the value of value is a JSON string or number/,
        'expect no strip d value "x" during 5': /line 1: "expect no" is for inspector messages, log messages, feedback and a key's ok or alert/,
        'expect commands d ["setFeedback"]': /line 1: expected "only"/,
        'device huge': /line 1: no device "huge"/,
    };
    for (const [text, error] of Object.entries(mistakes)) {
        assert.throws(() => parseScenario(text).map((step) => compileStep(step, { baseDir: '.' })), error, text);
    }
});

test('a scenario whose expectations hold exits 0 and prints its latencies', () => {
    const run = runCli(['--scenario', fixture('fake-pass.scenario')]);
    assert.equal(run.status, 0, run.stdout + run.stderr);
    assert.match(run.stdout, /== The fake plugin answers/);
    assert.match(run.stdout, /✓ expect key s1 state 1 +\[\d+ ms\]/);
    assert.match(run.stdout, /Measured latencies/);
    assert.match(run.stdout, /PASSED/);
});

test('--language tells the plugin the application\'s language; a word that is no language code is refused', () => {
    const run = runCli(['--language', 'ja', '--scenario', fixture('fake-language.scenario')], { FAKE_TITLE_LANGUAGE: '1' });
    assert.equal(run.status, 0, run.stdout + run.stderr);

    const wrong = runCli(['--language', 'Japanese', '--scenario', fixture('fake-language.scenario')]);
    assert.equal(wrong.status, 2);
    assert.match(wrong.stderr, /--language: "Japanese" is not a language code such as ja or zh_CN/);
});

test('dial steps turn, push and tap a Stream Deck + dial, and expectations read its strip and its feedback', () => {
    const run = runCli(['--bundle', fixture('bundle'), '--scenario', fixture('fake-dials.scenario')]);
    assert.equal(run.status, 0, run.stdout + run.stderr);
    assert.match(run.stdout, /✓ expect strip d title "Intro" value "touchTap hold" +\[\d+ ms\]/);
    assert.match(run.stdout, /✓ expect commands d only \["setFeedback"\]/);
    // The terminal deck draws the dial beneath the keys, with what its strip shows.
    assert.match(run.stdout, /╭─d─+╮[^\n]*\n[^\n]*│Intro +│[^\n]*\n[^\n]*│dialUp +│/);

    const wrong = runCli(['--bundle', fixture('bundle'), '--scenario', fixture('fake-dials.scenario')], { FAKE_DIAL_TEXT: '{"context":"CONTEXT","event":"setTitle","payload":{"target":0,"title":"T"}}' });
    assert.equal(wrong.status, 1, wrong.stdout + wrong.stderr);
    // setTitle on a dial writes its title item.
    assert.match(wrong.stdout, /✗ expect strip d title "Intro" value "touchTap hold"\n +line 15: not within 5000 ms; last seen: strip \{"title":"T","value":"touchTap hold"\}/);
});

test('oks and alerts count from the last action: expected, or expected absent for a while; the deck marks the latest', () => {
    // Under the plugin's conformance too: showOk is a command it may send.
    const run = runCli(['--conformance', 'lumetra', '--scenario', fixture('fake-oks.scenario')]);
    assert.equal(run.status, 0, run.stdout + run.stderr);
    assert.match(run.stdout, /✓ expect key s1 ok +\[\d+ ms\]/);
    assert.match(run.stdout, /✓ expect no key s1 alert during 300\n/);
    // The terminal deck: ✓ after the press (its ok came last), ⚠ after the keyDown alone.
    assert.match(run.stdout, /│● on +✓ +│[^]*│○ off +⚠ +│/);

    const early = runCli(['--scenario', fixture('fake-oks.scenario')], { FAKE_OK_ON_KEYDOWN: '1' });
    assert.equal(early.status, 1, early.stdout + early.stderr);
    assert.match(early.stdout, /✗ expect no key s1 ok during 300\n +line 12: broke after \d+ ms: an ok \d+ ms after the last action/);
});

test('a failed expectation exits 1 with its line, what was seen and the recent record', () => {
    const run = runCli(['--scenario', fixture('fake-fail.scenario')]);
    assert.equal(run.status, 1, run.stdout + run.stderr);
    assert.match(run.stdout, /✗ expect key s1 state 0 during 1000\n +line 4: broke after \d+ ms: state 1/);
    assert.match(run.stdout, /the last 40 entries of the record/);
    assert.match(run.stdout, /plugin → deck +\{"context":"[0-9A-F]{32}","event":"setState","payload":\{"state":1\}\}/);
    assert.match(run.stdout, /FAILED/);
});

test('a plugin that writes to standard error, or ends with another code once closed, fails a run whose steps held', () => {
    const cases = [
        [{ FAKE_STDERR: 'WARNING: ThreadSanitizer: data race' }, /✗ the plugin wrote to standard error:\nWARNING: ThreadSanitizer: data race/],
        [{ FAKE_EXIT_CODE: '66' }, /✗ after its connection closed the plugin ended with exit code 66/],
    ];
    for (const [env, failure] of cases) {
        const run = runCli(['--scenario', fixture('fake-minimal.scenario')], env);
        assert.equal(run.status, 1, run.stdout + run.stderr);
        assert.match(run.stdout, /✓ expect key s1 title "Intro"/);
        assert.match(run.stdout, failure);
    }
});

test('--conformance lumetra judges the plugin also by its own wire form; without it another member order passes', () => {
    const order = /✗ the plugin's message is not compact with members in name order: \{"payload":/;
    const plain = runCli(['--scenario', fixture('fake-minimal.scenario')], { FAKE_BAD_ORDER: '1' });
    assert.equal(plain.status, 0, plain.stdout + plain.stderr);
    assert.doesNotMatch(plain.stdout, order);

    const judged = runCli(['--conformance', 'lumetra', '--scenario', fixture('fake-minimal.scenario')], { FAKE_BAD_ORDER: '1' });
    assert.equal(judged.status, 1, judged.stdout + judged.stderr);
    assert.match(judged.stdout, order);

    const unknown = runCli(['--conformance', 'nosuch', '--scenario', fixture('fake-minimal.scenario')]);
    assert.equal(unknown.status, 2, unknown.stdout + unknown.stderr);
    assert.match(unknown.stderr, /no conformance profile "nosuch" \(lumetra, none\)/);
});
