// How fast our keys light once Lumetra is there, on a display with 100 other windows: the time
// from Lumetra's window appearing, and from Lumetra's window gaining its title marker, to the
// first key lit (the plugin's first setState 1 at the deck) and to every key right. Natively, and
// with --wine the Windows build under Wine (run inside tests/windows/run-under-wine.sh; the 100
// other windows are then X windows, which the plugin's Win32 desktop does not list).
// - appears: Lumetra quits, its keys go dark, and after a pause of 0.3 to 1.3 s (so that the
//   samples fall anywhere in the plugin's own rhythm) the stand-in starts again. Measured from the
//   moment the window probe, another client of the desktop, heard of the window's creation: the
//   stand-in makes its window, class and title at once, so the window counts from then on.
// - marker: the probe sets the title of Lumetra's window to "Lumetra" (no marker, as a window
//   shows while it starts), the keys go dark, and after the same pause back to Lumetra's own
//   title. Measured from the moment before the probe asked for the new title.
// Each sample starts with Lumetra's state as the stand-in starts: scene keys for the current scene
// and two other scenes, output keys for an enabled and a disabled output.
//
// node bench/driver/lumetra-appears.js --bin build/bin [--wine build-windows] [--samples 10] [--out FILE]
// --bin: the native build's programs (lumetra-plugin, lumetra-sim, desktop-clutter, window-probe);
// --wine: a windows-cross build folder, whose bundle, lumetra-sim-wine and window-probe-win32.exe
// take the place of the native plugin, stand-in and probe.

import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { Rig, percentile, sleep, startClutter } from './Rig.js';
import { WindowProbe } from './WindowProbe.js';
import { winePlugin } from './wine.js';

const { values: options } = parseArgs({
    options: {
        bin: { type: 'string' },
        samples: { type: 'string', default: '10' },
        windows: { type: 'string', default: '100' },
        wine: { type: 'string' },
        out: { type: 'string' },
    },
});
const bin = resolve(options.bin);
const samples = Number(options.samples);
const DARK_BOUND_MS = 10000;
const LIT_BOUND_MS = 10000;

const collection = {
    scenes: ['Intro', 'Main Stage', 'Outro'],
    current_scene: 'Intro',
    hotkeys: [],
    outputs: [{ name: 'Stream', enabled: true }, { name: 'Recording', enabled: false }],
};
const keys = [
    { id: 'intro', kind: 'scene', name: 'Intro', lit: 1 },
    { id: 'stage', kind: 'scene', name: 'Main Stage', lit: 0 },
    { id: 'outro', kind: 'scene', name: 'Outro', lit: 0 },
    { id: 'stream', kind: 'output', name: 'Stream', lit: 1 },
    { id: 'recording', kind: 'output', name: 'Recording', lit: 0 },
];

const windowsBuild = options.wine && resolve(options.wine);
const setup = windowsBuild
    ? {
        plugin: (folder) => winePlugin(join(windowsBuild, 'bundle/com.korvane.lumetra.sdPlugin'), folder),
        lumetra: join(windowsBuild, 'bin/lumetra-sim-wine'),
        probe: ['/usr/lib/wine/wine64', join(windowsBuild, 'bin/window-probe-win32.exe')],
    }
    : { plugin: () => join(bin, 'lumetra-plugin'), lumetra: join(bin, 'lumetra-sim'), probe: [join(bin, 'window-probe')] };

function summary(values) {
    return { samples: values.length, p50: percentile(values, 50), p99: percentile(values, 99), max: Math.max(...values) };
}

function keysAre(rig, lit) {
    return keys.every((key) => rig.app.key(key.id).state === (lit ? key.lit : 0));
}

// Waits for the keys to show Lumetra's state: resolves with the first setState 1 at the deck since
// the call and the moment every key was right.
async function waitLit(rig) {
    let firstLit = null;
    rig.onMessage = (entry) => {
        if (firstLit === null && entry.from === 'plugin' && /"event":"setState"/.test(entry.text) && JSON.parse(entry.text).payload?.state === 1) {
            firstLit = entry.at;
        }
    };
    const allRight = await rig.waitFor(() => keysAre(rig, true), LIT_BOUND_MS, 'every key showing Lumetra');
    rig.onMessage = null;
    return { firstLit, allRight };
}

async function pause() {
    await sleep(300 + Math.random() * 1000);
}

async function appears(rig, probe) {
    await rig.stopLumetra();
    await rig.waitFor(() => keysAre(rig, false), DARK_BOUND_MS, 'every key dark after Lumetra quit');
    await pause();
    const appearance = probe.nextAppearance(LIT_BOUND_MS);
    const lit = waitLit(rig);
    await rig.startLumetra();
    const { window, at } = await appearance;
    const { firstLit, allRight } = await lit;
    return { window, firstLitMs: firstLit - at, allRightMs: allRight - at };
}

async function gainsMarker(rig, probe, window) {
    const { title } = await rig.lumetraCommand({ cmd: 'get_state' });
    await probe.setTitle(window, 'Lumetra');
    await rig.waitFor(() => keysAre(rig, false), DARK_BOUND_MS, 'every key dark once the title lost its marker');
    await pause();
    const lit = waitLit(rig);
    const at = await probe.setTitle(window, title);
    const { firstLit, allRight } = await lit;
    return { firstLitMs: firstLit - at, allRightMs: allRight - at };
}

const clutter = await startClutter(join(bin, 'desktop-clutter'), Number(options.windows));
const rig = new Rig({ lumetraExe: setup.lumetra, collection, conformance: 'lumetra' });
const result = { platform: windowsBuild ? 'wine' : 'native', appears: [], marker: [] };
let probe = null;
try {
    await rig.begin();
    probe = new WindowProbe(setup.probe, { now: () => rig.now() });
    await probe.start();
    result.clockTripMs = probe.calibrationTripMs;
    for (const key of keys) rig.addKey({ id: key.id, kind: key.kind, name: key.name });
    rig.launch(setup.plugin(rig.tempFolder));
    await rig.app.waitForRegistration(30000);
    await rig.waitFor(() => keysAre(rig, true), 30000, 'every key showing Lumetra at the start');
    for (let i = 0; i < samples; i += 1) {
        const sample = await appears(rig, probe);
        result.appears.push(sample);
        result.marker.push(await gainsMarker(rig, probe, sample.window));
        console.error(`sample ${i + 1} of ${samples}: appears ${sample.firstLitMs.toFixed(1)} ms, marker ${result.marker.at(-1).firstLitMs.toFixed(1)} ms`);
    }
    result.exit = await rig.end();
    result.problems = rig.app.problems;
} finally {
    probe?.stop();
    // A failed run leaves no plugin or stand-in behind.
    if (result.exit === undefined && rig.app) await rig.end({ kill: true }).catch(() => {});
    clutter.stdin.end();
}
result.load = (await import('node:os')).loadavg();
result.summary = {
    appearsFirstLitMs: summary(result.appears.map((s) => s.firstLitMs)),
    appearsAllRightMs: summary(result.appears.map((s) => s.allRightMs)),
    markerFirstLitMs: summary(result.marker.map((s) => s.firstLitMs)),
    markerAllRightMs: summary(result.marker.map((s) => s.allRightMs)),
};
console.log(JSON.stringify(result.summary));
if (options.out) writeFileSync(options.out, JSON.stringify(result, null, 2));
if (result.problems.length > 0) {
    console.error(`our plugin broke its wire contract: ${JSON.stringify(result.problems)}`);
    process.exit(1);
}
if (result.exit?.code !== 0) {
    console.error(`our plugin did not end with 0 after its connection closed: ${JSON.stringify(result.exit)}`);
    process.exit(1);
}
