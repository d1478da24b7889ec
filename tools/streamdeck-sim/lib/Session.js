// One run of the simulated deck: the application, the plugin processes it started, the Lumetra
// stand-in, the open inspector pages and a private temporary folder shared by plugin and
// stand-in (their script files), all torn down by `finish`.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { InspectorClient } from './InspectorClient.js';
import { LumetraStandIn } from './LumetraStandIn.js';
import { REPOSITORY_BUNDLE } from './PluginManifest.js';
import { Record } from './Record.js';
import { StreamDeckApp } from './StreamDeckApp.js';

const REGISTRATION_BOUND_MS = 20000;
const EXIT_BOUND_MS = 10000;

export class Session {
    // `bundleDir`: the plugin's folder, whose manifest places actions on dials.
    constructor({ pluginExe, lumetraExe = null, collection = null, device, bundleDir = REPOSITORY_BUNDLE } = {}) {
        this.pluginExe = pluginExe;
        this.lumetraExe = lumetraExe;
        this.collection = collection;
        this.bundleDir = bundleDir;
        this.record = new Record();
        this.app = new StreamDeckApp({ record: this.record, device, bundleDir });
        this.lumetra = null;
        this.inspectors = new Map();
        this.plugins = [];
        this.lastActionAt = 0;
    }

    async begin() {
        this.tempFolder = mkdtempSync(join(tmpdir(), 'streamdeck-sim-'));
        this.env = { ...process.env, TMPDIR: this.tempFolder };
        // However this process ends, what it started ends with it.
        this.lastResort = () => {
            for (const plugin of this.plugins) if (plugin.running) plugin.child.kill('SIGKILL');
            if (this.lumetra?.running) this.lumetra.child.kill('SIGKILL');
            rmSync(this.tempFolder, { recursive: true, force: true });
        };
        process.on('exit', this.lastResort);
        await this.app.listen();
    }

    now() {
        return this.record.now();
    }

    // Latencies are measured from the last action.
    markAction() {
        this.lastActionAt = this.now();
    }

    // Like Lumetra, the stand-in keeps its collection across a stop and a start: it saves its
    // model when it quits and the next start resumes it. A collection named here starts afresh
    // from that file instead.
    async startLumetra(collection = null) {
        if (!this.lumetraExe) throw new Error('no Lumetra stand-in given (--lumetra-sim)');
        if (this.lumetra?.running) throw new Error('the Lumetra stand-in is already running');
        const state = join(this.tempFolder, 'lumetra-state.json');
        if (collection) rmSync(state, { force: true });
        this.lumetra = new LumetraStandIn(this.lumetraExe, {
            collection: collection ?? this.collection,
            state,
            env: this.env,
            record: this.record,
        });
        await this.lumetra.start();
    }

    // Resolves with the stand-in's exit, or null when it was not running.
    async stopLumetra() {
        return this.lumetra?.running ? this.lumetra.stop() : null;
    }

    async lumetraCommand(command) {
        if (!this.lumetra?.running) throw new Error('the Lumetra stand-in is not running');
        const answer = await this.lumetra.request(command);
        if (answer?.ok === false || answer?.error) throw new Error(`the stand-in refused ${JSON.stringify(command)}: ${JSON.stringify(answer)}`);
        return answer;
    }

    // The stand-in's get_state answer, or null while it is not running.
    async lumetraState() {
        if (!this.lumetra?.running) return null;
        try {
            return await this.lumetra.request({ cmd: 'get_state' }, { quiet: true });
        } catch {
            return null;
        }
    }

    // `stdout`: 'read' (as the application does), 'unread' (never read, as by a careless host) or
    // 'closed' (the host's end closed at once).
    async startPlugin({ stdout = 'read' } = {}) {
        const plugin = this.app.launchPlugin(this.pluginExe, { env: this.env });
        if (stdout === 'unread') plugin.leaveStdoutUnread();
        if (stdout === 'closed') plugin.closeStdout();
        this.plugins.push(plugin);
        await this.app.waitForRegistration(REGISTRATION_BOUND_MS);
    }

    // Starts the plugin with exactly these arguments; it is not expected to register.
    runPlugin(args) {
        if (this.app.plugin?.running) throw new Error('a plugin is still running');
        this.plugins.push(this.app.launchPlugin(this.pluginExe, { args, env: this.env }));
    }

    async openInspector(id) {
        const key = this.app.key(id);
        const client = await new InspectorClient(this.app.openInspector(key), () => this.now()).connect();
        // Opening one inspector closes another, as in the application.
        for (const [other, otherClient] of this.inspectors) {
            if (other !== id) otherClient.close();
        }
        this.inspectors.clear();
        this.inspectors.set(id, client);
        return client;
    }

    closeInspector(id) {
        this.app.closeInspector(this.app.key(id));
        this.inspectors.get(id)?.close();
        this.inspectors.delete(id);
    }

    inspector(id) {
        const client = this.inspectors.get(id);
        if (!client) throw new Error(`no inspector of "${id}" is open`);
        return client;
    }

    // Ends everything. Returns what went wrong outside the steps: protocol faults, a plugin that
    // did not end with 0 once its connection closed, anything written to standard error.
    async finish() {
        const failures = [];
        const plugin = this.app.plugin;
        if (plugin?.running && this.app.pluginSocket) {
            this.app.closePlugin();
            const timer = setTimeout(() => plugin.stop(), EXIT_BOUND_MS);
            await plugin.exited;
            clearTimeout(timer);
            if (plugin.exit.code !== 0) failures.push(`after its connection closed the plugin ended with ${plugin.describeExit()}`);
        } else if (plugin?.running) {
            failures.push('the plugin was still running at the end without a connection');
        }
        for (const inspector of this.inspectors.values()) inspector.close();
        await this.app.shutdown();
        const lumetraExit = await this.stopLumetra();
        if (lumetraExit && lumetraExit.code !== 0) {
            failures.push(`the Lumetra stand-in ended with ${JSON.stringify(lumetraExit)}:\n${this.lumetra.stderrTail}`);
        }
        for (const plugin of this.plugins) {
            if (plugin.stderr !== '') failures.push(`the plugin wrote to standard error:\n${plugin.stderr}`);
        }
        failures.push(...this.app.problems);
        process.off('exit', this.lastResort);
        rmSync(this.tempFolder, { recursive: true, force: true });
        return failures;
    }
}
