// Keys that follow Lumetra as its window changes, not at the next sweep: a change right after a
// sweep reaches the keys long before the next one would; Lumetra closed and reopened; 500 keys;
// the X server gone while the plugin watches it.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';

import { finish, keysMatch, pluginPid, processStatus, sleep, startSession, waitFor } from './rig.js';

// While the watcher vouches for Lumetra's window the sweep comes once a second (250 ms while it
// looks for the window): without the watcher a change would wait half of that on average.
const SWEEP_MS = 250;

// A pause between changes that puts each at its own moment of the sweep's round. A sweep sends
// only what changed, so nothing on the wire tells when one has run.
function aMomentLater() {
    return sleep(300 + Math.random() * 200);
}

async function keysFollow(session, what, timeoutMs = 5000) {
    const { state } = await session.lumetraState();
    return waitFor(session, () => keysMatch(session, state), timeoutMs, what);
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

const format = (values) => values.map((ms) => ms.toFixed(0)).join(', ');

// Lumetra's changes in turn: scene switches and outputs toggled.
function* changes(scenes, outputs) {
    const enabled = new Map(outputs.map((name) => [name, false]));
    for (let step = 0; ; step += 1) {
        if (step % 2 === 0) {
            yield { cmd: 'switch_scene', name: scenes[(step / 2 + 1) % scenes.length] };
        } else {
            const name = outputs[((step - 1) / 2) % outputs.length];
            enabled.set(name, !enabled.get(name));
            yield { cmd: 'set_output', name, enabled: enabled.get(name) };
        }
    }
}

// Makes `count` changes, each just after a sweep; returns how long each took to reach every key.
async function timeChanges(session, count, scenes, outputs) {
    const latencies = [];
    const sequence = changes(scenes, outputs);
    for (let i = 0; i < count; i += 1) {
        await aMomentLater();
        const command = sequence.next().value;
        await session.lumetraCommand(command);
        latencies.push(await keysFollow(session, `keys after ${JSON.stringify(command)}`));
    }
    return latencies;
}

const SCENES = ['Intro', 'Scene 2', 'Main Stage', 'Outro'];
const OUTPUTS = ['Stream', 'Recording', 'Virtual Camera'];
const KEYS = [
    ...SCENES.map((name, i) => ({ id: `scene${i}`, kind: 'scene', name })),
    ...OUTPUTS.map((name, i) => ({ id: `output${i}`, kind: 'output', name })),
];

test('a change in Lumetra reaches the keys long before the next sweep would bring it', async (t) => {
    const session = await startSession({ keys: KEYS });
    try {
        await keysFollow(session, 'the first sweep');
        const latencies = await timeChanges(session, 10, SCENES, OUTPUTS);
        t.diagnostic(`change to every key right (ms): ${format(latencies)}; median ${median(latencies).toFixed(0)}`);
        // Without the watcher each would take most of a sweep interval.
        assert.ok(median(latencies) < SWEEP_MS / 2, `median ${median(latencies)} ms`);
        assert.ok(latencies.filter((ms) => ms < SWEEP_MS - 50).length >= 8, format(latencies));
    } finally {
        await finish(session);
    }
});

test('Lumetra closed and reopened while watched: the keys go dark and come back at once', async (t) => {
    const session = await startSession({ keys: KEYS });
    try {
        await keysFollow(session, 'the first sweep');
        await session.lumetraCommand({ cmd: 'switch_scene', name: 'Outro' });
        await keysFollow(session, 'keys on Outro');
        const dark = [];
        const back = [];
        for (let round = 0; round < 3; round += 1) {
            await aMomentLater();
            await session.stopLumetra();
            dark.push(await waitFor(session, () => [...session.app.keys.values()].every((key) => key.state === 0), 5000, 'keys dark'));
            await aMomentLater();
            await session.startLumetra();
            back.push(await keysFollow(session, 'keys back on Outro'));
        }
        t.diagnostic(`dark after a close (ms): ${format(dark)}; right after a start: ${format(back)}`);
        assert.ok(median(dark) < SWEEP_MS / 2, format(dark));
        assert.ok(median(back) < SWEEP_MS / 2, format(back));
    } finally {
        await finish(session);
    }
});

test('500 visible keys follow each change at once', async (t) => {
    const keys = Array.from({ length: 500 }, (_, i) => (i % 2
        ? { id: `s${i}`, kind: 'scene', name: SCENES[i % SCENES.length] }
        : { id: `o${i}`, kind: 'output', name: OUTPUTS[i % OUTPUTS.length] }));
    // Lumetra starts after the keys appeared, so that 500 appearances cost no list exchange each.
    const session = await startSession({ keys, lumetra: false });
    try {
        await waitFor(session, () => [...session.app.keys.values()].every((key) => key.title !== ''), 60000, 'all keys titled');
        await session.startLumetra();
        await keysFollow(session, '500 keys mirror Lumetra', 10000);
        const latencies = await timeChanges(session, 6, SCENES, OUTPUTS);
        t.diagnostic(`500 keys right after a change (ms): ${format(latencies)}`);
        // The sweep alone would take half a second on average; 500 keys' states take a while to
        // send under a sanitizer on a loaded machine.
        assert.ok(median(latencies) < SWEEP_MS * 0.8, format(latencies));
    } finally {
        await finish(session);
    }
});

// An X server of this test's own (from the tests' one starter), so that it can die under the
// plugin alone: { display, pid } of the server, and the starter, whose process group ends with the test.
async function startXvfb() {
    const starter = spawn(join(import.meta.dirname, '../support/with-xvfb.sh'),
        ['sh', '-c', 'echo "$DISPLAY $XVFB_PID"; exec sleep 600'], { stdio: ['ignore', 'pipe', 'inherit'], detached: true });
    const line = await new Promise((resolve, reject) => {
        let text = '';
        starter.stdout.on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) resolve(text.trim());
        });
        starter.once('exit', (code) => reject(new Error(`with-xvfb.sh ended with ${code} before naming a display`)));
    });
    const [display, pid] = line.split(' ');
    return { display, pid: Number(pid), starter };
}

test('the X server gone while watched: the watcher thread ends, no hang, exit code 0', async (t) => {
    const xvfb = await startXvfb();
    const ownDisplay = process.env.DISPLAY;
    process.env.DISPLAY = xvfb.display;
    let session;
    try {
        session = await startSession({ keys: KEYS });
        await keysFollow(session, 'the first sweep');
        const pid = pluginPid(session);
        const before = processStatus(pid).threads;
        process.kill(xvfb.pid, 'SIGKILL');
        await waitFor(session, () => [...session.app.keys.values()].every((key) => key.state === 0), 5000, 'keys dark');
        await waitFor(session, () => processStatus(pid).threads === before - 1, 5000, 'the watcher thread gone');
        // The sweep goes on: a key that appears now is still set, and says Lumetra is closed.
        await waitFor(session, () => !session.lumetra.running, 5000, 'the stand-in gone with its display');
        const key = session.app.addKey({ id: 'late', kind: 'output', name: 'Stream' });
        await waitFor(session, () => key.state === 0 && key.title === 'Stream\nclosed', 5000, 'a late key set');
        t.diagnostic(`threads ${before} -> ${processStatus(pid).threads}`);
    } finally {
        process.env.DISPLAY = ownDisplay;
        if (session) await finish(session);
        process.kill(-xvfb.starter.pid, 'SIGKILL');  // the starter's group: its shell, the sleep, and the server if alive
    }
});
