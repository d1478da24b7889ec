// The Lumetra stand-in as a child process, and a client of its control channel: one JSON request
// a line, one JSON answer a line, answered in order.

import { spawn } from 'node:child_process';
import { connect } from 'node:net';
import { createInterface } from 'node:readline';

const START_BOUND_MS = 15000;
const QUIT_BOUND_MS = 5000;

export class LumetraStandIn {
    // `state`: the file where the stand-in keeps its model when it quits and resumes it from at
    // the next start (see docs/lumetra-sim.md), or null.
    constructor(executable, { collection = null, state = null, env = process.env, record } = {}) {
        this.executable = executable;
        this.collection = collection;
        this.state = state;
        this.env = env;
        this.record = record;
        this.pending = [];
        this.stderrTail = '';
    }

    async start() {
        const args = ['--control-port', '0'];
        if (this.collection) args.push('--collection', this.collection);
        if (this.state) args.push('--state', this.state);
        this.child = spawn(this.executable, args, { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
        this.exited = new Promise((resolve) => {
            this.child.on('exit', (code, signal) => resolve({ code, signal }));
            this.child.on('error', (error) => resolve({ code: null, error: error.message }));
        });
        this.child.stderr.setEncoding('utf8');
        this.child.stderr.on('data', (chunk) => {
            this.stderrTail = (this.stderrTail + chunk).slice(-4000);
        });
        const port = await this.#readControlPort();
        this.record?.note(`Lumetra stand-in started (pid ${this.child.pid}), control port ${port}`);
        this.socket = connect({ host: '127.0.0.1', port });
        await new Promise((resolve, reject) => {
            this.socket.once('connect', resolve);
            this.socket.once('error', reject);
        });
        this.socket.on('error', () => {});
        const answers = createInterface({ input: this.socket });
        answers.on('line', (line) => this.#answer(line));
        this.socket.on('close', () => {
            for (const { reject } of this.pending.splice(0)) reject(new Error('the stand-in closed its control channel'));
        });
    }

    #readControlPort() {
        const lines = createInterface({ input: this.child.stdout });
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error(`the stand-in printed no control port within ${START_BOUND_MS} ms`)), START_BOUND_MS);
            lines.once('line', (line) => {
                clearTimeout(timer);
                const match = /^control-port (\d+)$/.exec(line.trim());
                // Whatever it prints later is drained and dropped.
                lines.on('line', () => {});
                match ? resolve(Number(match[1])) : reject(new Error(`the stand-in's first line is not its control port: ${line}`));
            });
            this.exited.then((exit) => {
                clearTimeout(timer);
                reject(new Error(`the stand-in ended at start (${JSON.stringify(exit)}): ${this.stderrTail}`));
            });
        });
    }

    #answer(line) {
        const waiter = this.pending.shift();
        if (!waiter) return;
        try {
            waiter.resolve(JSON.parse(line));
        } catch {
            waiter.reject(new Error(`the stand-in answered with text that is not JSON: ${line}`));
        }
    }

    // Sends one command and resolves with its answer; `quiet` keeps state polls out of the record.
    request(command, { quiet = false } = {}) {
        const text = JSON.stringify(command);
        if (!quiet) this.record?.add('deck', 'lumetra', text);
        return new Promise((resolve, reject) => {
            this.pending.push({
                resolve: (answer) => {
                    if (!quiet) this.record?.add('lumetra', 'deck', JSON.stringify(answer));
                    resolve(answer);
                },
                reject,
            });
            this.socket.write(`${text}\n`);
        });
    }

    get running() {
        return this.child && this.child.exitCode === null && this.child.signalCode === null;
    }

    // Asks the stand-in to quit (killing it after a bound) and resolves with its exit.
    async stop() {
        try {
            await this.request({ cmd: 'quit' });
        } catch {
            // it may close the channel before it answers
        }
        const timer = setTimeout(() => this.child.kill('SIGKILL'), QUIT_BOUND_MS);
        const exit = await this.exited;
        clearTimeout(timer);
        this.socket?.destroy();
        this.record?.note(`Lumetra stand-in stopped: ${JSON.stringify(exit)}`);
        return exit;
    }
}
