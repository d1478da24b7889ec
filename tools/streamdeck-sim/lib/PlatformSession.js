// One run of the simulated deck for any plugin: the application, the plugin processes it started,
// the open inspector pages and a private temporary folder (the plugin's TMPDIR), all torn down by
// `finish`. Layers (such as a stand-in for the software a plugin drives) join with `addLayer`:
// they are finished with the session, and killed when the process ends on any path.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { InspectorClient } from './InspectorClient.js';
import { REPOSITORY_BUNDLE } from './PluginManifest.js';
import { Record } from './Record.js';
import { StreamDeckApp } from './StreamDeckApp.js';

const REGISTRATION_BOUND_MS = 20000;
const EXIT_BOUND_MS = 10000;

export class PlatformSession {
    // `pluginExe`: the plugin's executable, or null to start it as its manifest says.
    // `bundleDir`: the plugin's folder; `conformance`: a profile from lib/conformance, or null.
    constructor({ pluginExe = null, device, bundleDir = REPOSITORY_BUNDLE, conformance = null, nameSetting } = {}) {
        this.pluginExe = pluginExe;
        this.bundleDir = bundleDir;
        this.record = new Record();
        this.app = new StreamDeckApp({ record: this.record, device, bundleDir, conformance, nameSetting });
        this.inspectors = new Map();
        this.plugins = [];
        this.layers = [];
        this.lastActionAt = 0;
    }

    // `layer`: { kill() on a sudden end, async finish() → failures }.
    addLayer(layer) {
        this.layers.push(layer);
        return layer;
    }

    async begin() {
        this.tempFolder = mkdtempSync(join(tmpdir(), 'streamdeck-sim-'));
        this.env = { ...process.env, TMPDIR: this.tempFolder };
        // However this process ends, what it started ends with it.
        this.lastResort = () => {
            for (const plugin of this.plugins) if (plugin.running) plugin.child.kill('SIGKILL');
            for (const layer of this.layers) layer.kill();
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
    // did not end with 0 once its connection closed, anything written to standard error, and
    // what the layers report.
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
        for (const layer of this.layers) failures.push(...await layer.finish());
        for (const plugin of this.plugins) {
            if (plugin.stderr !== '') failures.push(`the plugin wrote to standard error:\n${plugin.stderr}`);
        }
        failures.push(...this.app.problems);
        process.off('exit', this.lastResort);
        rmSync(this.tempFolder, { recursive: true, force: true });
        return failures;
    }
}
