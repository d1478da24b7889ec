// The window probe (bench/tools/WindowProbe*.cpp) as a child process: windows of Lumetra's that
// appear, titles set on request, and the probe's clock read as the driver's own.

import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { createInterface } from 'node:readline';

const CALIBRATIONS = 20;

export class WindowProbe extends EventEmitter {
    // `command`: the probe and the arguments before its own (none: it takes none); `now`: the
    // driver's clock in milliseconds, which every time the probe gives is turned into.
    constructor(command, { env = process.env, now }) {
        super();
        this.command = command;
        this.env = env;
        this.now = now;
        this.pending = [];
        this.offsetMs = null;
    }

    async start() {
        const [program, ...args] = this.command;
        this.child = spawn(program, args, { env: this.env, stdio: ['pipe', 'pipe', 'inherit'] });
        const lines = createInterface({ input: this.child.stdout });
        const ready = new Promise((resolve, reject) => {
            this.child.once('exit', (code) => reject(new Error(`the window probe ended with ${code}`)));
            lines.once('line', (line) => (line.trim() === 'ready' ? resolve() : reject(new Error(`the window probe said ${line}`))));
        });
        await ready;
        lines.on('line', (line) => this.#line(line.trim()));
        await this.#calibrate();
    }

    // The probe's clock against ours: the reading with the shortest round trip, taken as made
    // half way through it, is off by at most half that trip.
    async #calibrate() {
        let best = null;
        for (let i = 0; i < CALIBRATIONS; i += 1) {
            const sentAt = this.now();
            const [, ns] = await this.#request('clock');
            const answeredAt = this.now();
            const trip = answeredAt - sentAt;
            if (best === null || trip < best.trip) best = { trip, offsetMs: Number(ns) / 1e6 - (sentAt + answeredAt) / 2 };
        }
        this.offsetMs = best.offsetMs;
        this.calibrationTripMs = best.trip;
    }

    #line(line) {
        const words = line.split(' ');
        if (words[0] === 'appeared') {
            this.emit('appeared', { window: words[1], at: this.#ours(words[2]) });
            return;
        }
        this.pending.shift()?.(words);
    }

    #ours(ns) {
        return Number(ns) / 1e6 - this.offsetMs;
    }

    #request(line) {
        return new Promise((resolve) => {
            this.pending.push(resolve);
            this.child.stdin.write(`${line}\n`);
        });
    }

    // Resolves with the next Lumetra window that appears: { window, at }, `at` when the probe heard
    // of its creation.
    nextAppearance(timeoutMs) {
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                this.off('appeared', found);
                reject(new Error(`no Lumetra window appeared within ${timeoutMs} ms`));
            }, timeoutMs);
            const found = (appearance) => {
                clearTimeout(timer);
                resolve(appearance);
            };
            this.once('appeared', found);
        });
    }

    // Sets the window's title; resolves, once it is set, with the moment before it was asked to.
    async setTitle(window, title) {
        const [, ns] = await this.#request(`title ${window} ${title}`);
        return this.#ours(ns);
    }

    stop() {
        this.child.stdin.end();
    }
}
