// Storms against the real plugin: messages of several MB and deeply nested JSON, thousands of
// random events ending with the connection closed mid-burst, inspectors opened and closed
// hundreds of times, and 500 visible keys. No crash, no thread or memory growth, exit code 0.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { SANITIZED, finish, keysMatch, pluginPid, processStatus, sleep, startSession, waitFor } from './rig.js';

// Sends raw text on the plugin's connection, as the application would.
const sendRaw = (session, text) => session.app.pluginSocket.send(text);

// A small, seeded generator, so that a failing storm can be replayed exactly.
function random(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

test('messages of several MB and deeply nested JSON: handled or dropped, and the plugin carries on', async () => {
    const session = await startSession({ keys: [{ id: 'intro', kind: 'scene', name: 'Intro' }] });
    try {
        const key = session.app.key('intro');
        await waitFor(session, () => key.state === 1, 5000, 'the first sweep');
        const pid = pluginPid(session);
        const { threads } = processStatus(pid);

        const blob = 'x'.repeat(8 * 1024 * 1024);
        sendRaw(session, JSON.stringify({
            action: key.action, context: key.context, event: 'sendToPlugin', payload: { blob, lm_object_name: 'Outro' },
        }));
        await waitFor(session, () => key.settings?.blob?.length === blob.length, 20000, 'the 8 MB settings stored');
        assert.equal(key.title, 'Outro');

        const depth = 100000;
        sendRaw(session, `{"event":"sendToPlugin","action":"${key.action}","context":"${key.context}",` +
            `"payload":{"lm_object_name":"Deep","x":${'['.repeat(depth)}${']'.repeat(depth)}}}`);
        sendRaw(session, `{"event":"keyDown","payload":${'{"a":'.repeat(depth)}1${'}'.repeat(depth)}}`);
        sendRaw(session, `[${'1,'.repeat(1024 * 1024)}1]`);
        sendRaw(session, 'not JSON '.repeat(1024 * 1024));

        // A message sent after the storm is handled: the plugin read past all of it.
        session.app.changeSettings(key, { lm_object_name: 'Intro' });
        // Generous: a ThreadSanitizer build takes seconds to parse a million-element array.
        await waitFor(session, () => key.title === 'Intro', 60000, 'the settings after the storm');
        assert.equal(key.settings.lm_object_name, 'Intro');
        assert.ok(session.app.plugin.running);
        assert.equal(processStatus(pid).threads, threads, 'no thread left behind');
    } finally {
        await finish(session);
    }
});

test('thousands of random events, then the connection closes in the middle of a burst', async (t) => {
    const names = ['Intro', 'Scene 2', 'Main Stage', 'Outro', 'Talk', 'Mute Mic', 'Stream', 'Recording', '', 'Nope'];
    const kinds = ['scene', 'hotkey', 'output', 'com.example.other'];
    const keys = Array.from({ length: 24 }, (_, i) => ({ id: `k${i}`, kind: kinds[i % 4], name: names[i % names.length] }));
    const session = await startSession({ keys });
    const next = random(7);
    const pick = (list) => list[Math.floor(next() * list.length)];
    const event = () => {
        const key = session.app.key(pick(keys).id);
        const base = { action: key.action, context: key.context, device: session.app.device.id };
        const payload = { settings: { lm_object_name: pick(names) }, state: Math.floor(next() * 2), coordinates: { column: 0, row: 0 } };
        switch (Math.floor(next() * 10)) {
            case 0: return { ...base, event: 'keyDown', payload };
            case 1: return { ...base, event: 'keyUp', payload };
            case 2: return { ...base, event: 'willAppear', payload };
            case 3: return { ...base, event: 'willDisappear', payload };
            case 4: return { ...base, event: 'didReceiveSettings', payload };
            case 5: return { ...base, event: 'sendToPlugin', payload: { lm_object_name: pick(names) } };
            case 6: return { ...base, event: 'propertyInspectorDidAppear' };
            case 7: return { ...base, event: 'propertyInspectorDidDisappear' };
            case 8: return { ...base, event: pick(['deviceDidConnect', 'titleParametersDidChange', 'systemDidWakeUp']) };
            default: return { ...base, event: 'keyDown', payload: pick([null, 7, 'x', [1], { state: 'on' }]) };
        }
    };
    let closed = false;
    try {
        const pid = pluginPid(session);
        // At rest: every named key of the plugin's kinds titled, the appearances' list exchanges over.
        const titled = (key) => key.name === '' || session.app.key(key.id).kind === 'other' || session.app.key(key.id).title !== '';
        await waitFor(session, () => keys.every(titled), 30000, 'the keys titled');
        await sleep(1000);
        const baseline = processStatus(pid);

        // Two storms of 2000 events; after each, every inspector the storm opened is closed again and
        // the plugin is asked to title a key, which it does once it has handled everything before.
        const storm = async (round) => {
            for (let i = 0; i < 2000; i += 1) {
                sendRaw(session, JSON.stringify(event()));
                if (i % 100 === 99) await sleep(20);
            }
            for (const key of keys) {
                const { action, context } = session.app.key(key.id);
                for (let i = 0; i < 300; i += 1) sendRaw(session, JSON.stringify({ action, context, event: 'propertyInspectorDidDisappear' }));
            }
            const probe = session.app.key('k0');
            // The storm may have made it go: a gone key takes no settings.
            session.app.appear(probe);
            session.app.changeSettings(probe, { lm_object_name: `Storm ${round}` });
            await waitFor(session, () => probe.title === `Storm ${round}`, 120000, `storm ${round} handled`);
            await sleep(300);
            return processStatus(pid);
        };
        const first = await storm(1);
        const second = await storm(2);
        t.diagnostic(`threads ${baseline.threads} -> ${first.threads} -> ${second.threads}, ` +
            `RSS ${baseline.rssKb} -> ${first.rssKb} -> ${second.rssKb} kB`);
        assert.equal(first.threads, baseline.threads);
        assert.equal(second.threads, baseline.threads);
        if (!SANITIZED) assert.ok(second.rssKb - first.rssKb < 1024, `RSS grew from ${first.rssKb} to ${second.rssKb} kB in the second storm`);

        // A new burst, cut off by the application closing the connection.
        for (let i = 0; i < 500; i += 1) sendRaw(session, JSON.stringify(event()));
        session.app.closePlugin();
        closed = true;
        const exit = await Promise.race([session.app.plugin.exited, sleep(30000).then(() => null)]);
        assert.deepEqual(exit, { code: 0, signal: null });
    } finally {
        if (!closed) session.app.closePlugin();
        await finish(session);
    }
});

test('an inspector opened and closed 300 times: no thread or memory growth', async (t) => {
    const session = await startSession({ keys: [{ id: 'rec', kind: 'output', name: 'Recording' }] });
    try {
        const pid = pluginPid(session);
        await waitFor(session, () => session.app.key('rec').title !== '', 10000, 'the key titled');
        const key = session.app.key('rec');
        const cycle = async () => {
            await session.openInspector('rec');
            // Closed once the page has registered, so that the plugin hears of both.
            await waitFor(session, () => key.inspector?.socket, 5000, 'the inspector registered');
            await sleep(5);
            session.closeInspector('rec');
        };
        for (let i = 0; i < 50; i += 1) await cycle();
        await sleep(500);
        const warm = processStatus(pid);
        for (let i = 0; i < 250; i += 1) await cycle();
        await sleep(500);
        const after = processStatus(pid);
        t.diagnostic(`after 50 cycles: ${warm.threads} threads, ${warm.rssKb} kB; after 300: ${after.threads}, ${after.rssKb} kB`);
        assert.equal(after.threads, warm.threads);
        if (!SANITIZED) assert.ok(after.rssKb - warm.rssKb < 1024, `RSS grew from ${warm.rssKb} to ${after.rssKb} kB`);
    } finally {
        await finish(session);
    }
});

// The application shows one inspector at a time; the plugin is told of ten open at once all the
// same, as a page of inspectors left open in another profile would: their refreshes are timers of
// the plugin's event loop, so it has as many threads as at rest.
test('ten inspectors open at once: as many threads as at rest', async (t) => {
    const ids = Array.from({ length: 10 }, (_, i) => `k${i}`);
    const session = await startSession({ keys: ids.map((id) => ({ id, kind: 'scene', name: 'Intro' })) });
    try {
        const pid = pluginPid(session);
        await waitFor(session, () => ids.every((id) => session.app.key(id).state === 1), 10000, 'the keys lit');
        await sleep(500);
        const atRest = processStatus(pid);
        for (const id of ids) {
            const key = session.app.key(id);
            sendRaw(session, JSON.stringify({
                action: key.action, context: key.context, device: session.app.device.id, event: 'propertyInspectorDidAppear',
            }));
        }
        await sleep(3000);  // past the first refresh of each
        const open = processStatus(pid);
        t.diagnostic(`at rest: ${atRest.threads} threads; with ten inspectors open: ${open.threads}`);
        assert.equal(open.threads, atRest.threads);
        for (const id of ids) {
            const key = session.app.key(id);
            sendRaw(session, JSON.stringify({
                action: key.action, context: key.context, device: session.app.device.id, event: 'propertyInspectorDidDisappear',
            }));
        }
    } finally {
        await finish(session);
    }
});

test('500 visible keys follow Lumetra', async (t) => {
    const scenes = ['Intro', 'Scene 2', 'Main Stage', 'Outro'];
    const outputs = ['Stream', 'Recording', 'Virtual Camera'];
    const keys = Array.from({ length: 500 }, (_, i) => (i % 2
        ? { id: `s${i}`, kind: 'scene', name: scenes[i % scenes.length] }
        : { id: `o${i}`, kind: 'output', name: outputs[i % outputs.length] }));
    // Lumetra starts after the keys appeared, so that 500 appearances cost no list exchange each.
    const session = await startSession({ keys, lumetra: false });
    try {
        const pid = pluginPid(session);
        await waitFor(session, () => [...session.app.keys.values()].every((key) => key.title !== ''), 60000, 'all keys titled');
        await session.startLumetra();
        const expectMatch = async (what) => {
            const { state } = await session.lumetraState();
            return waitFor(session, () => keysMatch(session, state), 10000, what);
        };
        await expectMatch('500 keys mirror Lumetra');
        const warm = processStatus(pid);
        await session.lumetraCommand({ cmd: 'switch_scene', name: 'Outro' });
        const sceneMs = await expectMatch('500 keys after a scene switch');
        await session.lumetraCommand({ cmd: 'set_output', name: 'Recording', enabled: true });
        const outputMs = await expectMatch('500 keys after an output change');
        await sleep(3000);
        const after = processStatus(pid);
        t.diagnostic(`all keys right ${sceneMs.toFixed(0)} ms after a scene switch, ${outputMs.toFixed(0)} ms after an ` +
            `output change; threads ${warm.threads} -> ${after.threads}, RSS ${warm.rssKb} -> ${after.rssKb} kB`);
        assert.equal(after.threads, warm.threads);
    } finally {
        await finish(session);
    }
});

