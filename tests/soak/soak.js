// A long run against the real plugin and stand-in: random presses, Lumetra changes and
// inspectors for SECONDS, then a quiet moment. It fails unless every key's state equals Lumetra's
// at the end, the plugin's RSS stays flat after the warm-up (unless --no-rss-check, for
// sanitizer builds), its threads come back to where they were, and the plugin ends with exit
// code 0 having written nothing to standard error (where a sanitizer reports). Needs $DISPLAY.
//
// node tests/soak/soak.js --bin BUILD/bin [--seconds 300] [--seed 1] [--no-rss-check]

import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { parseArgs } from 'node:util';

import { Session } from '../../tools/streamdeck-sim/lib/Session.js';

const { values: options } = parseArgs({
    options: {
        bin: { type: 'string' },
        seconds: { type: 'string', default: '300' },
        seed: { type: 'string', default: '1' },
        'no-rss-check': { type: 'boolean', default: false },
    },
});
const bin = resolve(options.bin);
const durationMs = Number(options.seconds) * 1000;
const RSS_GROWTH_LIMIT_KB = 1024;

let seed = Number(options.seed) >>> 0;
function next() {
    seed = (seed + 0x6d2b79f5) >>> 0;
    let t = Math.imul(seed ^ (seed >>> 15), seed | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(next() * list.length)];

function status(pid) {
    const text = readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(text)[1]);
    return { rssKb: field('VmRSS'), threads: field('Threads') };
}

const collection = join(import.meta.dirname, '../e2e/collections/basic.json');
const { scenes, outputs, hotkeys } = JSON.parse(readFileSync(collection, 'utf8'));
const session = new Session({ pluginExe: join(bin, 'lumetra-plugin'), lumetraExe: join(bin, 'lumetra-sim'), collection, conformance: 'lumetra' });
const failures = [];
const samples = [];
let actions = 0;
let atRest = null;
try {
    await session.begin();
    scenes.forEach((name, i) => session.app.addKey({ id: `scene${i}`, kind: 'scene', name }));
    session.app.addKey({ id: 'scene-again', kind: 'scene', name: scenes[1] });
    outputs.forEach((output, i) => session.app.addKey({ id: `output${i}`, kind: 'output', name: output.name }));
    hotkeys.forEach((hotkey, i) => session.app.addKey({ id: `hotkey${i}`, kind: 'hotkey', name: hotkey.name }));
    await session.startLumetra();
    await session.startPlugin();
    const pid = session.app.plugin.child.pid;
    const keys = [...session.app.keys.values()];
    // The threads of a plugin at rest: every key titled, the appearances' list exchanges over.
    for (let waited = 0; keys.some((key) => key.title === '' && key.objectName() !== ''); waited += 50) {
        if (waited > 20000) throw new Error('the keys were not titled within 20 s');
        await sleep(50);
    }
    await sleep(1000);
    atRest = status(pid).threads;

    const start = session.now();
    let nextSample = 0;
    while (session.now() - start < durationMs) {
        const elapsed = session.now() - start;
        if (elapsed >= nextSample) {
            samples.push({ atS: Math.round(elapsed / 1000), ...status(pid) });
            nextSample += 10000;
        }
        const roll = next();
        if (roll < 0.45) {
            const key = pick(keys);
            session.app.keyDown(key);
            await sleep(40 + next() * 80);
            session.app.keyUp(key);
        } else if (roll < 0.8) {
            const choice = next();
            if (choice < 0.5) {
                await session.lumetraCommand({ cmd: 'switch_scene', name: pick(scenes) });
            } else if (choice < 0.85) {
                const name = pick(outputs).name;
                await session.lumetraCommand({ cmd: 'set_output', name, enabled: next() < 0.5 });
            } else {
                await session.lumetraCommand({ cmd: 'set_hotkey', name: pick(hotkeys).name, pressed: next() < 0.5 });
            }
        } else if (roll < 0.9) {
            const key = pick(keys);
            if (key.inspector) {
                session.closeInspector(key.id);
            } else {
                await session.openInspector(key.id);
                // Until the page has registered, closing it would leave the plugin unaware of both.
                for (let waited = 0; !key.inspector?.socket; waited += 5) {
                    if (waited > 5000) throw new Error(`the inspector of ${key.id} did not register`);
                    await sleep(5);
                }
            }
        } else {
            await sleep(200);
        }
        actions += 1;
        await sleep(next() * 150);
    }

    // Quiet: inspectors closed, presses taken, a few sweeps.
    for (const key of keys) if (key.inspector) session.closeInspector(key.id);
    await sleep(2000);
    const { state } = await session.lumetraState();
    const enabled = new Set(state.outputs.filter((output) => output.enabled).map((output) => output.name));
    for (const key of keys) {
        const expected = key.kind === 'scene' ? Number(key.objectName() === state.current_scene)
            : key.kind === 'output' ? Number(enabled.has(key.objectName())) : key.state;
        if (key.state !== expected) failures.push(`key ${key.id} shows ${key.state}, Lumetra says ${expected}`);
    }
    samples.push({ atS: Math.round((session.now() - start) / 1000), ...status(pid) });

    const warm = samples.find((sample) => sample.atS >= Math.min(60, durationMs / 4000)) ?? samples[0];
    const last = samples.at(-1);
    if (!options['no-rss-check'] && last.rssKb - warm.rssKb > RSS_GROWTH_LIMIT_KB) {
        failures.push(`RSS grew from ${warm.rssKb} kB at ${warm.atS} s to ${last.rssKb} kB at the end`);
    }
    if (last.threads !== atRest) failures.push(`${atRest} threads at rest at the start, ${last.threads} at the end`);
} catch (error) {
    failures.push(error.stack ?? String(error));
} finally {
    failures.push(...(await session.finish()));
}

console.log(`soak: ${actions} actions over ${options.seconds} s; RSS (kB) by time: ` +
    samples.map((sample) => `${sample.atS}s ${sample.rssKb}`).join(', ') +
    `; threads at rest ${atRest} -> ${samples.at(-1)?.threads}`);
for (const failure of failures) console.log(`FAILED: ${failure}`);
console.log(`soak: ${failures.length === 0 ? 1 : 0} passed, ${failures.length === 0 ? 0 : 1} failed`);
process.exit(failures.length === 0 ? 0 : 1);
