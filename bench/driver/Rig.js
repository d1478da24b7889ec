// One deck, one Lumetra stand-in and one plugin for a measured run: the simulator's Stream Deck
// application and stand-in client (tools/streamdeck-sim), a private temporary folder, and waits
// on what the keys show.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { LumetraStandIn } from '../../tools/streamdeck-sim/lib/LumetraStandIn.js';
import { Record } from '../../tools/streamdeck-sim/lib/Record.js';
import { StreamDeckApp } from '../../tools/streamdeck-sim/lib/StreamDeckApp.js';

export class Rig {
    // `device`: the deck the plugin hears of (the simulator's standard one when not given).
    // `conformance`: a plugin's own promises the deck judges it by as well (lib/conformance), so a
    // benchmark of our plugin also checks its wire form; null for the platform's rules only.
    constructor({ lumetraExe, collection, device, conformance = null }) {
        this.lumetraExe = lumetraExe;
        this.collectionValue = collection;
        this.device = device;
        this.conformance = conformance;
    }

    async begin() {
        this.tempFolder = mkdtempSync(join(tmpdir(), 'lumetra-bench-'));
        this.env = { ...process.env, TMPDIR: this.tempFolder };
        this.collection = join(this.tempFolder, 'collection.json');
        writeFileSync(this.collection, JSON.stringify(this.collectionValue));
        this.record = new Record();
        // A long run would keep every message; the measurements need only the live key model and,
        // where they ask for it, each message as it passes.
        this.onMessage = null;
        this.record.add = (from, to, text) => {
            const entry = { at: this.record.now(), from, to, text };
            this.onMessage?.(entry);
            return entry;
        };
        this.app = new StreamDeckApp({ record: this.record, device: this.device, conformance: this.conformance });
        await this.app.listen();
        await this.startLumetra();
    }

    // Lumetra starts (again) from the rig's collection; `stopLumetra` closes it.
    async startLumetra() {
        this.lumetra = new LumetraStandIn(this.lumetraExe, { collection: this.collection, env: this.env });
        await this.lumetra.start();
    }

    async stopLumetra() {
        await this.lumetra.stop();
    }

    now() {
        return this.record.now();
    }

    addKey(key) {
        return this.app.addKey(key);
    }

    // Starts `command` with `prefixArgs` before the application's own four pairs.
    launch(command, prefixArgs = []) {
        const args = [...prefixArgs, ...this.app.standardArguments()];
        this.spawnedAt = this.now();
        this.plugin = this.app.launchPlugin(command, { args, env: this.env });
        return this.plugin;
    }

    // Resolves once `predicate()` holds, checked on every change the plugin makes; rejects after
    // `timeoutMs`.
    waitFor(predicate, timeoutMs, what) {
        if (predicate()) return Promise.resolve(this.now());
        return new Promise((resolve, reject) => {
            const check = () => {
                if (!predicate()) return;
                finish();
                resolve(this.now());
            };
            const finish = () => {
                clearTimeout(timer);
                this.app.off('change', check);
            };
            const timer = setTimeout(() => {
                finish();
                reject(new Error(`${what} did not happen within ${timeoutMs} ms`));
            }, timeoutMs);
            this.app.on('change', check);
        });
    }

    async lumetraCommand(command) {
        const answer = await this.lumetra.request(command, { quiet: true });
        if (answer?.ok !== true) throw new Error(`the stand-in refused ${JSON.stringify(command)}: ${JSON.stringify(answer)}`);
        return answer;
    }

    // Ends the plugin (closing its connection, or stopping it when `kill`), the stand-in and the
    // deck. Returns the plugin's exit.
    async end({ kill = false } = {}) {
        let exit = null;
        if (this.plugin?.running) {
            if (kill) {
                exit = await this.plugin.stop();
            } else {
                this.app.closePlugin();
                const timer = setTimeout(() => this.plugin.stop(), 10000);
                exit = await this.plugin.exited;
                clearTimeout(timer);
            }
        } else {
            exit = this.plugin?.exit ?? null;
        }
        await this.app.shutdown();
        if (this.lumetra.running) await this.lumetra.stop();
        rmSync(this.tempFolder, { recursive: true, force: true });
        return exit;
    }
}

// Other applications' windows on the display, until the returned process's stdin is closed.
export async function startClutter(executable, count) {
    const child = spawn(executable, [String(count)], { stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = createInterface({ input: child.stdout });
    await new Promise((resolveReady, reject) => {
        lines.once('line', (line) => (line === 'ready' ? resolveReady() : reject(new Error(line))));
        child.once('exit', (code) => reject(new Error(`desktop-clutter ended with ${code}`)));
    });
    return child;
}

export function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

export function percentile(values, p) {
    if (values.length === 0) return NaN;
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

export function median(values) {
    if (values.length === 0) return NaN;
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

