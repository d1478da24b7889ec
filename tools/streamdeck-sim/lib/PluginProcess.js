// The plugin as a child process: started with the command line the Stream Deck application uses,
// its standard output drained (unless a test plays a host that never reads it), its standard
// error kept.

import { spawn } from 'node:child_process';
import { dirname } from 'node:path';

const KEPT_STDOUT_LINES = 20;
const KEPT_STDERR_BYTES = 64 * 1024;

export class PluginProcess {
    // `cwd`: where it starts, by default the executable's folder.
    constructor(executable, args, { record, env = process.env, cwd = dirname(executable) } = {}) {
        this.executable = executable;
        this.args = args;
        this.stdoutLines = 0;
        this.stdoutTail = [];
        this.stderr = '';
        this.exit = null;
        this.child = spawn(executable, args, { cwd, env, stdio: ['ignore', 'pipe', 'pipe'] });
        record?.note(`started plugin ${executable} (pid ${this.child.pid ?? 'none'})`);
        this.exited = new Promise((resolve) => {
            this.child.on('error', (error) => {
                if (this.exit) return;
                this.exit = { code: null, signal: null, error: error.message };
                resolve(this.exit);
            });
            this.child.on('exit', (code, signal) => {
                this.exit = { code, signal };
                record?.note(`plugin exited with ${signal ? `signal ${signal}` : `code ${code}`}`);
                resolve(this.exit);
            });
        });
        let partial = '';
        this.child.stdout.setEncoding('utf8');
        this.drainStdout = (chunk) => {
            const lines = (partial + chunk).split('\n');
            partial = lines.pop();
            this.stdoutLines += lines.length;
            this.stdoutTail.push(...lines);
            this.stdoutTail.splice(0, Math.max(0, this.stdoutTail.length - KEPT_STDOUT_LINES));
        };
        this.child.stdout.on('data', this.drainStdout);
        this.child.stderr.setEncoding('utf8');
        this.child.stderr.on('data', (chunk) => {
            if (this.stderr.length < KEPT_STDERR_BYTES) this.stderr += chunk;
        });
    }

    // Plays a host that never reads the plugin's standard output: once this process's small
    // buffer and the pipe are full, every further write of the plugin's blocks. Call it at once
    // after starting, before any output has been read.
    leaveStdoutUnread() {
        this.child.stdout.off('data', this.drainStdout);
        this.child.stdout.pause();
        this.stdoutUnread = true;
    }

    // Plays a host that closes its end of the plugin's standard output: every further write of
    // the plugin's fails (on Linux with SIGPIPE unless the plugin guards against it).
    closeStdout() {
        this.child.stdout.off('data', this.drainStdout);
        this.child.stdout.destroy();
        this.stdoutUnread = true;
    }

    get running() {
        return this.exit === null;
    }

    // Ends a plugin that did not end by itself: TERM, then KILL after a grace period.
    async stop(graceMs = 2000) {
        if (!this.running) return this.exit;
        this.child.kill('SIGTERM');
        const timer = setTimeout(() => this.child.kill('SIGKILL'), graceMs);
        await this.exited;
        clearTimeout(timer);
        return this.exit;
    }

    describeExit() {
        if (!this.exit) return 'still running';
        if (this.exit.error) return `could not start: ${this.exit.error}`;
        return this.exit.signal ? `killed by ${this.exit.signal}` : `exit code ${this.exit.code}`;
    }
}
