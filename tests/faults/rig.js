// What the fault and storm tests share: a simulator session with the real plugin and stand-in of
// one build folder, bounded waits on the deck, and what the kernel says about the plugin
// process. The build folder's bin/ comes in $LUMETRA_BIN; the display in $DISPLAY.

import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { Session } from '../../tools/streamdeck-sim/lib/Session.js';
import { eventually } from '../../tools/streamdeck-sim/lib/waiting.js';

export { sleep };

const bin = process.env.LUMETRA_BIN;
if (!bin) throw new Error('LUMETRA_BIN must name the build folder\'s bin/');

// A sanitizer build: its RSS says nothing about the plugin's own memory.
export const SANITIZED = process.env.LUMETRA_SANITIZED === '1';

export const BASIC = join(import.meta.dirname, '../e2e/collections/basic.json');

// The plugin and its templates copied into a folder of the session's own, as a bundle holds
// them: the logs/ beside the plugin are then this session's alone, however many plugins of the
// build run at once. The folders go when the test process ends (the logs are read after the
// plugin has ended).
const pluginFolders = [];
process.on('exit', () => {
    for (const folder of pluginFolders) rmSync(folder, { recursive: true, force: true });
});

function privatePluginFolder() {
    const folder = mkdtempSync(join(tmpdir(), 'lumetra-plugin-'));
    pluginFolders.push(folder);
    cpSync(join(bin, 'lumetra-plugin'), join(folder, 'lumetra-plugin'));
    cpSync(join(bin, 'UIX'), join(folder, 'UIX'), { recursive: true });
    return folder;
}

// Starts the deck, the stand-in (unless `lumetra` is false) and the plugin with these keys;
// `stdout` says what the host does with the plugin's standard output (see Session.startPlugin).
// The session's `pluginFolder` holds the plugin and its logs/; `prepare` gets the folder before
// the plugin starts.
export async function startSession({ keys = [], collection = BASIC, lumetra = true, stdout = 'read', prepare = () => {} } = {}) {
    const pluginFolder = privatePluginFolder();
    prepare(pluginFolder);
    const session = new Session({
        pluginExe: join(pluginFolder, 'lumetra-plugin'),
        lumetraExe: join(bin, 'lumetra-sim'),
        collection,
        conformance: 'lumetra',
    });
    session.pluginFolder = pluginFolder;
    await session.begin();
    try {
        for (const key of keys) session.app.addKey(key);
        if (lumetra) await session.startLumetra();
        await session.startPlugin({ stdout });
    } catch (error) {
        // A half-started session would keep the test process alive.
        await session.finish();
        throw error;
    }
    return session;
}

// Ends the session; the test fails on anything the simulator judged wrong (protocol faults, a
// plugin that did not end with 0 or wrote to standard error).
export async function finish(session) {
    const failures = await session.finish();
    if (failures.length > 0) throw new Error(`the session failed:\n${failures.join('\n')}`);
}

// Resolves with the milliseconds `predicate` took to hold, checked on every deck change and
// every 20 ms (the simulator's own wait); rejects after `timeoutMs`, naming `what` and the last
// error the predicate threw, if it threw.
export async function waitFor(session, predicate, timeoutMs, what) {
    const start = session.now();
    let error = null;
    const check = () => {
        try {
            return { ok: Boolean(predicate()) };
        } catch (thrown) {
            error = thrown;  // thrown during a deck change too, where it must not reach the deck
            return { ok: false };
        }
    };
    const result = await eventually(check, {
        timeoutMs,
        now: () => session.now(),
        subscribe: (listener) => {
            session.app.on('change', listener);
            return () => session.app.off('change', listener);
        },
    });
    if (!result.ok) throw new Error(`${what}: not within ${timeoutMs} ms${error ? ` (${error.message})` : ''}`);
    return result.heldAt - start;
}

export function pluginPid(session) {
    return session.app.plugin.child.pid;
}

// { threads, rssKb } of a running process.
export function processStatus(pid) {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)[1]);
    return { threads: field('Threads'), rssKb: field('VmRSS') };
}

// The script and output files in the session's temporary folder.
export function tempFiles(session) {
    return readdirSync(session.tempFolder).filter((name) => /^lmsd\d+\.lua/.test(name)).sort();
}

// Whether every visible scene and output key shows Lumetra's state as `state` (a get_state
// answer's "state") has it.
export function keysMatch(session, state) {
    const enabled = new Set(state.outputs.filter((output) => output.enabled).map((output) => output.name));
    for (const key of session.app.keys.values()) {
        if (!key.visible) continue;
        if (key.kind === 'scene' && key.state !== Number(key.objectName() === state.current_scene)) return false;
        if (key.kind === 'output' && key.state !== Number(enabled.has(key.objectName()))) return false;
    }
    return true;
}
