// Lumetra misbehaving against the real plugin: killed while it holds a script, never taking
// scripts, answering with megabytes. Keys follow again within a sweep or two, inspectors at their
// next refresh; a press Lumetra never ran alerts, and its script does not stay in the temporary
// folder.

import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { SANITIZED, finish, keysMatch, pluginPid, processStatus, sleep, startSession, tempFiles, waitFor } from './rig.js';

const KEYS = [
    { id: 'intro', kind: 'scene', name: 'Intro' },
    { id: 'outro', kind: 'scene', name: 'Outro' },
    { id: 'rec', kind: 'output', name: 'Recording' },
];

const hasOptions = (entry) => Array.isArray(entry.message.payload?.options);

// The scripts in the session's temporary folder, presses' and lists' apart (a list script writes
// its answer to a file). One removed while it is looked at is left out.
function scripts(session) {
    const found = { presses: [], lists: [] };
    for (const name of tempFiles(session)) {
        let text;
        try {
            text = readFileSync(join(session.tempFolder, name), 'utf8');
        } catch {
            continue;
        }
        (text.includes('write_file') ? found.lists : found.presses).push(name);
    }
    return found;
}

// Keys are titled at once, before the appearances' list exchange with Lumetra has begun; the
// exchange is over when the temporary folder is empty a while after that. Then the stand-in's
// behaviour can change without catching the exchange half way.
async function settle(session) {
    await waitFor(session, () => [...session.app.keys.values()].every((key) => key.title) &&
        session.app.key('intro').state === 1, 10000, 'the keys appeared and swept');
    await sleep(300);
    await waitFor(session, () => tempFiles(session).length === 0, 5000, 'the list exchange over');
}

// The fewest threads seen over `ms`: short-lived workers only ever add to the count at rest.
async function fewestThreads(pid, ms = 500) {
    let fewest = processStatus(pid).threads;
    for (let waited = 0; waited < ms; waited += 20) {
        await sleep(20);
        fewest = Math.min(fewest, processStatus(pid).threads);
    }
    return fewest;
}

test('Lumetra killed while it holds a script, then restarted', async (t) => {
    const session = await startSession({ keys: KEYS });
    try {
        await settle(session);
        // Counted with no inspector open: a refresh's worker lives only until its answer.
        const threadsAtRest = await fewestThreads(pluginPid(session));
        const inspector = await session.openInspector('rec');
        await waitFor(session, () => inspector.received.some(hasOptions), 8000, 'the first list');

        await session.lumetraCommand({ cmd: 'set_behaviour', slow_ms: 5000 });
        session.app.keyDown(session.app.key('outro'));
        session.app.keyUp(session.app.key('outro'));
        // Lumetra holds the script once its window has taken the announcement, which the stand-in
        // does at once; killed before that, the plugin would rightly remove it. The key lights at
        // the press itself, so the wait is for the file and a moment for the hand-over.
        await waitFor(session, () => tempFiles(session).length > 0, 5000, 'the script written');
        await sleep(500);
        assert.equal(session.app.key('outro').alerts.length, 0, 'Lumetra took the script');
        session.lumetra.child.kill('SIGKILL');
        await session.lumetra.exited;
        // It died before it ran the script: the key says so, and the script goes.
        await waitFor(session, () => session.app.key('outro').alerts.length === 1, 3000, 'an alert for the press never run');

        const dark = await waitFor(session, () => [...session.app.keys.values()].every((key) => key.state === 0), 3000,
            'keys dark once Lumetra is gone');
        const notRunning = inspector.received.length;
        await waitFor(session, () => inspector.received.slice(notRunning).some((e) => e.message.payload?.app_not_running),
            6000, 'the inspector told that Lumetra is not running');
        // Only the list scripts the dead Lumetra held stay a while (an answer might still come); the
        // plugin hands nothing more to a missing window.
        const neverTaken = tempFiles(session);
        assert.deepEqual(scripts(session).presses, []);

        await session.startLumetra();
        const { state } = await session.lumetraState();
        const back = await waitFor(session, () => keysMatch(session, state), 3000, 'keys follow the restarted Lumetra');
        const seen = inspector.received.length;
        const listed = await waitFor(session, () => inspector.received.slice(seen).some(hasOptions), 6000,
            'the open inspector lists again');
        t.diagnostic(`keys dark ${dark.toFixed(0)} ms after the kill; right ${back.toFixed(0)} ms after the restart; ` +
            `inspector listed again after ${listed.toFixed(0)} ms`);

        // Two more refreshes: every script and answer of the new Lumetra is gone again.
        await sleep(4500);
        await waitFor(session, () => JSON.stringify(tempFiles(session)) === JSON.stringify(neverTaken), 3000,
            'only the scripts the dead Lumetra held left in the folder');
        session.closeInspector('rec');
        await waitFor(session, () => processStatus(pluginPid(session)).threads === threadsAtRest, 5000,
            `back to the ${threadsAtRest} threads at rest once the inspector closed`);
    } finally {
        await finish(session);
    }
});

// Once 50 presses into a Lumetra with scripting off gave 50 ticks and no alert, and left their
// script files behind.
test('a Lumetra with scripting off: every press alerts and says why, none ticks, none leaves a file', async () => {
    const session = await startSession({ keys: KEYS });
    const rec = session.app.key('rec');
    const outro = session.app.key('outro');
    try {
        await settle(session);
        await session.lumetraCommand({ cmd: 'set_behaviour', take_scripts: false });
        for (let i = 0; i < 10; i += 1) {
            const key = i % 2 ? outro : rec;
            session.app.keyDown(key);
            session.app.keyUp(key);
            await sleep(100);
        }
        // Each is told on its own, about a second after it was handed over: not one after another.
        await waitFor(session, () => rec.alerts.length === 5 && outro.alerts.length === 5, 4000, 'ten alerts');
        assert.equal(rec.oks.length, 0, 'no tick for a script Lumetra never ran');
        await waitFor(session, () => session.app.logMessages.some(
            (m) => /script not delivered: Lumetra did not run the script: is scripting on\?/.test(m.message)), 3000,
            'the reason in the application\'s log');
        assert.deepEqual(scripts(session).presses, [], 'no press leaves its script behind');
        // Two list refreshes' time: no second list script gathers behind the first.
        await sleep(12000);
        assert.ok(scripts(session).lists.length <= 1, 'one list script at most while Lumetra holds it');
        assert.equal((await session.lumetraState()).state.current_scene, 'Intro');

        await session.lumetraCommand({ cmd: 'set_behaviour', take_scripts: true });
        session.app.keyDown(outro);
        session.app.keyUp(outro);
        session.app.keyDown(rec);
        session.app.keyUp(rec);
        await waitFor(session, () => outro.state === 1 && rec.oks.length === 1, 5000, 'presses run once more');
        assert.equal(rec.alerts.length, 5);
    } finally {
        await finish(session);
    }
});

test('a hung Lumetra: a press alerts, leaves no script behind, and the log says why', async () => {
    const session = await startSession({ keys: KEYS });
    const scene = async () => (await session.lumetraState()).state.current_scene;
    try {
        await settle(session);
        await session.lumetraCommand({ cmd: 'set_behaviour', hang: true });
        const outro = session.app.key('outro');
        const alertsBefore = outro.alerts.length;
        session.app.keyDown(outro);
        session.app.keyUp(outro);
        // The hand-over gives up after its 3 s bound.
        await waitFor(session, () => outro.alerts.length > alertsBefore, 10000, 'an alert on the key');
        assert.deepEqual(tempFiles(session), [], 'the untaken script is removed at once');
        await waitFor(session, () => session.app.logMessages.some((m) => /script not delivered: timed out/.test(m.message)),
            3000, 'the reason in the application\'s log');
        const logFile = join(session.pluginFolder, 'logs', 'com.korvane.lumetra.log');
        await waitFor(session, () => /WARNING scene key "Outro": script not delivered: timed out/.test(readFileSync(logFile, 'utf8')),
            3000, 'the reason in the plugin\'s own log');

        // Lumetra recovers and runs no stale request; the next press works.
        await session.lumetraCommand({ cmd: 'set_behaviour', hang: false });
        await sleep(1000);
        assert.equal(await scene(), 'Intro');
        session.app.keyDown(outro);
        session.app.keyUp(outro);
        await waitFor(session, () => outro.state === 1 && session.app.key('intro').state === 0, 5000, 'the next press');
        assert.equal(await scene(), 'Outro');
    } finally {
        await finish(session);
    }
});

test('a huge answer (20,000 scenes, about 2 MB) reaches the inspector whole, and its file goes', async () => {
    const scenes = Array.from({ length: 20000 }, (_, i) => `Scene ${i} ${'x'.repeat(80)}`);
    const collection = join(process.env.TMPDIR ?? '/tmp', `lumetra-huge-${process.pid}.json`);
    writeFileSync(collection, JSON.stringify({ scenes, hotkeys: [], outputs: [] }));
    const session = await startSession({ keys: [{ id: 'big', kind: 'scene', name: scenes[19999] }], collection });
    try {
        const inspector = await session.openInspector('big');
        await waitFor(session, () => inspector.received.some(hasOptions), 15000, 'the list');
        const options = inspector.received.find(hasOptions).message.payload.options;
        assert.equal(options.length, scenes.length);
        assert.equal(options[19999], scenes[19999]);
        await waitFor(session, () => session.app.key('big').state === 0, 3000, 'the sweep');
        // The plugin waits one second by the clock for Lumetra to take a script; under a sanitizer
        // the stand-in may need longer for 2 MB, and an answer that comes after the wait stays,
        // as any late answer does. So the folder is judged in plain builds only.
        if (!SANITIZED) {
            await waitFor(session, () => tempFiles(session).length === 0, 3000, 'no script or answer left in the folder');
        }
    } finally {
        await finish(session);
        rmSync(collection);
    }
});
