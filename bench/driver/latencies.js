// Our plugin's latencies against the Lumetra stand-in, on a display with 100 other windows:
// key down to the script taken by Lumetra (its file removed), inspector open to the "options"
// message at the inspector, and, on a Stream Deck +, a dial turned one tick to its strip showing
// the next scene's name. (Lumetra's changes to the keys are measured by side-by-side.js, for both
// plugins.) Needs $DISPLAY.
//
// node bench/driver/latencies.js --bin build-perf/bin [--presses 60] [--inspectors 30] [--turns 60] [--out FILE]

import { existsSync, watch, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { InspectorClient } from '../../tools/streamdeck-sim/lib/InspectorClient.js';
import { DEVICES } from '../../tools/streamdeck-sim/lib/Profile.js';
import { Rig, percentile, sleep, startClutter } from './Rig.js';

const { values: options } = parseArgs({
    options: {
        bin: { type: 'string' },
        presses: { type: 'string', default: '60' },
        inspectors: { type: 'string', default: '30' },
        turns: { type: 'string', default: '60' },
        out: { type: 'string' },
    },
});
const bin = resolve(options.bin);

function summary(samples) {
    return { samples: samples.length, p50: percentile(samples, 50), p99: percentile(samples, 99), max: Math.max(...samples) };
}

// Resolves with the time at which the next script file disappears from the folder.
function scriptTaken(rig) {
    return new Promise((resolveTaken) => {
        const watcher = watch(rig.tempFolder, (event, name) => {
            if (event !== 'rename' || !/^lmsd\d+\.lua$/.test(name ?? '')) return;
            if (existsSync(join(rig.tempFolder, name))) return;
            watcher.close();
            resolveTaken(rig.now());
        });
    });
}

async function keyDownToScriptTaken(rig, count) {
    const samples = [];
    const keys = [rig.app.key('intro'), rig.app.key('stage')];
    for (let i = 0; i < count; i += 1) {
        const key = keys[i % 2];
        const taken = scriptTaken(rig);
        const sentAt = rig.now();
        rig.app.keyDown(key);
        samples.push((await taken) - sentAt);
        rig.app.keyUp(key);
        await rig.waitFor(() => key.state === 1, 5000, `${key.id} lit`);
        await sleep(100);
    }
    return samples;
}

async function inspectorToOptions(rig, count) {
    const samples = [];
    const key = rig.app.key('intro');
    for (let i = 0; i < count; i += 1) {
        let appearedAt = null;
        rig.onMessage = (entry) => {
            if (entry.to === 'plugin' && entry.text.includes('"propertyInspectorDidAppear"')) appearedAt = entry.at;
        };
        const client = await new InspectorClient(rig.app.openInspector(key), () => rig.now()).connect();
        const options = await new Promise((resolveOptions, reject) => {
            const timer = setTimeout(() => reject(new Error('no "options" within 5 s')), 5000);
            const check = () => {
                const found = client.received.find((entry) => entry.message.payload?.options);
                if (!found) return;
                clearTimeout(timer);
                stop();
                resolveOptions(found);
            };
            const stop = client.watch(check);
            check();
        });
        samples.push(options.at - appearedAt);
        rig.onMessage = null;
        rig.app.closeInspector(key);
        client.close();
        await sleep(150);
    }
    return samples;
}

// A plugin of its own on a Stream Deck +, one scene dial: each turn of one tick to the right, sent
// with the dial's strip showing the previous scene, until the strip's title is the next one. The
// turns are apart by more than the plugin's own follow-up (it asks Lumetra for its list again after
// a turn once its list is 2 s old), so each turn is measured alone.
async function dialTurnToStrip(count) {
    const scenes = ['Intro', 'Main Stage', 'Interview', 'Break', 'Outro'];
    const rig = new Rig({
        lumetraExe: join(bin, 'lumetra-sim'),
        collection: { scenes, current_scene: 'Intro', hotkeys: [], outputs: [{ name: 'Stream', enabled: true }] },
        device: DEVICES.plus,
        conformance: 'lumetra',
    });
    await rig.begin();
    const samples = [];
    let exit;
    try {
        const dial = rig.app.addDial({ id: 'dial', kind: 'scene', name: 'Intro' });
        rig.launch(join(bin, 'lumetra-plugin'));
        await rig.app.waitForRegistration(30000);
        await rig.waitFor(() => dial.strip().title === 'Intro', 10000, 'the strip naming Intro');
        for (let i = 0; i < count; i += 1) {
            const next = scenes[(i + 1) % scenes.length];
            const sentAt = rig.now();
            rig.app.dialRotate(dial, 1);
            samples.push((await rig.waitFor(() => dial.strip().title === next, 5000, `the strip naming ${next}`)) - sentAt);
            await sleep(150);
        }
    } finally {
        exit = await rig.end();
    }
    if (rig.app.problems.length > 0) throw new Error(`protocol faults: ${rig.app.problems.join('; ')}`);
    return { samples, exit };
}

const clutter = await startClutter(join(bin, 'desktop-clutter'), 100);
const rig = new Rig({
    lumetraExe: join(bin, 'lumetra-sim'),
    collection: { scenes: ['Intro', 'Main Stage', 'Outro'], hotkeys: [{ name: 'Talk' }], outputs: [{ name: 'Stream' }] },
    conformance: 'lumetra',
});
let result;
try {
    await rig.begin();
    rig.addKey({ id: 'intro', kind: 'scene', name: 'Intro' });
    rig.addKey({ id: 'stage', kind: 'scene', name: 'Main Stage' });
    rig.launch(join(bin, 'lumetra-plugin'));
    await rig.app.waitForRegistration(30000);
    await rig.waitFor(() => rig.app.key('intro').state === 1, 10000, 'the first sweep');
    result = {
        keyDownToScriptTakenMs: summary(await keyDownToScriptTaken(rig, Number(options.presses))),
        inspectorOpenToOptionsMs: summary(await inspectorToOptions(rig, Number(options.inspectors))),
    };
    result.exit = await rig.end();
    const dial = await dialTurnToStrip(Number(options.turns));
    result.dialTurnToStripMs = summary(dial.samples);
    result.dialExit = dial.exit;
} finally {
    clutter.stdin.end();
}
console.log(JSON.stringify(result));
if (options.out) writeFileSync(options.out, JSON.stringify(result, null, 2));
if (result.exit?.code !== 0 || result.dialExit?.code !== 0) process.exit(1);
