// A host that never reads the plugin's standard output, with Lumetra showing a long list of
// enabled outputs whose names the plugin echoes each time it reads Lumetra's title, and the title
// changing five times a second: the pipe fills within seconds,
// yet the keys keep following every change, a press is still answered, the log says how many lines
// were dropped, and the plugin ends with 0 when its connection closes. And a host that closes
// its end: the plugin goes on as well.

import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { finish, pluginPid, sleep, startSession, waitFor } from './rig.js';

const OUTPUTS = 300;
const RUN_MS = 32000;
const WINDOW_MS = 4000;

const outputName = (i) => `Output ${String(i).padStart(3, '0')} of a long list that fills a pipe`;

// The log files beside the session's plugin: the one whose start line names `pid`.
function logOf(session, pid) {
    const folder = join(session.pluginFolder, 'logs');
    for (const name of readdirSync(folder).filter((file) => file.endsWith('.log'))) {
        const text = readFileSync(join(folder, name), 'utf8');
        if (text.includes(`process id ${pid}\n`)) return text;
    }
    return null;
}

test('standard output never read: every change on the keys, a press answered, drops logged, exit 0', async (t) => {
    const folder = mkdtempSync(join(tmpdir(), 'lumetra-stdout-'));
    const collection = join(folder, 'long-outputs.json');
    writeFileSync(collection, JSON.stringify({
        scenes: ['Intro', 'Outro'],
        current_scene: 'Intro',
        hotkeys: [],
        outputs: Array.from({ length: OUTPUTS }, (_, i) => ({ name: outputName(i), enabled: true })),
    }));
    const session = await startSession({
        keys: [
            { id: 'intro', kind: 'scene', name: 'Intro' },
            { id: 'outro', kind: 'scene', name: 'Outro' },
            { id: 'out', kind: 'output', name: outputName(7) },
            { id: 'live', kind: 'output', name: outputName(OUTPUTS - 1) },
        ],
        collection,
        stdout: 'unread',
    });
    let pid = null;
    let toggling = true;
    let toggler = null;
    try {
        pid = pluginPid(session);
        const states = [];
        session.app.on('change', (key, event) => {
            if (event === 'setState' && key?.id === 'live') states.push(session.now());
        });
        await waitFor(session, () => session.app.key('out').state === 1, 10000, 'the first sweep');
        const start = session.now();
        // The plugin reads (and echoes) the title when it changes: keep it changing.
        toggler = (async () => {
            for (let enabled = false; toggling; enabled = !enabled) {
                await session.lumetraCommand({ cmd: 'set_output', name: outputName(OUTPUTS - 1), enabled });
                await sleep(200);
            }
        })().catch((error) => error);

        // Well after the pipe has filled (some 14 kB of names a read), a press still goes through.
        await sleep(RUN_MS / 2);
        session.app.keyDown(session.app.key('outro'));
        session.app.keyUp(session.app.key('outro'));
        const answered = await waitFor(session, () => session.app.key('outro').state === 1 &&
            session.app.key('intro').state === 0, 5000, 'the press while standard output is full');
        assert.equal((await session.lumetraState()).state.current_scene, 'Outro');
        await sleep(RUN_MS / 2);
        toggling = false;
        const failure = await toggler;
        if (failure) throw failure;

        // Every stretch of the run saw the toggled output's key follow: five changes a second make
        // about 20 states a stretch.
        const counts = [];
        for (let from = start; from + WINDOW_MS <= start + RUN_MS; from += WINDOW_MS) {
            counts.push(states.filter((at) => at >= from && at < from + WINDOW_MS).length);
        }
        t.diagnostic(`setState per ${WINDOW_MS / 1000} s: ${counts.join(' ')}; press answered in ${answered.toFixed(0)} ms`);
        for (const count of counts) assert.ok(count >= 8, `a stretch with ${count} setState: the sweep stalled`);

        const warned = session.app.logMessages.filter((entry) => entry.message.startsWith('WARNING standard output not read: '));
        assert.ok(warned.length >= 1 && warned.length <= 3, `reported per burst, not per line: ${warned.length}`);
        assert.equal(session.app.plugin.stdoutLines, 0, 'the host read nothing');
    } catch (error) {
        toggling = false;
        await toggler;
        // A frozen plugin also fails to end; the first failure is the one worth reading.
        await finish(session).catch(() => {});
        throw error;
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
    await finish(session);
    const log = logOf(session, pid);
    assert.ok(log, 'the plugin\'s log beside its executable');
    assert.match(log, /Z WARNING standard output not read: \d+ lines dropped\n/);
});

test('standard output closed by the host: the plugin goes on and ends with 0', async () => {
    const session = await startSession({
        keys: [{ id: 'intro', kind: 'scene', name: 'Intro' }, { id: 'outro', kind: 'scene', name: 'Outro' }],
        stdout: 'closed',
    });
    try {
        await waitFor(session, () => session.app.key('intro').state === 1, 10000, 'the first sweep');
        // From now on every sweep echoes the enabled output's name.
        await session.lumetraCommand({ cmd: 'set_output', name: 'Recording', enabled: true });
        await sleep(1500);
        session.app.keyDown(session.app.key('outro'));
        session.app.keyUp(session.app.key('outro'));
        await waitFor(session, () => session.app.key('outro').state === 1 && session.app.key('intro').state === 0,
            5000, 'the press after standard output was closed');
        assert.ok(session.app.plugin.running);
    } catch (error) {
        await finish(session).catch(() => {});
        throw error;
    }
    await finish(session);
});
