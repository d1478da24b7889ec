// A busy or hung Lumetra (the stand-in's `slow_ms` and `hang` switches), on a Stream Deck XL with
// 100 other windows on the display. Three measurements, each on a fresh plugin and stand-in:
// - page: 32 keys (scene, hotkey and output keys) appear at once with Lumetra taking each script
//   250 ms after its announcement: willAppear to each key's first setTitle, and, for scene and
//   output keys, to its first setState; the object-list scripts Lumetra was handed for the page.
// - press: the same page, then a scene key pressed 20 ms after the last willAppear: keyDown to the
//   press's script taken by Lumetra (its file removed, the stand-in's own 250 ms included).
// - hung: the page settled, then Lumetra hung and five presses 100 ms apart: keyDown to each
//   key's showAlert; a key that appears after them: willAppear to its title; after `hang` is
//   cleared, how many of the given-up presses still reached Lumetra.
// Needs $DISPLAY. `--bin` may point at any build of the plugin, an older one included.
//
// node bench/driver/busy-lumetra.js --bin build/bin [--reps 3] [--slow-ms 250] [--only page,press,hung] [--out FILE]

import { existsSync, watch, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { DEVICES } from '../../tools/streamdeck-sim/lib/Profile.js';
import { Rig, percentile, sleep, startClutter } from './Rig.js';

const { values: options } = parseArgs({
    options: {
        bin: { type: 'string' },
        reps: { type: 'string', default: '3' },
        'slow-ms': { type: 'string', default: '250' },
        only: { type: 'string' },
        out: { type: 'string' },
    },
});
const bin = resolve(options.bin);
const slowMs = Number(options['slow-ms']);
const reps = Number(options.reps);
const wanted = new Set((options.only ?? 'page,press,hung').split(','));

const XL = { ...DEVICES.standard, name: 'Stream Deck XL', columns: 8, rows: 4, type: 2 };
const scenes = Array.from({ length: 12 }, (_, i) => `Scene ${i + 1}`);
const hotkeys = Array.from({ length: 8 }, (_, i) => `Hotkey ${i + 1}`);
const outputs = Array.from({ length: 12 }, (_, i) => `Output ${String.fromCharCode(65 + i)}`);
const collection = {
    scenes,
    current_scene: scenes[0],
    hotkeys: hotkeys.map((name) => ({ name })),
    outputs: outputs.map((name, i) => ({ name, enabled: i % 2 === 0 })),
};
// The page, interleaved as a real one would be: scene, output, hotkey, ...
const page = [];
for (let i = 0; i < 12; i += 1) {
    page.push({ id: `scene${i}`, kind: 'scene', name: scenes[i] });
    page.push({ id: `output${i}`, kind: 'output', name: outputs[i] });
    if (i < 8) page.push({ id: `hotkey${i}`, kind: 'hotkey', name: hotkeys[i] });
}

function summary(samples) {
    return {
        samples: samples.length,
        p50: percentile(samples, 50),
        p99: percentile(samples, 99),
        max: samples.length ? Math.max(...samples) : NaN,
    };
}

// A plugin registered on an empty page, the stand-in already busy.
async function startRig() {
    const rig = new Rig({ lumetraExe: join(bin, 'lumetra-sim'), collection, device: XL });
    await rig.begin();
    rig.firstTitle = new Map();
    rig.firstState = new Map();
    // Each key's willAppear as the deck sent it (sending 32 takes the deck itself a few ms).
    rig.appearedAt = new Map();
    rig.firstAnswer = null;
    rig.onMessage = (entry) => {
        if (entry.to === 'plugin' && entry.text.includes('"willAppear"')) {
            const key = rig.app.keysByContext.get(JSON.parse(entry.text).context);
            if (key && !rig.appearedAt.has(key.id)) rig.appearedAt.set(key.id, entry.at);
        }
        if (entry.from === 'plugin' && rig.firstAnswer === null && rig.appearedAt.size > 0) rig.firstAnswer = entry.at;
    };
    rig.app.on('change', (key, event) => {
        if (!key) return;
        if (event === 'setTitle' && !rig.firstTitle.has(key.id)) rig.firstTitle.set(key.id, rig.now());
        if (event === 'setState' && !rig.firstState.has(key.id)) rig.firstState.set(key.id, rig.now());
    });
    // Each script file's removal (Lumetra took it), by name.
    rig.removedAt = new Map();
    rig.watcher = watch(rig.tempFolder, (event, name) => {
        if (event !== 'rename' || !/^lmsd\d+\.lua$/.test(name ?? '') || rig.removedAt.has(name)) return;
        if (!existsSync(join(rig.tempFolder, name))) rig.removedAt.set(name, rig.now());
    });
    rig.launch(join(bin, 'lumetra-plugin'));
    await rig.app.waitForRegistration(30000);
    await sleep(500);
    await rig.lumetraCommand({ cmd: 'set_behaviour', slow_ms: slowMs });
    return rig;
}

async function lumetraLog(rig) {
    return (await rig.lumetraCommand({ cmd: 'get_log' })).log;
}

const listScripts = (log) => log.filter((entry) => entry.text.includes('lumetra.scenes()'));

// Shows the page at once; returns the willAppear time.
function showPage(rig) {
    const appearedAt = rig.now();
    for (const key of page) rig.addKey(key);
    return appearedAt;
}

const hasState = (key) => key.kind !== 'hotkey';

async function pageSettled(rig) {
    const keys = page.map((key) => rig.app.key(key.id));
    await rig.waitFor(
        () => keys.every((key) => rig.firstTitle.has(key.id) && (!hasState(key) || rig.firstState.has(key.id))),
        60000, 'every key titled and, where it has one, its state set');
    // Then until Lumetra has nothing of the page left to take: no new list script for 1.5 s
    // beyond its own delay.
    let count = -1;
    for (;;) {
        const now = listScripts(await lumetraLog(rig)).length;
        if (now === count) return now;
        count = now;
        await sleep(1500 + slowMs);
    }
}

async function end(rig) {
    rig.watcher.close();
    const exit = await rig.end();
    if (rig.app.problems.length > 0) throw new Error(`protocol faults: ${rig.app.problems.join('; ')}`);
    return exit;
}

async function measurePage() {
    const rig = await startRig();
    const before = listScripts(await lumetraLog(rig)).length;
    const appearedAt = showPage(rig);
    const exchanges = (await pageSettled(rig)) - before;
    const since = (key, at) => at.get(key.id) - rig.appearedAt.get(key.id);
    const titleMs = page.map((key) => since(key, rig.firstTitle));
    const stateMs = page.filter(hasState).map((key) => since(key, rig.firstState));
    // How long the deck itself took to send the 32 willAppear, and the plugin's first answer.
    const lastWillAppearMs = Math.max(...rig.appearedAt.values()) - appearedAt;
    const firstAnswerMs = rig.firstAnswer - appearedAt;
    // The plugin's part once the deck had sent the whole page (the deck reads nothing meanwhile).
    const lastTitleAfterPageMs = Math.max(...rig.firstTitle.values()) - Math.max(...rig.appearedAt.values());
    const exit = await end(rig);
    return { titleMs, stateMs, exchanges, lastWillAppearMs, firstAnswerMs, lastTitleAfterPageMs, exit };
}

async function measurePress() {
    const rig = await startRig();
    showPage(rig);
    await sleep(20);
    const key = rig.app.key('scene5');
    const downAt = rig.now();
    rig.app.keyDown(key);
    rig.app.keyUp(key);
    const pressed = `lumetra.switch_scene("${scenes[5]}")`;
    let script;
    for (let waited = 0; !script && waited < 30000; waited += 100) {
        script = (await lumetraLog(rig)).find((entry) => entry.text.includes(pressed));
        if (!script) await sleep(100);
    }
    if (!script) throw new Error('the press never reached Lumetra');
    const name = script.file.split('/').pop();
    for (let waited = 0; !rig.removedAt.has(name) && waited < 5000; waited += 50) await sleep(50);
    const handOverMs = rig.removedAt.get(name) - downAt;
    // Its place among the scripts Lumetra was handed since the page appeared.
    const log = await lumetraLog(rig);
    const listsBefore = listScripts(log.filter((entry) => entry.seq < script.seq)).length;
    await pageSettled(rig);
    const exit = await end(rig);
    return { handOverMs, listsBefore, exit };
}

async function measureHung() {
    const rig = await startRig();
    showPage(rig);
    await pageSettled(rig);
    await rig.lumetraCommand({ cmd: 'set_behaviour', slow_ms: 0 });
    await sleep(300);
    const hungAtSeq = Math.max(0, ...(await lumetraLog(rig)).map((entry) => entry.seq));
    await rig.lumetraCommand({ cmd: 'set_behaviour', hang: true });
    await sleep(200);
    const pressed = [1, 2, 3, 4, 5].map((i) => rig.app.key(`scene${i}`));
    const downAt = [];
    for (const key of pressed) {
        downAt.push(rig.now());
        rig.app.keyDown(key);
        rig.app.keyUp(key);
        await sleep(100);
    }
    const lateKey = { id: 'late', kind: 'scene', name: scenes[0] };
    rig.addKey(lateKey);
    const alertMs = [];
    for (const [i, key] of pressed.entries()) {
        await rig.waitFor(() => key.alerts.some((at) => at >= downAt[i]), 60000, `${key.id}'s alert`).catch(() => {});
        const at = key.alerts.find((when) => when >= downAt[i]);
        alertMs.push(at === undefined ? NaN : at - downAt[i]);
    }
    await rig.waitFor(() => rig.firstTitle.has('late'), 60000, 'the late key titled').catch(() => {});
    const lateTitleMs = (rig.firstTitle.get('late') ?? NaN) - rig.appearedAt.get('late');
    await rig.lumetraCommand({ cmd: 'set_behaviour', hang: false });
    await sleep(2000);
    const switches = (await lumetraLog(rig)).filter((entry) => entry.seq > hungAtSeq && entry.text.includes('switch_scene'));
    const exit = await end(rig);
    return { alertMs, lateTitleMs, lateSwitches: switches.length, exit };
}

const clutter = await startClutter(join(bin, 'desktop-clutter'), 100);
const result = { bin, slowMs, load: null, page: [], press: [], hung: [] };
try {
    for (let rep = 1; rep <= reps; rep += 1) {
        if (wanted.has('page')) result.page.push(await measurePage());
        if (wanted.has('press')) result.press.push(await measurePress());
        if (wanted.has('hung')) result.hung.push(await measureHung());
        console.error(`repetition ${rep} of ${reps} done`);
    }
} finally {
    clutter.stdin.end();
}
result.load = (await import('node:os')).loadavg();
result.summary = {
    titleMs: summary(result.page.flatMap((run) => run.titleMs)),
    stateMs: summary(result.page.flatMap((run) => run.stateMs)),
    exchanges: result.page.map((run) => run.exchanges),
    handOverMs: summary(result.press.map((run) => run.handOverMs)),
    alertMs: summary(result.hung.flatMap((run) => run.alertMs)),
    lateTitleMs: summary(result.hung.map((run) => run.lateTitleMs)),
    lateSwitches: result.hung.map((run) => run.lateSwitches),
    pageSentMs: summary(result.page.map((run) => run.lastWillAppearMs)),
    lastTitleAfterPageMs: summary(result.page.map((run) => run.lastTitleAfterPageMs)),
};
console.log(JSON.stringify(result.summary));
if (options.out) writeFileSync(options.out, JSON.stringify(result, null, 2));
const exits = [...result.page, ...result.press, ...result.hung].filter((run) => run.exit?.code !== 0);
if (exits.length > 0) {
    console.error(`the plugin did not end with 0 after its connection closed: ${JSON.stringify(exits.map((run) => run.exit))}`);
    process.exit(1);
}
